#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/picture.h"

namespace kadrix {

// What libpng (and zlib through it) allocated during one read, in bytes: the
// most it held at once, everything it asked for, and what it still holds.
// The tests use it to see which claims of a file libpng believed.
struct PngAllocations {
    std::size_t peak = 0;
    std::size_t total = 0;
    std::size_t current = 0;
};

// ReadPng, with libpng's allocations going through a counting allocator.
Picture ReadPng(std::span<const std::uint8_t> bytes, PngAllocations& allocations);

}  // namespace kadrix
