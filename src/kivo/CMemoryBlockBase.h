// The operations of a memory block that do not depend on where its buffer
// comes from. Subclasses own the buffer: they implement setCapacity, assign
// and makeOwned.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMemoryBlock.h"

namespace kivo {

class CMemoryBlockBase : public CObject, public virtual IMemoryBlock, public virtual ISerializable {
public:
    void ensureCapacity(int32_t n) override;
    int32_t getCapacity() const override { return m_capacity; }
    void setSize(int32_t n) override;
    int32_t getSize() const override { return m_size; }
    void fill(uint8_t value) override;
    uint8_t* getData() override { return m_data; }
    const uint8_t* getData() const override { return m_data; }
    int32_t compare(const IMemoryBlock* other) const override;
    bool startsWith(const IMemoryBlock* prefix) const override;
    void remove(int32_t position, int32_t n) override;
    void append(const IMemoryBlock* other) override;
    void append(const void* source, int32_t n) override;

    // The size as a 32-bit integer, then the bytes.
    void serialize(IDataOutStream* stream) const override;
    // Reads the size, then exactly that many bytes; CEndOfStreamError when
    // the stream ends first.
    bool deserialize(IDataInStream* stream) override;

protected:
    CMemoryBlockBase() : m_data(nullptr), m_capacity(0), m_size(0) {}

    // CInvalidArgError naming method and argument unless n >= 0.
    void checkCount(int32_t n, const char* method, const char* argument) const;
    // Sets the size to n and copies n bytes from source, which may lie in
    // this block's own bytes.
    void copyIn(const void* source, int32_t n, const char* method);

    uint8_t* m_data;
    int32_t m_capacity;
    int32_t m_size;
};

} // namespace kivo
