#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/picture.h"
#include "formats/first_look.h"
#include "formats/jpeg_session.h"

namespace kadrix::jpeg {

// Where a progressive (SOF2) file has its scans: the segments before the
// first, then for each scan the segments after the scan before (tables), its
// SOS segment and its coded data, and what it writes: per component, its DC
// coefficients (bit 0) or its AC ones (bit 1). In such a frame libjpeg's DC
// scans write nothing but coefficient 0 of their blocks and its AC scans
// nothing but 1 to 63 of one component's, whatever their data, so scans with
// no bit in common never write the same memory. Nothing for any other frame,
// a scan libjpeg would refuse, component numbers that repeat, or scans that
// do not end in the next segment's marker and the file in EOI.
struct ScanLayout {
    struct Scan {
        std::size_t tablesAt = 0, sosAt = 0, end = 0;
        std::array<std::uint8_t, 4> writes{};
    };
    std::size_t firstScanAt = 0;
    std::vector<Scan> scans;
};
std::optional<ScanLayout> ReadScanLayout(std::span<const std::uint8_t> data);

// The scans dealt out between two readers, 0 or 1 each: scans that write the
// same coefficients stay together, in the file's order, so that each reader
// reads every scan of what it writes; the groups go to the reader with fewer
// coded bytes so far, the first scan's to the first. Nothing when that would
// leave the second little to do.
std::optional<std::vector<int>> DealScans(const ScanLayout& layout);

// A progressive file read by two readers at once, each its share of the
// scans into the same coefficient arrays, then output by both, the upper and
// the lower rows; the first shows the first scan's look before the second
// begins. Where the first may, it outputs rows while the second still reads,
// behind that one's last scan. Used only when both read their scans without
// an error or a warning and the scans left every coefficient known; else
// false, with nothing in the picture to rely on, and the caller decodes the
// file with one reader. lockstep, for tests: the parts take turns on the
// calling thread, each as close behind the part before as the rule allows,
// so that the rule decides what each reads, not the timing.
bool DecodeScansApart(std::span<const std::uint8_t> data, Picture& picture, const StopBridge& stop,
                      JDIMENSION splitRow, const FirstLookRequest* look, bool lockstep = false);

}  // namespace kadrix::jpeg
