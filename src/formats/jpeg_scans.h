#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "base/picture.h"
#include "formats/first_look.h"
#include "formats/jpeg_session.h"

namespace kadrix::jpeg {

// A file of several scans read whole by `session` (opened on it, in
// buffered-image mode, its picture's size), then output; its first scan shown
// first when a look is asked for. With splitRow > 0 a second decoder outputs
// the rows from there down from the same coefficients once every scan is in,
// when the scans left every coefficient known; otherwise this one outputs
// them too, so that the pixels are always one decoder's. Whether the second did its part.
bool DecodeScans(std::span<const std::uint8_t> data, Decompression& session, StopBridge& stop, Picture& picture,
                 JDIMENSION splitRow, const FirstLookRequest* look);

}  // namespace kadrix::jpeg
