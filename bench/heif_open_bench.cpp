// Reading a gridded HEIC through the HEIF reader with its tiles decoded on one
// thread and on two, and the ratio of the two times.
//   heif_open_bench --photo=<gridded.heic> [benchmark flags]
// The file's bytes are read once; each iteration parses, decodes and converts
// them as opening does, colour profile aside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "formats/heif_reader.h"

namespace kadrix {
namespace {

std::vector<std::uint8_t> gBytes;

void ReadOnThreads(benchmark::State& state) {
    const int threads = int(state.range(0));
    for (auto _ : state) {
        PictureMetadata metadata;
        const Picture picture = ReadHeif(gBytes, metadata, nullptr, threads);
        benchmark::DoNotOptimize(picture.data());
    }
}

// Prints the time on two threads as a share of the time on one after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median of the repetitions stands for the benchmark.
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0) continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians_.contains(name)))
                seconds_[name] = run.real_accumulated_time / double(run.iterations);
            if (median) medians_.insert(name);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto one = seconds_.find("ReadHeif/threads:1"), two = seconds_.find("ReadHeif/threads:2");
        if (one == seconds_.end() || two == seconds_.end()) return;
        std::printf("ratio two threads to one: %.3f (%.1f ms / %.1f ms)\n", two->second / one->second,
                    two->second * 1e3, one->second * 1e3);
    }

private:
    std::map<std::string, double> seconds_;
    std::set<std::string> medians_;
};

}  // namespace
}  // namespace kadrix

int main(int argc, char** argv) {
    std::vector<char*> rest;
    std::string photo;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--photo=", 8) == 0)
            photo = argv[i] + 8;
        else
            rest.push_back(argv[i]);
    }
    if (photo.empty()) {
        std::fprintf(stderr, "usage: %s --photo=<gridded.heic> [benchmark flags]\n", argv[0]);
        return 2;
    }
    kadrix::gBytes = kadrix::ReadFileBytes(photo);
    // Wall-clock time: the decoding threads' work is not the calling thread's.
    benchmark::RegisterBenchmark("ReadHeif", kadrix::ReadOnThreads)
        ->ArgName("threads")
        ->Arg(1)
        ->Arg(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    kadrix::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
