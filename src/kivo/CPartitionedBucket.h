// The partitioned bucket: a case-insensitive value list from partition names
// to arrays. No lock: its owner serialises access.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CValueList.h"
#include "kivo/IPartitionedBucket.h"

#include <functional>

namespace kivo {

class IArray;

class CPartitionedBucket : public CObject, public virtual IPartitionedBucket {
public:
    CPartitionedBucket();
    static P<CPartitionedBucket> create();

    void add(String partition, IBase* object) override;
    void addAll(String partition, IEnum* objects) override;
    bool remove(String partition, const IBase* object) override;
    void removeAll(String partition, IEnum* objects) override;
    void clear(String partition) override;
    int32_t getCount(String partition) override;
    bool contains(String partition, const IBase* object) override;
    P<IEnum> getEnum(String partition) override;
    P<IConstEnum> getConstEnum(String partition) override;
    bool isEmpty(String partition) override;
    void removePartition(String partition) override;
    void trimToSize(String partition) override;

private:
    // Null when no partition has that name.
    P<IArray> findPartition(const String& partition) const;
    // Raises CInvalidArgError for the null string.
    P<IArray> getOrCreatePartition(const String& partition);
    // Calls visit with each partition's name until it answers false.
    void forEachName(const std::function<bool(const String&)>& visit) const;

    CValueList m_partitions;
};

} // namespace kivo
