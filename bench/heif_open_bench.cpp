// Reading a gridded HEIC through the HEIF reader with its tiles decoded on one
// thread and on two, and the ratio of the two times.
//   heif_open_bench --photo=<gridded.heic> [benchmark flags]
// The file's bytes are read once; each iteration parses, decodes and converts
// them as opening does, colour profile aside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "formats/heif_reader.h"
#include "seconds_reporter.h"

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
class RatioReporter : public bench::SecondsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::optional<double> one = seconds("ReadHeif/threads:1"), two = seconds("ReadHeif/threads:2");
        if (!one || !two) return;
        std::printf("ratio two threads to one: %.3f (%.1f ms / %.1f ms)\n", *two / *one, *two * 1e3, *one * 1e3);
    }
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
