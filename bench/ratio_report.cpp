/*
 * Keeps one figure in milliseconds per benchmark name while the console output goes on as usual,
 * and prints figures and ratios against goals. ReportRuns fills two maps as results arrive, and
 * Milliseconds reads them after the run. Results marked as errors are not stored, so looking one
 * up throws.
 */
#include "ratio_report.h"

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

double ToMilliseconds(const benchmark::BenchmarkReporter::Run& run) {
    const double perIteration = run.GetAdjustedRealTime();
    switch (run.time_unit) {
        case benchmark::kNanosecond:
            return perIteration / 1e6;
        case benchmark::kMicrosecond:
            return perIteration / 1e3;
        case benchmark::kMillisecond:
            return perIteration;
        case benchmark::kSecond:
            return perIteration * 1e3;
    }
    return perIteration;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    for (const Run& run : reports) {
        if (run.error_occurred) {
            continue;
        }
        // The name as registered, such as Floor/1000, without the suffixes the library adds for
        // repetitions or real time, so callers can look it up by the same string.
        const std::string& name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                medians_[name] = ToMilliseconds(run);
            }
        } else {
            singles_[name] = ToMilliseconds(run);
        }
    }
    ConsoleReporter::ReportRuns(reports);
}

double RatioReporter::Milliseconds(const std::string& name) const {
    // The median goes first because singles_ keeps just the last repetition when single runs are
    // reported too.
    if (const auto median = medians_.find(name); median != medians_.end()) {
        return median->second;
    }
    if (const auto single = singles_.find(name); single != singles_.end()) {
        return single->second;
    }
    throw std::runtime_error("no figure for benchmark " + name);
}

bool PrintRatio(const std::string& label, double ratio, double goal) {
    // The unrounded ratio decides: 1.504 against a goal of 1.5 prints as 1.50 and still counts as
    // MISSED.
    const bool met = ratio <= goal;
    std::printf("%s: %.2f (goal at most %.2f: %s)\n", label.c_str(), ratio, goal,
                met ? "met" : "MISSED");
    return met;
}

void PrintFigure(const std::string& label, double value, const char* unit) {
    std::printf("%s: %.2f %s\n", label.c_str(), value, unit);
}

void MeasureInMilliseconds(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

}  // namespace bench
