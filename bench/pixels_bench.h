#pragma once

#include "base/picture.h"

namespace kadrix::bench {

// The 24-megapixel test photo, decoded once before the benchmarks run.
const Picture& Photo();

}  // namespace kadrix::bench
