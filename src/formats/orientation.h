#pragma once

#include <cstdint>
#include <span>

#include "base/picture.h"

namespace kadrix {

// The Orientation tag of an EXIF block's first directory, 1 to 8, read by
// libexif: how the stored pixels are to be turned and mirrored to stand upright.
// 1 (as stored) when the block is empty, broken, or holds no such tag or an
// absurd value.
int ExifOrientation(std::span<const std::uint8_t> exif);

// Turns and mirrors a picture stored with the orientation so that it stands
// upright: 2 mirrors it left to right, 3 turns it half round, 4 mirrors it top
// to bottom, 5 mirrors along the main diagonal, 6 turns it a quarter right, 7
// mirrors along the other diagonal, 8 turns it a quarter left. 1 and any other
// value leave it as it is. Its format note and transparent colour are kept.
void TurnUpright(Picture& picture, int orientation);

}  // namespace kadrix
