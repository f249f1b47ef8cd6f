// Reference counting and registry lookups against their standard-library equivalents.
#include "Bench.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CObject.h"
#include "kivo/P.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

class CCounted : public kivo::CObject {};

constexpr int kCopies = 100000;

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
template <> P<IBenchService> createGlobalInstance<IBenchService>() { return make<CBenchService>(); }
} // namespace kivo

namespace {

KIVO_BENCHMARK({"look up a global instance x100000", "std::map find under std::mutex",
    [] {
        for (int i = 0; i < kCopies; ++i)
            bench::keep(kivo::getGlobalInstance<IBenchService>().get());
    },
    [] {
        static std::mutex lock;
        static std::map<const void*, std::shared_ptr<int>> map{{&lock, std::make_shared<int>(1)}};
        for (int i = 0; i < kCopies; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            bench::keep(map.find(&lock)->second.get());
        }
    },
    1.5});

} // namespace
