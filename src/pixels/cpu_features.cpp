#include "pixels/cpu_features.h"

namespace kadrix {
namespace {

bool SupportsFastCode() {
#if defined(__clang__)
    // clang (which builds the fuzz targets) knows no level names here; every
    // processor with these also has the level's other features.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
#else
    return __builtin_cpu_supports("x86-64-v3");
#endif
}

}  // namespace

bool FastPixelCode() {
    static const bool supported = SupportsFastCode();
    return supported;
}

}  // namespace kadrix
