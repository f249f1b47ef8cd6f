// Reference counting and registry lookups against their standard-library equivalents.
#include "Bench.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CMutexHolder.h"
#include "kivo/IMutex.h"
#include "kivo/CObject.h"
#include "kivo/P.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace {

class CCounted : public kivo::CObject {};

constexpr int kCopies = 100000;

// Each pass makes one copy and destroys it again, so a pass covers both taking and dropping a
// reference. The objects are static, which leaves their allocation to the warm-up run.
KIVO_BENCHMARK({"copy a counted pointer x100000", "std::shared_ptr copy",
    [] {
        static kivo::P<CCounted> object = kivo::make<CCounted>();
        for (int i = 0; i < kCopies; ++i) {
            kivo::P<CCounted> copy(object);
            bench::keep(copy);
        }
    },
    [] {
        static std::shared_ptr<int> object = std::make_shared<int>(1);
        for (int i = 0; i < kCopies; ++i) {
            std::shared_ptr<int> copy(object);
            bench::keep(copy);
        }
    }});

class IBenchService : public virtual kivo::IBase {};
class CBenchService : public kivo::CObject, public virtual IBenchService {};

} // namespace

namespace kivo {
// The specialisation belongs to namespace kivo and must come before a use that would instantiate
// the general template, so the unnamed namespace is closed above and reopened below.
template <> P<IBenchService> createGlobalInstance<IBenchService>() { return make<CBenchService>(); }
} // namespace kivo

namespace {

void lookUpGlobalInstances() {
    for (int i = 0; i < kCopies; ++i)
        bench::keep(kivo::getGlobalInstance<IBenchService>().get());
}

// The map has a single entry, keyed by the mutex's own address, so find cannot miss and its result
// needs no check. The lock is taken and released once per lookup.
void lookUpUnderStdMutex() {
    static std::mutex lock;
    static std::map<const void*, std::shared_ptr<int>> map{{&lock, std::make_shared<int>(1)}};
    for (int i = 0; i < kCopies; ++i) {
        std::lock_guard<std::mutex> guard(lock);
        bench::keep(map.find(&lock)->second.get());
    }
}

KIVO_BENCHMARK({"look up a global instance x100000", "std::map find under std::mutex",
    &lookUpGlobalInstances, &lookUpUnderStdMutex, 1.5});

// Where a lookup's time goes: the reference the accessor takes on the
// registry, the map lock, and the reference the caller gets on the instance
// are each one interlocked increment and decrement, and each pair alone costs
// about what the whole baseline does.
KIVO_BENCH_REPORT({"look up a global instance, by step", [] {
    // Turns the time of a run into nanoseconds per pass: 0.002 s * 1e9 / 100,000 = 20 ns. It takes
    // a plain function pointer, so the lambdas passed to it cannot capture anything.
    auto nanoseconds = [](void (*work)()) { return bench::secondsPerRun(work) * 1e9 / kCopies; };
    // The cost of the empty loop and keep, which is subtracted from every other figure below.
    const double loop = nanoseconds([] {
        for (int i = 0; i < kCopies; ++i)
            bench::keep(i);
    });
    const double registry = nanoseconds([] {
        for (int i = 0; i < kCopies; ++i) {
            kivo::P<kivo::CGlobalObjFactory> factory(&kivo::CGlobalObjFactory::getFactory());
            bench::keep(factory);
        }
    });
    // No other thread competes for this mutex, so the figure is the cost of an uncontended lock
    // and unlock.
    const double lock = nanoseconds([] {
        static kivo::P<kivo::IMutex> mutex = kivo::createMutex();
        for (int i = 0; i < kCopies; ++i) {
            mutex->lock();
            mutex->unlock();
            bench::keep(i);
        }
    });
    const double instance = nanoseconds([] {
        // Fetched once and kept, so the loop times only the copying and not the lookup.
        static kivo::P<IBenchService> service = kivo::getGlobalInstance<IBenchService>();
        for (int i = 0; i < kCopies; ++i) {
            kivo::P<IBenchService> copy(service);
            bench::keep(copy);
        }
    });
    // The same two functions as in the timed comparison, so the steps can be set against its
    // figures.
    const double whole = nanoseconds(&lookUpGlobalInstances);
    const double baseline = nanoseconds(&lookUpUnderStdMutex);
    char text[256];
    // With a loop of 2 ns, a step measured at 25 ns prints as 23. The steps are timed separately,
    // so they need not add up to the whole lookup.
    std::snprintf(text, sizeof(text),
                  "registry reference %.1f ns, map lock %.1f ns, instance reference %.1f ns, "
                  "whole lookup %.1f ns; baseline %.1f ns (loop alone %.1f ns)",
                  registry - loop, lock - loop, instance - loop, whole - loop, baseline - loop, loop);
    return std::string(text);
}});

} // namespace
