// The JPEG encode of a large target picture, as a save under the size limit runs
// it a quality at a time: its time with and without a stop flag watched (the
// rows go to libjpeg a band at a time, and the flag is looked at between
// bands), against libjpeg's own memory destination fed all rows in one call as
// the encode was before it could be stopped; and how soon a stop ends an
// encode under way.
//   encode_bench [benchmark flags]
// The picture is 4000 x 4000 of noise, the slowest to compress. Whichever
// benchmark runs first takes about twice as long here, whatever it encodes:
// glibc hands its large blocks out as fresh pages, slow to touch first on these
// machines, until its threshold for them has risen. Compare the later ones, or
// run with MALLOC_MMAP_THRESHOLD_=4294967296 MALLOC_TRIM_THRESHOLD_=4294967296.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "formats/jpeg_library.h"

namespace kadrix {
namespace {

const Picture& Noise() {
    static const Picture noise = [] {
        Picture p(4000, 4000);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < p.pixelCount(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            p.data()[i] = MakePixel(std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8));
        }
        return p;
    }();
    return noise;
}

// Arguments: progressive (0 or 1), stop flag watched (0 or 1).
void Encode(benchmark::State& state) {
    const bool progressive = state.range(0) != 0;
    const std::atomic<bool> stop{false};
    const std::atomic<bool>* watched = state.range(1) != 0 ? &stop : nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(Noise(), 90, progressive, watched).size());
}
BENCHMARK(Encode)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"progressive", "watched"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The same encode through libjpeg directly: its memory destination, all rows in
// one call, the bytes copied out at the end.
void LibjpegOneCall(benchmark::State& state) {
    const bool progressive = state.range(0) != 0;
    const Picture& noise = Noise();
    std::vector<JSAMPROW> rows(std::size_t(noise.height()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = reinterpret_cast<JSAMPROW>(const_cast<Pixel*>(noise.row(int(y))));
    for (auto _ : state) {
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = JDIMENSION(noise.width());
        cinfo.image_height = JDIMENSION(noise.height());
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_BGRX;  // 0xFFRRGGBB on a little-endian machine
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        cinfo.dct_method = JDCT_FLOAT;
        if (progressive) jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        jpeg_write_scanlines(&cinfo, rows.data(), cinfo.image_height);
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        const std::vector<std::uint8_t> bytes(buffer, buffer + size);
        std::free(buffer);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(LibjpegOneCall)->Arg(0)->Arg(1)->ArgName("progressive")->Unit(benchmark::kMillisecond)->UseRealTime();

// From the stop flag made true, 100 ms into an encode at quality 100, to
// EncodeStopped on the encoding thread.
void StopLatency(benchmark::State& state) {
    const bool progressive = state.range(0) != 0;
    Noise();
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point stopped{};
        bool ended = false;
        std::thread encoder([&] {
            try {
                EncodeJpeg(Noise(), 100, progressive, &stop);
            } catch (const EncodeStopped&) {
                stopped = std::chrono::steady_clock::now();
                ended = true;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto asked = std::chrono::steady_clock::now();
        stop = true;
        encoder.join();
        if (!ended) {
            state.SkipWithError("the encode ended before the stop");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stopped - asked).count());
    }
}
// A fixed count: each round costs the 100 ms before the stop, which the manual
// time leaves out, so the library would otherwise run thousands.
BENCHMARK(StopLatency)->Arg(0)->Arg(1)->ArgName("progressive")->Iterations(20)
    ->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace kadrix

BENCHMARK_MAIN();
