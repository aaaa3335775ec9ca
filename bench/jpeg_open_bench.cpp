// Opening a large photo as the program decodes a JPEG file, side by side with djpeg
// decoding the same file with the same IDCT, and the ratio of the two.
//   jpeg_open_bench --photo=<baseline.jpg> [--progressive=<progressive.jpg>]
//                   [--restart=<baseline with restart markers.jpg>] [benchmark flags]
// djpeg's time is that of its whole process, as a user would see it; its
// output goes to /dev/null. The baseline photo is also decoded by one decoder
// alone, and the codec's CPU time (of the whole process, both decoders) is
// printed beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "djpeg.h"
#include "seconds_reporter.h"
#include "base/file_bytes.h"
#include "formats/jpeg_library.h"

namespace kadrix {
namespace {

std::map<std::string, std::string> gPhotos;  // "baseline", "progressive", "restart"

// The shown picture lives for the whole run: each open reads the file and
// decodes it into fresh memory, and the picture before goes as it takes its place.
void CodecOpen(benchmark::State& state, const std::string& kind, bool oneThread = false) {
    Picture shown;
    for (auto _ : state) {
        Picture decoded;
        DecodeJpeg(ReadFileBytes(gPhotos[kind]), decoded, {.oneThread = oneThread});
        shown = std::move(decoded);
        benchmark::DoNotOptimize(shown.data());
    }
}

void Djpeg(benchmark::State& state, const std::string& kind) {
    const std::string photo = gPhotos[kind];
    for (auto _ : state) {
        if (!bench::RunDjpeg(photo)) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
}

// Prints each codec figure's ratio to djpeg's on the same file after the usual table.
class RatioReporter : public bench::SecondsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* kind : {"baseline", "restart", "progressive"}) {
            const std::optional<double> djpeg = seconds(std::string("Djpeg/") + kind);
            if (!djpeg) continue;
            for (const char* codec : {"CodecOpen", "CodecOpenOneDecoder"}) {
                const std::optional<double> ours = seconds(std::string(codec) + "/" + kind);
                if (!ours) continue;
                std::printf("ratio %s/%s to djpeg -dct float: %.3f (%.1f ms / %.1f ms)\n", codec, kind, *ours / *djpeg,
                            *ours * 1e3, *djpeg * 1e3);
            }
        }
        const std::optional<double> both = cpuSeconds("CodecOpen/baseline");
        const std::optional<double> one = cpuSeconds("CodecOpenOneDecoder/baseline");
        if (both && one)
            std::printf("ratio CPU CodecOpen/baseline to CodecOpenOneDecoder/baseline: %.3f (%.1f ms / %.1f ms)\n",
                        *both / *one, *both * 1e3, *one * 1e3);
    }
};

}  // namespace
}  // namespace kadrix

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--photo=", 8) == 0)
            kadrix::gPhotos["baseline"] = argv[i] + 8;
        else if (std::strncmp(argv[i], "--progressive=", 14) == 0)
            kadrix::gPhotos["progressive"] = argv[i] + 14;
        else if (std::strncmp(argv[i], "--restart=", 10) == 0)
            kadrix::gPhotos["restart"] = argv[i] + 10;
        else
            rest.push_back(argv[i]);
    }
    if (kadrix::gPhotos.empty()) {
        std::fprintf(stderr, "usage: %s --photo=<baseline.jpg> [--progressive=<progressive.jpg>] [benchmark flags]\n", argv[0]);
        return 2;
    }
    // Wall-clock time: djpeg runs in another process. The codec's CPU time is the
    // whole process's, so that both decoders count.
    for (const auto& [kind, photo] : kadrix::gPhotos) {
        const std::string k = kind;
        benchmark::RegisterBenchmark(("Djpeg/" + k).c_str(), [k](benchmark::State& s) { kadrix::Djpeg(s, k); })
            ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark(("CodecOpen/" + k).c_str(), [k](benchmark::State& s) { kadrix::CodecOpen(s, k); })
            ->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        if (k == "baseline")
            benchmark::RegisterBenchmark("CodecOpenOneDecoder/baseline",
                                         [](benchmark::State& s) { kadrix::CodecOpen(s, "baseline", true); })
                ->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    kadrix::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
