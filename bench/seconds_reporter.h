#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kadrix::bench {

// The usual console table, keeping each benchmark's seconds a run so that a
// reporter made from it can print ratios at the end (in Finalize). With
// repetitions, the median of the repetitions stands for the benchmark.
class SecondsReporter : public benchmark::ConsoleReporter {
public:
    SecondsReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians_.contains(name))) {
                seconds_[name] = run.real_accumulated_time / double(run.iterations);
                cpuSeconds_[name] = run.cpu_accumulated_time / double(run.iterations);
            }
            if (median) medians_.insert(name);
        }
    }

protected:
    // The seconds a run of the benchmark so named took; nothing when it did not run.
    std::optional<double> seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? std::nullopt : std::optional<double>(found->second);
    }
    // The CPU seconds a run of it took, as the benchmark measures them (its own
    // thread's, or the whole process's under MeasureProcessCPUTime).
    std::optional<double> cpuSeconds(const std::string& name) const {
        const auto found = cpuSeconds_.find(name);
        return found == cpuSeconds_.end() ? std::nullopt : std::optional<double>(found->second);
    }

private:
    std::map<std::string, double> seconds_, cpuSeconds_;
    std::set<std::string> medians_;
};

}  // namespace kadrix::bench
