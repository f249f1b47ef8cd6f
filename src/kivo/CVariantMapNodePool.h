// The memory of one map's index entries: a map holds many small entries of
// one size, and taking each from the heap on its own cost more than the rest
// of building the map. Entries come from blocks that grow as the map does;
// an entry given back is reused, and the blocks go when the pool goes.
//
// No lock: one map's pool, used as the map is, by one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

namespace kivo {

class CVariantMapNodePool {
public:
    CVariantMapNodePool() = default;
    ~CVariantMapNodePool() {
        while (m_blocks) {
            Block* earlier = m_blocks->earlier;
            ::operator delete(m_blocks);
            m_blocks = earlier;
        }
    }

    CVariantMapNodePool(const CVariantMapNodePool&) = delete;
    CVariantMapNodePool& operator=(const CVariantMapNodePool&) = delete;

    // The next block, when one is made, holds at least count entries: a map
    // that knows its size takes its entries in one block.
    void reserve(size_t count) { m_wanted = count; }

    // A standard allocator over the pool, for the map's nodes; anything but
    // a single object of the first size asked for comes from the heap.
    template <class T>
    class Allocator {
    public:
        using value_type = T;

        explicit Allocator(CVariantMapNodePool* pool) : m_pool(pool) {}
        template <class U>
        Allocator(const Allocator<U>& other) : m_pool(other.m_pool) {}

        T* allocate(size_t n) {
            return static_cast<T*>(n == 1 ? m_pool->take(sizeof(T), alignof(T)) : ::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, size_t n) {
            if (n == 1)
                m_pool->give(p, sizeof(T), alignof(T));
            else
                ::operator delete(p);
        }

        bool operator==(const Allocator& other) const { return m_pool == other.m_pool; }
        bool operator!=(const Allocator& other) const { return m_pool != other.m_pool; }

    private:
        template <class U>
        friend class Allocator;

        CVariantMapNodePool* m_pool;
    };

private:
    struct FreeEntry {
        FreeEntry* next;
    };
    // Each block starts with the block made before it; its entries follow.
    struct alignas(std::max_align_t) Block {
        Block* earlier;
    };

    // The first size asked for, made room for a free-list link and rounded
    // up to the alignment, is the size of every entry.
    static size_t entrySizeFor(size_t size, size_t alignment) {
        size = std::max(size, sizeof(FreeEntry));
        return (size + alignment - 1) / alignment * alignment;
    }

    bool fits(size_t size, size_t alignment) const {
        return entrySizeFor(size, alignment) <= m_entrySize && alignment <= alignof(std::max_align_t);
    }

    void* take(size_t size, size_t alignment) {
        if (m_entrySize == 0)
            m_entrySize = entrySizeFor(size, alignment);
        if (!fits(size, alignment))
            return ::operator new(size);
        if (m_free) {
            FreeEntry* entry = m_free;
            m_free = entry->next;
            return entry;
        }
        if (m_left == 0) {
            // Blocks double up to a limit, so a small map takes little.
            const size_t doubled = std::min<size_t>(size_t(4) << std::min<size_t>(m_blockCount, 8), 1024);
            const size_t count = std::max(doubled, m_wanted);
            m_wanted = 0;
            Block* block = static_cast<Block*>(::operator new(sizeof(Block) + count * m_entrySize));
            block->earlier = m_blocks;
            m_blocks = block;
            ++m_blockCount;
            m_next = reinterpret_cast<char*>(block + 1);
            m_left = count;
        }
        void* entry = m_next;
        m_next += m_entrySize;
        --m_left;
        return entry;
    }

    void give(void* p, size_t size, size_t alignment) {
        if (!fits(size, alignment)) {
            ::operator delete(p);
            return;
        }
        FreeEntry* entry = static_cast<FreeEntry*>(p);
        entry->next = m_free;
        m_free = entry;
    }

    Block* m_blocks = nullptr;
    size_t m_blockCount = 0;
    size_t m_entrySize = 0;
    char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_wanted = 0;
    FreeEntry* m_free = nullptr;
};

} // namespace kivo
