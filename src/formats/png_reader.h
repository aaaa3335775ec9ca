#pragma once

#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/picture_metadata.h"

namespace kadrix {

// A PNG file of any colour type and depth, interlaced or not: palette, grey or
// colour samples, 16-bit samples cut to their high 8 bits, alpha not applied.
// A tRNS chunk naming one grey level or colour, or a palette with exactly one
// fully transparent entry and all others opaque, gives the transparent colour.
// No gamma or colour-space conversion. Any failure is an ImageFormatError.
Picture ReadPng(std::span<const std::uint8_t> bytes);

// The same, handing over the file's iCCP profile and eXIf block.
Picture ReadPng(std::span<const std::uint8_t> bytes, PictureMetadata& metadata);

}  // namespace kadrix
