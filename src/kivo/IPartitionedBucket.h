// Counted objects sorted into named partitions. Names compare without regard
// to case; the null string names every partition, except when adding.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IConstEnum;
class IEnum;

class IPartitionedBucket : public virtual IBase {
public:
    // Creates the partition when missing; the null string is refused.
    virtual void add(String partition, IBase* object) = 0;
    virtual void addAll(String partition, IEnum* objects) = 0;
    // Removes the first entry of the object; true when one was removed.
    virtual bool remove(String partition, const IBase* object) = 0;
    virtual void removeAll(String partition, IEnum* objects) = 0;
    // Drops the partition itself.
    virtual void clear(String partition) = 0;
    virtual int32_t getCount(String partition) = 0;
    virtual bool contains(String partition, const IBase* object) = 0;
    // The objects in the order they were added, partition after partition.
    virtual P<IEnum> getEnum(String partition) = 0;
    virtual P<IConstEnum> getConstEnum(String partition) = 0;
    virtual bool isEmpty(String partition) = 0;
    // The same as clear.
    virtual void removePartition(String partition) = 0;
    virtual void trimToSize(String partition) = 0;
};

} // namespace kivo
