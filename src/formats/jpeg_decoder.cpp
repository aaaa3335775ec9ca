#include "formats/jpeg_decoder.h"

#include <jerror.h>

#include <optional>
#include <vector>

#include "base/fault_in.h"
#include "base/picture_limit.h"
#include "base/row_bands.h"
#include "base/usable_cores.h"
#include "formats/jpeg_behind_reader.h"
#include "formats/jpeg_codes_behind.h"
#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_huffman.h"
#include "formats/jpeg_huffman_apart.h"
#include "formats/jpeg_restart_split.h"
#include "formats/jpeg_scans.h"
#include "formats/jpeg_scans_apart.h"

namespace kadrix {
namespace {

using namespace jpeg;

struct Plan {
    JpegSplitKind kind;
    JDIMENSION splitRow = 0;
    std::optional<EnteredFile> entered;
};

// Whether this decode may take a second core: the process has one, and the
// thread was not given a single band of the cores (kadrix-batch gives each of
// its jobs its share).
bool SecondCoreAllowed(const JpegDecodeControl& control) {
    return !control.oneThread && UsableCores() >= 2 && (tBandLimit == 0 || tBandLimit >= 2);
}

std::optional<Plan> PlanSplit(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo,
                              bool multipleScans, const JpegDecodeControl& control) {
    if (!SecondCoreAllowed(control)) return std::nullopt;
    const JDIMENSION mcuHeight = JDIMENSION(cinfo.max_v_samp_factor) * DCTSIZE;
    const JDIMENSION mcuRows = (cinfo.output_height + mcuHeight - 1) / mcuHeight;
    // Below a megapixel a second thread costs about what it saves.
    if (control.splitSmall ? mcuRows < 4
                           : std::uint64_t(cinfo.output_width) * cinfo.output_height < 1'000'000 || mcuRows < 8)
        return std::nullopt;
    const JDIMENSION half = mcuRows / 2 * mcuHeight;
    if (multipleScans) {
        if (!UsesHugePageCoefficientArrays(reinterpret_cast<const jpeg_common_struct*>(&cinfo))) return std::nullopt;
        const std::optional<ScanLayout> layout = cinfo.progressive_mode ? ReadScanLayout(data) : std::nullopt;
        return Plan{layout && DealScans(*layout) ? JpegSplitKind::ScansApart : JpegSplitKind::ScansThenRows, half, {}};
    }
    if (std::optional<EnteredFile> entered = EnterAtRestart(data, cinfo)) {
        const JDIMENSION splitRow = entered->splitRow;
        return Plan{JpegSplitKind::AtRestartMarker, splitRow, std::move(entered)};
    }
    // Taking turns is for the rule of the output behind its reader; and the
    // output behind the reader gives the first look sooner, as it follows
    // the reader from the top, while the codes decoded apart are whole sooner.
    // The codes apart hold the coefficients whole (and the second half twice
    // for a moment): beyond this many pixels the output behind the reader,
    // which gives their memory back as it goes, takes less.
    constexpr std::uint64_t kMostPixelsApart = 128'000'000;
    if (!control.lockstep && control.firstLook == nullptr && OurDecoderFits(data, cinfo, control.splitSmall) &&
        std::uint64_t(cinfo.output_width) * cinfo.output_height <= kMostPixelsApart)
        return Plan{JpegSplitKind::CodesApart, 0, {}};
    return Plan{JpegSplitKind::BehindReader, 0, {}};
}

// Adobe's CMYK files store the inks inverted (255 = no ink); others store them plainly.
void CmykToRgb(Picture& picture, bool inverted) {
    const auto scale = [](unsigned a, unsigned b) { return std::uint8_t((a * b + 127) / 255); };
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(picture.data());
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        std::uint8_t* p = bytes + 4 * i;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        picture.data()[i] = MakePixel(scale(c, k), scale(m, k), scale(y, k));
    }
}

// One decoder, its rows in order.
void DecodeAlone(Decompression& session, Picture& picture, const FirstLookRequest* look) {
    // A fresh picture's pages are provided on another core while libjpeg
    // decodes, ahead of the rows.
    const BackgroundFaultIn faultIn(FaultInRegion{picture.data(), picture.pixelCount() * sizeof(Pixel)});
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    RowsJob job{&session.cinfo, rows.data()};
    session.run(StartStep, session.cinfo);
    const JDIMENSION height = session.cinfo.output_height;
    ReadRowsLooking(session, job, picture, height, FirstLookRows(look, height), look);
    session.run(FinishStep, session.cinfo);
}

// A file of one scan, output behind its reader: our Huffman decoder where it
// takes the file and finds no fault, else libjpeg's.
bool DecodeBehind(std::span<const std::uint8_t> data, const jpeg_decompress_struct& cinfo, Picture& picture,
                  const JpegDecodeControl& control, const FirstLookRequest* look) {
    if (OurDecoderFits(data, cinfo, control.splitSmall) &&
        DecodeCodesBehind(data, picture, control.stop, look, control.lockstep))
        return true;
    return DecodeBehindReader(data, picture, control.stop, look, control.lockstep);
}

}  // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data) {
    Decompression session;
    OpenJob open{&session.cinfo, data};
    session.run(OpenStep, open);
    const jpeg_decompress_struct& cinfo = session.cinfo;
    return {int(cinfo.image_width), int(cinfo.image_height), cinfo.jpeg_color_space == JCS_GRAYSCALE,
            open.multipleScans};
}

JpegInks DecodeJpeg(std::span<const std::uint8_t> data, Picture& picture, const JpegDecodeControl& control) {
    Decompression session;
    // Looked at between rows and scans: the stop asked for, and the other part's failure.
    StopBridge stop = MakeStopBridge(control.stop);
    OpenJob open{&session.cinfo, data};
    open.progress = &stop.manager;
    session.run(OpenStep, open);
    const jpeg_decompress_struct& cinfo = session.cinfo;
    if (!WithinPictureLimit(cinfo.output_width, cinfo.output_height)) ThrowJpegError(JERR_IMAGE_TOO_BIG);

    picture.resize(int(cinfo.output_width), int(cinfo.output_height));
    const std::optional<Plan> plan = PlanSplit(data, cinfo, open.multipleScans, control);
    // Inks are no pixels to look at yet.
    const FirstLookRequest* look = FourComponents(cinfo) ? nullptr : control.firstLook;
    if (look != nullptr && look->begun) look->begun();
    const auto kind = [&](JpegSplitKind k) { return plan && plan->kind == k; };
    std::optional<JpegSplitKind> decodedBy;
    if (open.multipleScans) {
        if (kind(JpegSplitKind::ScansApart) &&
            DecodeScansApart(data, picture, stop, plan->splitRow, look, control.lockstep)) {
            decodedBy = JpegSplitKind::ScansApart;
        } else {
            // The scans by one reader, its rows output by two, unless they are not all known.
            if (DecodeScans(data, session, stop, picture, plan ? plan->splitRow : 0, look))
                decodedBy = JpegSplitKind::ScansThenRows;
        }
    } else if (kind(JpegSplitKind::AtRestartMarker)) {
        DecodeAtRestart(session, stop, picture, *plan->entered, look);
        decodedBy = JpegSplitKind::AtRestartMarker;
    } else if (kind(JpegSplitKind::CodesApart) && DecodeHuffmanApart(data, picture, control.stop, control.splitSmall)) {
        decodedBy = JpegSplitKind::CodesApart;
    } else if ((kind(JpegSplitKind::CodesApart) || kind(JpegSplitKind::BehindReader)) &&
               DecodeBehind(data, cinfo, picture, control, look)) {
        decodedBy = JpegSplitKind::BehindReader;
    } else {
        DecodeAlone(session, picture, look);
    }
    if (control.decodedBy != nullptr) *control.decodedBy = decodedBy;

    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    picture.format = {grey, grey ? 8 : 24};
    picture.transparentColor.reset();
    if (!FourComponents(cinfo)) return JpegInks::None;
    if (control.keepInks) return cinfo.saw_Adobe_marker ? JpegInks::Inverted : JpegInks::Plain;
    CmykToRgb(picture, cinfo.saw_Adobe_marker);
    return JpegInks::None;
}

void InksToPixels(Picture& picture, bool inverted) { CmykToRgb(picture, inverted); }

std::optional<JpegSplit> PlanJpegSplit(std::span<const std::uint8_t> data, const JpegDecodeControl& control) {
    Decompression session;
    OpenJob open{&session.cinfo, data};
    session.run(OpenStep, open);
    const std::optional<Plan> plan = PlanSplit(data, session.cinfo, open.multipleScans, control);
    if (!plan) return std::nullopt;
    return JpegSplit{plan->kind, int(plan->splitRow)};
}

}  // namespace kadrix
