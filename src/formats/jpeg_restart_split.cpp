/*
 * Decodes one baseline picture with two decoders at once, using its restart markers.
 * EnterAtRestart picks an MCU row that a marker begins, and FileFrom builds a file in memory that
 * starts there. DecodeAtRestart then decodes the upper rows with the caller's session while
 * DecodeEntered writes the lower rows into the same picture from a second thread. The two write
 * separate rows of the picture and share one failure flag.
 */
#include "formats/jpeg_restart_split.h"

#include <jerror.h>

#include <algorithm>

#include "base/fault_in.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_markers.h"
#include "formats/jpeg_part_thread.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {
namespace {

// Where the coded data's restart markers are; nothing unless there is one
// before every interval but the first, each numbered as libjpeg expects it.
struct Markers {
    std::vector<std::size_t> at;
    std::size_t end = 0;  // where the coded data ends: a marker, or the end of the data
};

std::optional<Markers> FindRestartMarkers(std::span<const std::uint8_t> data, std::size_t codedAt,
                                          std::size_t intervals) {
    Markers markers;
    bool inOrder = true;
    markers.end = ScanCodedData(data, codedAt, [&](std::size_t at, int number) {
        // Marker numbers run 0 to 7 and start over: the tenth marker, with 9 already stored, must
        // be number 1.
        if (std::size_t(number) != markers.at.size() % 8) inOrder = false;
        markers.at.push_back(at);
    });
    if (!inOrder || markers.at.size() + 1 != intervals) return std::nullopt;
    return markers;
}

std::optional<EnteredFile> FileFrom(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo,
                                    const FirstScan& scan, const Markers& markers, JDIMENSION mcuRow) {
    const unsigned interval = cinfo.restart_interval;
    const JDIMENSION mcuWidth = JDIMENSION(cinfo.max_h_samp_factor) * DCTSIZE;
    const JDIMENSION mcuHeight = JDIMENSION(cinfo.max_v_samp_factor) * DCTSIZE;
    const JDIMENSION mcusPerRow = (cinfo.image_width + mcuWidth - 1) / mcuWidth;
    // Only a row whose first MCU starts an interval can be entered. With 63 MCUs a row and an
    // interval of 126, row 3 starts at MCU 189, inside an interval, but row 4 starts at 252, right
    // after the second marker.
    if ((std::size_t(mcuRow) * mcusPerRow) % interval != 0) return std::nullopt;
    const std::size_t wanted = std::size_t(mcuRow) * mcusPerRow / interval;  // markers before the entry
    if (wanted == 0 || wanted > markers.at.size()) return std::nullopt;
    EnteredFile file;
    // For row 4 with MCUs 16 pixels high, the entered file starts at picture row 64 and its
    // decoder writes from row 80.
    file.firstRow = mcuRow * mcuHeight;
    file.splitRow = (mcuRow + 1) * mcuHeight;
    // A copy, so that the height can be changed while the caller's data stays as it is. It takes
    // in the tables and the scan header, which the second decoder needs as well.
    file.header.assign(data.begin(), data.begin() + std::ptrdiff_t(scan.codedAt));
    // The frame header holds the height high byte first: 800 rows less 64 leaves 736, written as
    // 02 E0.
    const JDIMENSION height = cinfo.image_height - file.firstRow;
    file.header[scan.heightAt] = std::uint8_t(height >> 8);
    file.header[scan.heightAt + 1] = std::uint8_t(height);
    // The pieces point into the storage of header and markers. Moving the file keeps that storage,
    // but a copy's pieces would still point into the file it was copied from.
    file.pieces.emplace_back(file.header);
    file.markers.reserve(markers.at.size() - wanted);
    // The marker before the entry is left out: a scan's first interval has none, and the header is
    // followed directly by coded data.
    std::size_t from = markers.at[wanted - 1] + 2;
    for (std::size_t m = wanted; m < markers.at.size(); ++m) {
        file.pieces.push_back(data.subspan(from, markers.at[m] - from));
        // A decoder expects number 0 at the first marker of its scan, so the first one kept
        // becomes 0 whatever it was in the file.
        file.markers.push_back({0xFF, std::uint8_t(0xD0 + (m - wanted) % 8)});
        file.pieces.emplace_back(file.markers.back());
        from = markers.at[m] + 2;
    }
    file.pieces.push_back(data.subspan(from));
    return file;
}

void DecodeEntered(const EnteredFile& entered, Picture& picture, StopBridge& stop) {
    Decompression session;
    OpenJob open{&session.cinfo, {}, &entered.pieces, &stop.manager};
    session.run(OpenStep, open);
    if (open.multipleScans || int(session.cinfo.output_width) != picture.width() ||
        session.cinfo.output_height != JDIMENSION(picture.height()) - entered.firstRow)
        ThrowJpegError(JERR_BAD_STATE);  // cannot be: the header is the file's own
    // The rows above the split that the entered file starts with go to one spare row.
    std::vector<Pixel> spare(std::size_t(picture.width()));
    std::vector<JSAMPROW> rows;
    for (JDIMENSION y = entered.firstRow; y < entered.splitRow; ++y)
        rows.push_back(reinterpret_cast<JSAMPROW>(spare.data()));
    // Entry i takes the entered file's row i: with firstRow 64 and splitRow 80, entries 0 to 15
    // share the spare row and entry 16 is picture row 80.
    for (int y = int(entered.splitRow); y < picture.height(); ++y)
        rows.push_back(reinterpret_cast<JSAMPROW>(picture.row(y)));
    RowsJob job{&session.cinfo, rows.data(), 0, session.cinfo.output_height};
    session.run(StartStep, session.cinfo);
    session.run(ReadRowsStep, job);
    session.run(FinishStep, session.cinfo);
}

}  // namespace

std::optional<EnteredFile> EnterAtRestart(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo) {
    const unsigned interval = cinfo.restart_interval;
    if (interval == 0) return std::nullopt;
    const std::optional<FirstScan> scan = FindFirstScan(data);
    // Without a known place for the height, FileFrom could not write the new one.
    if (!scan || scan->heightAt == 0) return std::nullopt;
    const JDIMENSION mcuWidth = JDIMENSION(cinfo.max_h_samp_factor) * DCTSIZE;
    const JDIMENSION mcuHeight = JDIMENSION(cinfo.max_v_samp_factor) * DCTSIZE;
    const JDIMENSION mcusPerRow = (cinfo.image_width + mcuWidth - 1) / mcuWidth;
    const JDIMENSION mcuRows = (cinfo.image_height + mcuHeight - 1) / mcuHeight;
    // Rounded up, as the last interval may be short: 63 MCUs by 50 rows at an interval of 126 make
    // 25 intervals, so 24 markers must be found.
    const std::size_t intervals = (std::size_t(mcusPerRow) * mcuRows + interval - 1) / interval;
    const std::optional<Markers> markers = FindRestartMarkers(data, scan->codedAt, intervals);
    if (!markers) return std::nullopt;
    // The two decoders' work balanced: about 9 ns a coded byte and 1.3 ns a
    // pixel, as measured here. The lower one decodes an MCU row more than it writes.
    const double pixelsPerRow = double(cinfo.image_width) * mcuHeight;
    const double coded = double(markers->end - scan->codedAt);
    std::optional<JDIMENSION> best;
    double bestCost = 0;
    // Starts at 1 because row 0 has no marker before it. The upper bound leaves the lower decoder
    // at least two MCU rows to write besides the one it decodes for nothing, so a picture of fewer
    // than four MCU rows is not split.
    for (JDIMENSION row = 1; row + 2 < mcuRows; ++row) {
        if ((std::size_t(row) * mcusPerRow) % interval != 0) continue;
        const std::size_t wanted = std::size_t(row) * mcusPerRow / interval;
        if (wanted == 0 || wanted > markers->at.size()) continue;
        const double above = double(markers->at[wanted - 1] - scan->codedAt);
        // The entry row is decoded by both: for row 24 of 50, the upper part counts 25 rows and
        // the lower 26.
        const double upper = 9 * above + 1.3 * pixelsPerRow * (row + 1);
        const double lower = 9 * (coded - above) + 1.3 * pixelsPerRow * (mcuRows - row);
        // The parts run at the same time, so the slower one sets the cost of the split. On a tie
        // the higher row in the picture is kept.
        const double cost = std::max(upper, lower);
        if (!best || cost < bestCost) best = row, bestCost = cost;
    }
    if (!best) return std::nullopt;
    return FileFrom(data, cinfo, *scan, *markers, *best);
}

void DecodeAtRestart(Decompression& session, StopBridge& stop, Picture& picture, const EnteredFile& entered,
                     const FirstLookRequest* look) {
    const std::size_t rowBytes = std::size_t(picture.width()) * sizeof(Pixel);
    const BackgroundFaultIn faultIn(
        FaultInRegion{picture.row(int(entered.splitRow)), rowBytes * (std::size_t(picture.height()) - entered.splitRow)},
        FaultInRegion{});
    // Either part failing stops the other; the first failure is the one reported.
    std::atomic<bool> failed = false;
    stop.alsoStop = &failed;
    StopBridge lowerStop = MakeStopBridge(stop.stop, &failed);
    // Declared after the flag and the bridge it uses: its destructor joins, so the thread has
    // ended before they are destroyed.
    PartThread lower(
        [&] {
            DecodeEntered(entered, picture, lowerStop);
            return true;
        },
        failed);
    std::exception_ptr upperFailure;
    try {
        std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
        RowsJob job{&session.cinfo, rows.data()};
        session.run(StartStep, session.cinfo);
        ReadRowsLooking(session, job, picture, entered.splitRow, FirstLookRows(look, entered.splitRow), look);
        // The rows below the split belong to the other decoder, so this one is given up part way
        // instead of being finished.
        session.run(AbortStep, session.cinfo);
    } catch (...) {
        upperFailure = std::current_exception();
        failed = true;
    }
    // The lower part's failure may be read only once its thread has ended.
    lower.join();
    // The bridge is the caller's and outlives the flag, which is local here.
    stop.alsoStop = nullptr;
    // When the lower part fails, the flag stops the upper one, whose own failure is then just that
    // stop and gives way. A real failure in the upper part is thrown even if both failed, since
    // one decoder would meet it first.
    const std::exception_ptr lowerFailure = lower.failure();
    // What the entered file meets is what one decoder meets further down, or after the scan.
    if (upperFailure && !(lowerFailure && IsReadStopped(upperFailure))) std::rethrow_exception(upperFailure);
    if (lowerFailure) std::rethrow_exception(lowerFailure);
}

}  // namespace kadrix::jpeg
