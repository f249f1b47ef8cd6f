/*
 * Sorts objects into named groups, keeping one array per name in a value list. Adding creates the
 * array on first use; the other calls treat a missing name as a partition with nothing in it. The
 * null string as partition means all of them, except when adding: clear then empties the whole
 * list, and the other calls walk a copy of the names and handle the partitions one at a time.
 * Clearing a single partition drops its array together with its name.
 */
#include "kivo/CPartitionedBucket.h"

#include "kivo/CArray.h"
#include "kivo/CConstMultiEnum.h"
#include "kivo/CEmptyEnum.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CMultiEnum.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IConstEnum.h"
#include "kivo/IEnum.h"
#include "kivo/NextString.h"

#include <vector>

namespace kivo {

// Names that differ only in case reach the same array, so adding under "Work" and then "work"
// fills one partition.
CPartitionedBucket::CPartitionedBucket() : m_partitions(false) {}

P<CPartitionedBucket> CPartitionedBucket::create() {
    return make<CPartitionedBucket>();
}

// The cast back to IArray works because getOrCreatePartition alone stores values here, and it
// stores arrays.
P<IArray> CPartitionedBucket::findPartition(const String& partition) const {
    return cast<IArray>(m_partitions.getValue(partition).get());
}

// The null string would be stored as a name that no later call can reach.
P<IArray> CPartitionedBucket::getOrCreatePartition(const String& partition) {
    if (partition->isNull())
        throw CInvalidArgError(String(L"null partition name"), String(L"CPartitionedBucket::add"), this);
    P<IArray> found = findPartition(partition);
    if (found)
        return found;
    P<IArray> created = CArray::create();
    // Stored while still empty, so the name is listed from here on even when the following addAll
    // brings no objects.
    m_partitions.setValue(partition, created.get());
    return created;
}

// The names are taken first: a visit may change the list.
void CPartitionedBucket::forEachName(const std::function<bool(const String&)>& visit) const {
    std::vector<String> names;
    P<IConstEnum> nameEnum = m_partitions.getNameEnum();
    while (nameEnum->hasMore())
        names.push_back(String(nextString(nameEnum)));
    // A name whose partition an earlier visit dropped still comes up here, so visitors look the
    // array up again and must accept null.
    for (const String& name : names) {
        if (!visit(name))
            return;
    }
}

void CPartitionedBucket::add(String partition, IBase* object) {
    getOrCreatePartition(partition)->add(object);
}

void CPartitionedBucket::addAll(String partition, IEnum* objects) {
    getOrCreatePartition(partition)->addAll(objects);
}

bool CPartitionedBucket::remove(String partition, const IBase* object) {
    if (partition->isNull()) {
        bool removed = false;
        forEachName([&](const String& name) {
            // The call stands before the || on purpose: with removed first, a hit in one partition
            // would keep the object from being removed from the next.
            removed = remove(name, object) || removed;
            return true;
        });
        return removed;
    }
    P<IArray> found = findPartition(partition);
    return found && found->remove(object);
}

// The enumeration is read once, so its objects are taken before the
// partitions are visited.
void CPartitionedBucket::removeAll(String partition, IEnum* objects) {
    if (!objects)
        return;
    if (!partition->isNull()) {
        if (P<IArray> found = findPartition(partition))
            found->removeAll(objects);
        return;
    }
    P<IArray> taken = CArray::create();
    taken->addAll(objects);
    forEachName([&](const String& name) {
        if (P<IArray> found = findPartition(name))
            found->removeAll(taken.get());
        return true;
    });
}

void CPartitionedBucket::clear(String partition) {
    // Either branch drops arrays instead of emptying them, so findPartition gives null for the
    // name until the next add.
    if (partition->isNull())
        m_partitions.clear();
    else
        m_partitions.removeValue(partition);
}

int32_t CPartitionedBucket::getCount(String partition) {
    if (partition->isNull()) {
        int32_t count = 0;
        forEachName([&](const String& name) {
            // An object held by two partitions counts twice: partitions of 3 and 2 objects give 5,
            // whatever they share.
            count += getCount(name);
            return true;
        });
        return count;
    }
    P<IArray> found = findPartition(partition);
    return found ? found->getCount() : 0;
}

bool CPartitionedBucket::contains(String partition, const IBase* object) {
    if (partition->isNull()) {
        bool found = false;
        forEachName([&](const String& name) {
            found = contains(name, object);
            // Answering false ends the walk at the first partition that holds the object; going on
            // would overwrite found with a later miss.
            return !found;
        });
        return found;
    }
    P<IArray> found = findPartition(partition);
    return found && found->contains(object);
}

P<IEnum> CPartitionedBucket::getEnum(String partition) {
    if (partition->isNull()) {
        P<CMultiEnum> joined = make<CMultiEnum>();
        forEachName([&](const String& name) {
            if (P<IArray> found = findPartition(name))
                joined->addEnum(found->createEnum().get());
            return true;
        });
        return joined;
    }
    P<IArray> found = findPartition(partition);
    // An unknown name gives an empty enumeration, not null, so callers can loop over the result
    // without a check.
    if (!found)
        return CEmptyEnum::create();
    return found->createEnum();
}

P<IConstEnum> CPartitionedBucket::getConstEnum(String partition) {
    if (partition->isNull()) {
        P<CConstMultiEnum> joined = make<CConstMultiEnum>();
        forEachName([&](const String& name) {
            if (P<IArray> found = findPartition(name))
                joined->addEnum(found->createConstEnum().get());
            return true;
        });
        return joined;
    }
    P<IArray> found = findPartition(partition);
    if (!found)
        return CEmptyEnum::create();
    return found->createConstEnum();
}

bool CPartitionedBucket::isEmpty(String partition) {
    if (partition->isNull()) {
        // Starts true so that a bucket without partitions counts as empty; the first partition
        // with an object sets false and ends the walk.
        bool empty = true;
        forEachName([&](const String& name) {
            empty = isEmpty(name);
            return empty;
        });
        return empty;
    }
    P<IArray> found = findPartition(partition);
    return !found || found->isEmpty();
}

void CPartitionedBucket::removePartition(String partition) {
    // The null string therefore removes all partitions here too.
    clear(partition);
}

void CPartitionedBucket::trimToSize(String partition) {
    if (partition->isNull()) {
        forEachName([&](const String& name) {
            trimToSize(name);
            return true;
        });
        return;
    }
    if (P<IArray> found = findPartition(partition))
        found->trimToSize();
}

} // namespace kivo
