#pragma once

#include "base/picture.h"

namespace kadrix {

// Quarter turns of a W x H picture into an H x W one (destination is resized here,
// and may be a picture whose memory is reused). Turned left, source pixel (x, y) lands
// at column y, row W - 1 - x; turned right, at column H - 1 - y, row x. The result
// is true colour with no transparent colour. Source and destination must differ.
void RotateLeft(const Picture& source, Picture& destination);
void RotateRight(const Picture& source, Picture& destination);

}  // namespace kadrix
