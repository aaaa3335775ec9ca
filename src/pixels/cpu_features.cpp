#include "pixels/cpu_features.h"

#include <atomic>

namespace kadrix {
namespace {

std::atomic<bool> gPlainForced{false};

}  // namespace

bool FastPixelCode() {
    static const bool supported = __builtin_cpu_supports("x86-64-v3");
    return supported && !gPlainForced.load(std::memory_order_relaxed);
}

void ForcePlainPixelCode(bool plain) { gPlainForced.store(plain, std::memory_order_relaxed); }

}  // namespace kadrix
