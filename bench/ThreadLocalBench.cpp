// Thread-local reads and the guarded frame of the exports against their
// standard-library equivalents.
#include "Bench.h"

#include "capi/GuardedFrame.h"
#include "kivo/CObject.h"
#include "kivo/CThreadLocalStorage.h"

namespace {

// Times two very short operations by looping inside each run: reads of a thread-local value, and
// calls that succeed under an exception guard. Library and baseline bodies use the same loop
// counts, so their totals compare directly.
constexpr int kReads = 100000;

KIVO_BENCHMARK({"read a CThreadLocalStorage value x100000", "thread_local read",
    [] {
        // Creation and set() happen once, on the thread of the first run; later runs go straight
        // to the reads.
        static kivo::P<kivo::CThreadLocalStorage> storage = [] {
            kivo::P<kivo::CThreadLocalStorage> s = kivo::CThreadLocalStorage::create();
            s->set(kivo::make<kivo::CObject>());
            return s;
        }();
        for (int i = 0; i < kReads; ++i)
            bench::keep(storage->get());
    },
    [] {
        static thread_local kivo::IBase* value = nullptr;
        for (int i = 0; i < kReads; ++i) {
            bench::keep(value);
        }
    },
    2.0});

constexpr int kCalls = 10000;

KIVO_BENCHMARK({"succeeding guarded call x10000", "plain try/catch call",
    [] {
        for (int i = 0; i < kCalls; ++i)
            bench::keep(kivo::capi::guarded<KIVO_BOOL>(0, [] { return kivo::capi::toBool(true); }));
    },
    [] {
        // Nothing throws here, so the row measures only the cost of the guard on success.
        for (int i = 0; i < kCalls; ++i) {
            KIVO_BOOL result = 0;
            try {
                result = 1;
            } catch (...) {
            }
            bench::keep(result);
        }
    },
    3.0});

} // namespace
