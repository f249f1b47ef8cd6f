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
    // The ratio kivo / baseline this path should reach; 0 when none is set.
    double target = 0;
};

int registerComparison(Comparison comparison);

// A figure that is no ratio (memory, sizes): run once, before the timed
// comparisons, so that their allocations cannot distort it; returns the text
// printed after the name.
struct Report {
    std::string name;
    std::function<std::string()> measure;
};

int registerReport(Report report);

// The median of several timed runs of work, each long enough to be measured
// reliably.
double secondsPerRun(const std::function<void()>& work);

// Keeps the optimiser from dropping a computed value.
void keep(const void* value);
template <class T>
void keep(const T& value) { keep(static_cast<const void*>(&value)); }

} // namespace bench

#define KIVO_BENCH_CAT2(a, b) a##b
#define KIVO_BENCH_CAT(a, b) KIVO_BENCH_CAT2(a, b)
#define KIVO_BENCHMARK(...) \
    static int KIVO_BENCH_CAT(kivoBenchRegistration, __LINE__) = ::bench::registerComparison(__VA_ARGS__)
#define KIVO_BENCH_REPORT(...) \
    static int KIVO_BENCH_CAT(kivoBenchReport, __LINE__) = ::bench::registerReport(__VA_ARGS__)
