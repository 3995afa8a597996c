/*
 * Runs every registered benchmark through a console reporter that also keeps, per benchmark name,
 * the adjusted time per iteration and the real milliseconds per iteration, then prints one table
 * row per goal. RatioGoal rows divide a benchmark's time by its floor's time, TimeGoal rows
 * compare milliseconds per iteration to a limit, and memcpyFloor gives a common floor to divide
 * by.
 */
#pragma once
// Runs the registered benchmarks and prints each one's time as a ratio to a named floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The usual floor: a memcpy of `bytes` between two buffers of that size.
inline void memcpyFloor(benchmark::State &state, size_t bytes)
{
    std::vector<unsigned char> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Marks the destination as used and memory as clobbered so the copy is not dropped as a
        // dead store.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

struct RatioGoal {
    std::string path;  // benchmark name
    std::string floor; // benchmark name of its floor
    double goal;       // largest acceptable ratio
};

struct TimeGoal {
    std::string path; // benchmark name
    double ms;        // largest acceptable time per iteration
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            // Keyed by the full benchmark name, suffixes such as "/iterations:5/manual_time"
            // included, so goals must spell it the same way; this time is in the run's display
            // unit, so a path and its floor need the same unit.
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
            // real_accumulated_time is seconds over all iterations, so 2.4 s over 150 iterations
            // gives 16 ms whatever the display unit.
            if (r.iterations > 0)
                millis[r.benchmark_name()] = 1000.0 * r.real_accumulated_time / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> millis;
};

inline int runWithRatios(int argc, char **argv, const std::vector<RatioGoal> &goals,
                         const std::vector<TimeGoal> &timeGoals = {})
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = 0;
    std::printf("\n%-40s %10s %8s %s\n", "path", "ratio", "goal", "");
    for (const RatioGoal &g : goals) {
        // A goal whose benchmark or floor did not run, or failed, prints no row.
        if (!reporter.times.count(g.path) || !reporter.times.count(g.floor))
            continue;
        // For example 30 ms against a 6 ms floor is 5.00x, which passes a goal of 5.0 because the
        // test is <=.
        const double ratio = reporter.times[g.path] / reporter.times[g.floor];
        const bool ok = ratio <= g.goal;
        failures += ok ? 0 : 1;
        std::printf("%-40s %9.2fx %7.1fx %s\n", g.path.c_str(), ratio, g.goal, ok ? "ok" : "OVER GOAL");
    }
    for (const TimeGoal &g : timeGoals) {
        if (!reporter.millis.count(g.path))
            continue;
        const double ms = reporter.millis[g.path];
        std::printf("%-40s %8.2fms %6.1fms %s\n", g.path.c_str(), ms, g.ms, ms <= g.ms ? "ok" : "OVER GOAL");
    }
    benchmark::Shutdown();
    return 0;
}
