// A hierarchical settings store: named values plus named sub-stores, each a
// value store again. Stores have no lock; one thread uses a store at a time.
//
// A `found` argument, when given, receives whether the value exists; the
// result is the default exactly when it does not.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IConstEnum.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IValueStore : public virtual IBase {
public:
    virtual String loadString(const String& name, const String& defaultValue, bool* found = nullptr) = 0;
    virtual int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) = 0;
    // Null when there is no such sub-store and mode lacks write access
    // (ValueStoreMode); with write access a missing one is created.
    virtual P<IValueStore> openSubValueStore(const String& name, uint32_t mode) = 0;
    virtual bool hasValue(const String& name) = 0;
    // The names of the sub-stores, each element an IString.
    virtual P<IConstEnum> getSubValueStoreNames() = 0;
};

} // namespace kivo
