// The pixel work of zooming, cropping and turning a 24-megapixel photo, and a plain
// copy of the photo's bytes to hold them against.
//   pixels_bench --photo=<photo.jpg> [benchmark flags]
// The photo is decoded by the program's codec. bench/opencv_peers.py runs the same
// work through OpenCV and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_bytes.h"
#include "formats/jpeg_library.h"
#include "pixels_bench.h"

namespace kadrix::bench {
namespace {

Picture gPhoto;

// memcpy of the photo's bytes into a buffer written before, as a zoom rewrites the
// display it had.
void CopyPhoto(benchmark::State& state) {
    Picture copy = Photo();
    for (auto _ : state) {
        std::memcpy(copy.data(), Photo().data(), Photo().pixelCount() * sizeof(Pixel));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Photo().pixelCount() * sizeof(Pixel)));
}
BENCHMARK(CopyPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

const Picture& Photo() { return gPhoto; }

}  // namespace kadrix::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string photo;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--photo=", 8) == 0) photo = argv[i] + 8;
    if (photo.empty()) {
        std::fprintf(stderr, "usage: %s --photo=<photo.jpg> [benchmark flags]\n", argv[0]);
        return 2;
    }
    kadrix::DecodeJpeg(kadrix::ReadFileBytes(photo), kadrix::bench::gPhoto);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
