// The size limit's search against one encode of the same target at the
// quality in force, in the same run: a 4000 x 4000 and a 240 x 320 target of
// noise, at quality 100 with a limit whose answer is 20, baseline and
// progressive. The search ends with the fitting file encoded, as a save needs it.
//   size_limit_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/jpeg_library.h"
#include "output/size_limit.h"
#include "seconds_reporter.h"

namespace kadrix {
namespace {

struct Case {
    const char* name;
    int width, height;
    bool progressive;
};
constexpr Case kCases[] = {{"4000x4000", 4000, 4000, false},
                           {"4000x4000_progressive", 4000, 4000, true},
                           {"240x320", 240, 320, false},
                           {"240x320_progressive", 240, 320, true}};
constexpr int kQuality = 100, kAnswer = 20;

Picture Noise(int width, int height) {
    Picture p(width, height);
    std::uint32_t seed = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t v = seed >> 8;
            p.set(x, y, MakePixel(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)));
        }
    return p;
}

void Encode(benchmark::State& state, const Case& c) {
    const Picture target = Noise(c.width, c.height);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(target, kQuality, c.progressive).data());
}

void Search(benchmark::State& state, const Case& c) {
    const Picture target = Noise(c.width, c.height);
    const std::size_t limit = EncodeJpeg(target, kAnswer, c.progressive).size();
    int quality = 0;
    for (auto _ : state) {
        const EncodedTarget encoded = EncodeTarget(target, kQuality, c.progressive, limit);
        quality = encoded.choice.quality.value_or(0);
        benchmark::DoNotOptimize(encoded.bytes.data());
    }
    state.counters["quality"] = quality;
}

// Prints each search's time as a share of the encode's after the usual table.
class RatioReporter : public bench::SecondsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Case& c : kCases) {
            const std::optional<double> encode = seconds(std::string("Encode/") + c.name),
                                        search = seconds(std::string("Search/") + c.name);
            if (!encode || !search) continue;
            std::printf("%-22s search / encode at %d: %.2f (%.1f ms / %.1f ms)\n", c.name, kQuality, *search / *encode,
                        *search * 1e3, *encode * 1e3);
        }
    }
};

}  // namespace
}  // namespace kadrix

int main(int argc, char** argv) {
    for (const kadrix::Case& c : kadrix::kCases)
        for (const auto& [kind, run] : {std::pair{"Encode/", &kadrix::Encode}, std::pair{"Search/", &kadrix::Search}})
            benchmark::RegisterBenchmark((kind + std::string(c.name)).c_str(), run, c)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(c.width > 1000 ? 4.0 : 1.0);
    benchmark::Initialize(&argc, argv);
    kadrix::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
