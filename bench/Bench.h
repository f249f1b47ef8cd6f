// A small benchmark harness: each comparison times a kivo operation and a
// baseline doing the same work, in the same run, and prints their ratio.
#pragma once

#include <functional>
#include <string>

namespace bench {

struct Comparison {
    std::string name;
    std::string baselineName;
    // Each function runs the whole workload once; the harness repeats it.
    std::function<void()> kivo;
    std::function<void()> baseline;
};

int registerComparison(Comparison comparison);

// Keeps the optimiser from dropping a computed value.
void keep(const void* value);
template <class T>
void keep(const T& value) { keep(static_cast<const void*>(&value)); }

} // namespace bench

#define KIVO_BENCH_CAT2(a, b) a##b
#define KIVO_BENCH_CAT(a, b) KIVO_BENCH_CAT2(a, b)
#define KIVO_BENCHMARK(...) \
    static int KIVO_BENCH_CAT(kivoBenchRegistration, __LINE__) = ::bench::registerComparison(__VA_ARGS__)
