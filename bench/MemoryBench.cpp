// Cached blocks from the memory manager against heap blocks.
#include "Bench.h"

#include "kivo/CMemoryBlock.h"
#include "kivo/CMemoryManager.h"

namespace {

constexpr int kRequests = 20000;

KIVO_BENCHMARK({"allocate and release a cached 4 KiB block x20000", "CMemoryBlock of 4 KiB",
    [] {
        // The manager is static so that its cache outlives a run. Each block goes out of scope
        // before the next request, so only one is held at a time.
        static kivo::P<kivo::CMemoryManager> manager = kivo::CMemoryManager::create();
        for (int i = 0; i < kRequests; ++i) {
            kivo::P<kivo::IMemoryBlock> block = manager->allocate(4096);
            bench::keep(block->getData());
        }
    },
    [] {
        for (int i = 0; i < kRequests; ++i) {
            kivo::P<kivo::CMemoryBlock> block = kivo::CMemoryBlock::create(4096);
            bench::keep(block->getData());
        }
    }});

} // namespace
