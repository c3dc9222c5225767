#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/// Prints as usual and remembers each benchmark's time per iteration, under
/// its full name ("Name", or "Name/arg" for a benchmark with arguments), so
/// that a benchmark's main can print ratios after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    /// The time per iteration of the named run; 0 when it did not run.
    double Time(const std::string& name) const {
        auto found = mTimes.find(name);
        return found == mTimes.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> mTimes;
};
