// A quarter turn of the photo into a picture whose memory is reused.
#include <benchmark/benchmark.h>

#include "document/rotation.h"
#include "pixels_bench.h"

namespace kadrix::bench {
namespace {

void TurnLeft(benchmark::State& state) {
    Picture turned;
    RotateLeft(Photo(), turned);
    for (auto _ : state) {
        RotateLeft(Photo(), turned);
        benchmark::DoNotOptimize(turned.data());
    }
}
BENCHMARK(TurnLeft)->Unit(benchmark::kMillisecond)->UseRealTime();

void TurnRight(benchmark::State& state) {
    Picture turned;
    RotateRight(Photo(), turned);
    for (auto _ : state) {
        RotateRight(Photo(), turned);
        benchmark::DoNotOptimize(turned.data());
    }
}
BENCHMARK(TurnRight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kadrix::bench
