#pragma once

namespace kadrix {

// Marks a function compiled for the x86-64 processors of the last decade (AVX2 and
// FMA: the x86-64-v3 level). An optimised build inlines everything it calls into it,
// so that the loops it reaches are compiled for them too. Such a function runs only
// where FastPixelCode() is true; its plain twin is the same code for any x86-64.
#define KADRIX_FAST_PIXEL_CODE [[gnu::target("arch=x86-64-v3"), gnu::flatten]]

// Whether the functions marked KADRIX_FAST_PIXEL_CODE may run: the processor is asked
// once.
bool FastPixelCode();

// The code a pixel engine runs: the best the processor has, or the plain code on any
// processor, so that a test can hold the two paths against each other.
enum class PixelCode { Best, Plain };

// Whether an engine asked for code takes its fast path.
inline bool UseFastPixelCode(PixelCode code) { return code == PixelCode::Best && FastPixelCode(); }

}  // namespace kadrix
