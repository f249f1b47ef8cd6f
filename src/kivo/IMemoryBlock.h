// A growable byte buffer whose capacity is kept apart from the size in use;
// it serialises as its size followed by its bytes.
// Sizes, capacities and positions are signed byte counts; a negative one, or
// a range outside the block, raises CInvalidArgError.
//
// The data pointer stays valid until the next operation that may reallocate
// (setCapacity, ensureCapacity, setSize, assign, append, makeOwned, fill,
// remove) or the block's destruction; a block of capacity 0 may have none.
#pragma once

#include "kivo/IBase.h"
#include "kivo/ISerializable.h"

#include <cstdint>

namespace kivo {

class IMemoryBlock : public virtual IBase, public virtual ISerializable {
public:
    // At least n bytes of buffer and a size of at most n.
    virtual void setCapacity(int32_t n) = 0;
    // setCapacity(n) when the capacity is below n.
    virtual void ensureCapacity(int32_t n) = 0;
    virtual int32_t getCapacity() const = 0;
    // Bytes that come into use keep whatever the buffer held.
    virtual void setSize(int32_t n) = 0;
    virtual int32_t getSize() const = 0;
    // Every byte in use set to value.
    virtual void fill(uint8_t value) = 0;
    virtual uint8_t* getData() = 0;
    virtual const uint8_t* getData() const = 0;
    // The size becomes n, then n bytes are copied from source.
    virtual void assign(const void* source, int32_t n) = 0;
    // Different sizes give the difference of the sizes; equal sizes -1, 0 or 1
    // at the first differing byte, compared unsigned.
    virtual int32_t compare(const IMemoryBlock* other) const = 0;
    virtual bool startsWith(const IMemoryBlock* prefix) const = 0;
    // Removes n bytes at position; the capacity stays.
    virtual void remove(int32_t position, int32_t n) = 0;
    virtual void append(const IMemoryBlock* other) = 0;
    virtual void append(const void* source, int32_t n) = 0;
    // A block that borrows its buffer copies it into one of its own.
    virtual void makeOwned() = 0;
};

} // namespace kivo
