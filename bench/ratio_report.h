// Google Benchmark's console output, plus the figures kept by name so that the ratios
// between benchmarks can be printed at the end of a run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& reports) override;

    // Milliseconds per iteration of a benchmark: the median over the repetitions, or the one
    // figure when it ran once. Throws when the benchmark did not run or failed.
    double Milliseconds(const std::string& name) const;

  private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};

// Prints "<label>: X.XX" and whether the figure meets its goal (at most goal); returns whether.
bool PrintRatio(const std::string& label, double ratio, double goal);

// Prints "<label>: X.XX" with no goal.
void PrintFigure(const std::string& label, double value, const char* unit);

// Real time in milliseconds, the median of five repetitions: a short run of a slow
// benchmark still gives a figure that outliers do not move.
void MeasureInMilliseconds(benchmark::internal::Benchmark* benchmark);

}  // namespace bench
