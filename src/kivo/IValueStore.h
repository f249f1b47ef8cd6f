// A hierarchical settings store: named values plus named sub-stores, each a
// value store again. Stores have no lock; one thread uses a store at a time.
//
// A `found` argument, when given, receives whether the value exists; the
// result is the default exactly when it does not. Operations a kind of store
// does not offer raise CMethodNotImplementedError.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IConstEnum.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IInStream;
class IOutStream;

class IValueStore : public virtual IBase {
public:
    // Replaces the whole content by a document read from the stream.
    virtual void load(IInStream& input) = 0;
    // Writes the whole content as one document.
    virtual void store(IOutStream& output) = 0;
    // The ValueStoreMode given at opening.
    virtual uint32_t getMode() = 0;

    // Each replaces a value of the same name.
    virtual void storeString(const String& name, const String& value) = 0;
    virtual void storeInt(const String& name, int32_t value) = 0;
    virtual void storeInt64(const String& name, int64_t value) = 0;
    virtual void storeBool(const String& name, bool value) = 0;
    virtual void storeDouble(const String& name, double value) = 0;
    virtual void storeBinary(const String& name, const IMemoryBlock& value) = 0;
    virtual void storeBinary(const String& name, const void* data, uint32_t byteCount) = 0;

    virtual String loadString(const String& name, const String& defaultValue, bool* found = nullptr) = 0;
    virtual int32_t loadInt(const String& name, int32_t defaultValue, bool* found = nullptr) = 0;
    virtual int64_t loadInt64(const String& name, int64_t defaultValue, bool* found = nullptr) = 0;
    virtual bool loadBool(const String& name, bool defaultValue, bool* found = nullptr) = 0;
    virtual double loadDouble(const String& name, double defaultValue, bool* found = nullptr) = 0;
    // The default block itself, not a copy, when the value is missing.
    virtual P<IMemoryBlock> loadBinary(const String& name, const P<IMemoryBlock>& defaultValue,
                                       bool* found = nullptr) = 0;

    // Null when there is no such sub-store and mode lacks write access
    // (ValueStoreMode); with write access a missing one is created.
    virtual P<IValueStore> openSubValueStore(const String& name, uint32_t mode) = 0;
    virtual bool hasValue(const String& name) = 0;
    virtual bool hasSubValueStore(const String& name) = 0;
    // The names, each element an IString.
    virtual P<IConstEnum> getValueNames() = 0;
    virtual P<IConstEnum> getSubValueStoreNames() = 0;
    virtual void removeValue(const String& name) = 0;
    // With everything in it.
    virtual void removeSubValueStore(const String& name) = 0;

    // Makes the content durable in the backing resource.
    virtual void save() = 0;
    // Reads the content again from the backing resource.
    virtual void reload() = 0;
    // Copies every value and sub-store into target.
    virtual void assignTo(IValueStore& target) = 0;
};

} // namespace kivo
