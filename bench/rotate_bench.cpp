// A quarter turn of the photo into a picture whose memory is reused.
#include <benchmark/benchmark.h>

#include "pixels/rotation.h"
#include "pixels_bench.h"

namespace kadrix::bench {
namespace {

void Turn(benchmark::State& state, void (*rotate)(const Picture&, Picture&)) {
    Picture turned;
    rotate(Photo(), turned);
    for (auto _ : state) {
        rotate(Photo(), turned);
        benchmark::DoNotOptimize(turned.data());
    }
}
BENCHMARK_CAPTURE(Turn, Left, &RotateLeft)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, Right, &RotateRight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kadrix::bench
