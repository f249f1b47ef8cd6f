/*
 * Collects the comparisons and reports that static initialisers register before main starts, then
 * runs those whose name contains the optional first argument. main prints the reports first, then
 * times both sides of each comparison with secondsPerRun and prints microseconds per run and their
 * quotient. The kivo side goes first, so its warm-up run also pays for a fixture that both sides
 * build on first use.
 */
#include "Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// A function-local static exists from its first use on, so source files may register in whatever
// order their initialisers run.
std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> all;
    return all;
}

std::vector<Report>& reports() {
    static std::vector<Report> all;
    return all;
}

} // namespace

// Takes seven samples of at least 50 ms each and returns the fourth smallest, so a few disturbed
// samples cannot shift the result. Work of 20 ms runs three times per sample: 60 ms / 3 = 20 ms.
double secondsPerRun(const std::function<void()>& work) {
    using clock = std::chrono::steady_clock;
    work();  // warm-up
    std::vector<double> samples;
    for (int sample = 0; sample < 7; ++sample) {
        int runs = 0;
        auto start = clock::now();
        double elapsed = 0;
        do {
            work();
            ++runs;
            elapsed = std::chrono::duration<double>(clock::now() - start).count();
        } while (elapsed < 0.05);
        samples.push_back(elapsed / runs);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

int registerComparison(Comparison comparison) {
    comparisons().push_back(std::move(comparison));
    return static_cast<int>(comparisons().size());
}

int registerReport(Report report) {
    reports().push_back(std::move(report));
    return static_cast<int>(reports().size());
}

void keep(const void* value) {
    // The pointer itself is volatile, so the store has to happen; the value behind it is not read.
    static const void* volatile sink;
    sink = value;
}

} // namespace bench

int main(int argc, char** argv) {
    const char* filter = argc > 1 ? argv[1] : nullptr;
    for (const bench::Report& r : bench::reports()) {
        if (filter && !std::strstr(r.name.c_str(), filter))
            continue;
        std::printf("%s: %s\n", r.name.c_str(), r.measure().c_str());
    }
    std::printf("%-44s %12s %12s %8s %8s  %s\n", "benchmark", "kivo", "baseline", "ratio", "target",
                "baseline is");
    for (const bench::Comparison& c : bench::comparisons()) {
        if (filter && !std::strstr(c.name.c_str(), filter))
            continue;
        double kivo = bench::secondsPerRun(c.kivo);
        double baseline = bench::secondsPerRun(c.baseline);
        char target[16] = "";
        if (c.target > 0)
            std::snprintf(target, sizeof(target), "<= %.1f", c.target);
        std::printf("%-44s %10.3fus %10.3fus %8.2f %8s  %s\n", c.name.c_str(), kivo * 1e6,
                    baseline * 1e6, kivo / baseline, target, c.baselineName.c_str());
        std::fflush(stdout);
    }
    return 0;
}
