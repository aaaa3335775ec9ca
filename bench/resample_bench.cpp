// AveragingResample of the photo: the zoom to 50, 33 and 7 per cent, a 3000 x 4000
// crop into 240 x 320 as a save does, and single zoom steps as ApplyScale makes them.
#include <benchmark/benchmark.h>

#include "base/rounding.h"
#include "pixels/averaging_resample.h"
#include "pixels_bench.h"

namespace kadrix::bench {
namespace {

// The whole photo into a display of `percent`, the display's memory reused.
void ZoomTo(benchmark::State& state) {
    const Picture& photo = Photo();
    const auto percent = std::int32_t(state.range(0));
    Picture display(ScaleBy(photo.width(), percent), ScaleBy(photo.height(), percent));
    for (auto _ : state) {
        AveragingResample(photo, 0, 0, photo.width(), photo.height(), display);
        benchmark::DoNotOptimize(display.data());
    }
}
BENCHMARK(ZoomTo)->Arg(50)->Arg(33)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// The centre 3000 x 4000 of the photo into a new white 240 x 320 picture.
void CropToTarget(benchmark::State& state) {
    const Picture& photo = Photo();
    for (auto _ : state) {
        Picture target(240, 320, 0xFFFFFFFFu);
        AveragingResample(photo, (photo.width() - 3000) / 2, 0, 3000, 4000, target);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(CropToTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

// One zoom-out step: the display at `from` per cent is resized to `to` per cent
// and rebuilt from the whole photo.
void ZoomStep(benchmark::State& state) {
    const Picture& photo = Photo();
    const auto from = std::int32_t(state.range(0)), to = std::int32_t(state.range(1));
    Picture display(ScaleBy(photo.width(), from), ScaleBy(photo.height(), from));
    AveragingResample(photo, 0, 0, photo.width(), photo.height(), display);
    for (auto _ : state) {
        display.resize(ScaleBy(photo.width(), to), ScaleBy(photo.height(), to));
        AveragingResample(photo, 0, 0, photo.width(), photo.height(), display);
        benchmark::DoNotOptimize(display.data());
    }
}
BENCHMARK(ZoomStep)->Args({100, 95})->Args({50, 45})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kadrix::bench
