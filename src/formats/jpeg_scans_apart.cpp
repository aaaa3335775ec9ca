#include "formats/jpeg_scans_apart.h"

#include <algorithm>

#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_markers.h"
#include "formats/jpeg_part_thread.h"
#include "formats/jpeg_rows_behind.h"
#include "formats/jpeg_scan_progress.h"
#include "formats/picture_file.h"

namespace kadrix::jpeg {
namespace {

constexpr std::uint8_t kProgressiveHuffmanFrame = 0xC2;
constexpr std::uint8_t kWritesDc = 1, kWritesAc = 2;

// The file a reader reads: every segment but the other reader's scans.
Pieces ScansOf(std::span<const std::uint8_t> data, const ScanLayout& layout, const std::vector<int>& reader, int which) {
    static const std::uint8_t kEnd[] = {0xFF, JPEG_EOI};
    Pieces pieces{data.first(layout.firstScanAt)};
    for (std::size_t i = 0; i < layout.scans.size(); ++i) {
        const ScanLayout::Scan& scan = layout.scans[i];
        const std::size_t end = reader[i] == which ? scan.end : scan.sosAt;
        if (end > scan.tablesAt) pieces.push_back(data.subspan(scan.tablesAt, end - scan.tablesAt));
    }
    pieces.emplace_back(kEnd);
    return pieces;
}

// What the two readers share: the second's progress through its scans (its
// last one told row by row), and the first's word on whether it outputs.
enum class Next { Waiting, Output, GiveUp };

struct SecondReader {
    const Pieces* pieces;
    const jpeg_decompress_struct* first;
    Picture* picture;
    StopBridge stop;
    ScanProgress* progress;
    Shared<Next>* next;
    int lastScan = 0;
    JDIMENSION splitRow = 0;
    jpeg_decompress_struct* cinfo = nullptr;  // for the first to read once the second's reading ended
    long warnings = 0;
    bool outputStarted = false;
};

// The second reader: reads its scans into the first's arrays, then outputs
// the rows from the split down once the first says so.
bool ReadSecondShare(SecondReader& second) {
    Decompression session;
    OpenJob open{&session.cinfo, {}, second.pieces, &second.stop.manager, Arrays::BorrowNow, second.first};
    second.cinfo = &session.cinfo;
    try {
        session.run(OpenStep, open);
        if (!open.borrowed) throw ReadStopped();
        session.run(StartStep, session.cinfo);
        ConsumeJob read{&session.cinfo, false, second.progress, second.lastScan};
        session.run(ConsumeStep, read);
    } catch (...) {
        second.progress->end(ScanProgress::Reading::Failed);
        throw;
    }
    second.warnings = session.warnings();
    second.progress->end(ScanProgress::Reading::Done);
    if (second.next->await([](Next n) { return n != Next::Waiting; }) != Next::Output) return false;
    second.outputStarted = true;
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&session.cinfo));
    std::vector<JSAMPROW> rows = RowsFrom(*second.picture, int(second.splitRow));
    RowsJob job{&session.cinfo, rows.data(), second.splitRow, session.cinfo.output_height};
    session.run(StartOutputStep, job);
    session.run(ReadRowsStep, job);
    session.run(FinishOutputStep, session.cinfo);
    return true;
}

// Whether reader `which` knows every bit of every coefficient of every component its scans write.
bool ScansKnown(const jpeg_decompress_struct& reader, const ScanLayout& layout, const std::vector<int>& dealt,
                int which) {
    if (reader.coef_bits == nullptr) return false;
    for (std::size_t i = 0; i < layout.scans.size(); ++i) {
        if (dealt[i] != which) continue;
        for (int c = 0; c < reader.num_components; ++c) {
            const std::uint8_t writes = layout.scans[i].writes[std::size_t(c)];
            for (int k = (writes & kWritesDc) ? 0 : 1; k < ((writes & kWritesAc) ? DCTSIZE2 : 1); ++k)
                if (writes != 0 && reader.coef_bits[c][k] != 0) return false;
        }
    }
    return true;
}

// The reader that reads each component's first scan: -1 for one with none.
int FirstReaderOf(const ScanLayout& layout, const std::vector<int>& dealt, int c) {
    for (std::size_t i = 0; i < layout.scans.size(); ++i)
        if (layout.scans[i].writes[std::size_t(c)] != 0) return dealt[i];
    return -1;
}

// Once both have read their scans: whether every coefficient of the file is
// known; if so each component is given the quantisation table it was first
// decoded with by the reader that read its first scan, and both are told
// every coefficient is known, which keeps libjpeg's block smoothing off as
// for one reader.
struct MeetJob {
    std::array<jpeg_decompress_struct*, 2> readers;
    const ScanLayout* layout;
    const std::vector<int>* dealt;
    // The first's scans were found whole before it began its output, and it
    // was told every coefficient is known already: it is not touched.
    bool firstKnown = false;
    bool complete = false;
};

void MeetStep(MeetJob* job) {
    const ScanLayout& layout = *job->layout;
    const std::vector<int>& dealt = *job->dealt;
    for (int which = job->firstKnown ? 1 : 0; which < 2; ++which)
        if (!ScansKnown(*job->readers[std::size_t(which)], layout, dealt, which)) return;
    const int components = job->readers[0]->num_components;
    for (int c = 0; c < components; ++c) {
        std::uint8_t writes = 0;
        for (const ScanLayout::Scan& scan : layout.scans) writes |= scan.writes[std::size_t(c)];
        if (writes != (kWritesDc | kWritesAc)) return;
        const int firstReader = FirstReaderOf(layout, dealt, c);
        if (firstReader < 0 || (job->firstKnown && firstReader != 0)) return;
        const jpeg_decompress_struct& reader = *job->readers[std::size_t(firstReader)];
        if (reader.comp_info[c].quant_table == nullptr) return;
        GiveQuantTable(reader, *job->readers[std::size_t(1 - firstReader)], c);
    }
    for (int which = job->firstKnown ? 1 : 0; which < 2; ++which)
        KnowEveryCoefficient(*job->readers[std::size_t(which)]);
    job->complete = true;
}

// Whether the first may output rows while the second still reads its last
// scan: its own scans are read whole, and it read the first scan of every
// component, so the quantisation tables it latched are the file's.
bool OutputsBehind(const jpeg_decompress_struct& first, const ScanLayout& layout, const std::vector<int>& dealt) {
    if (!ScansKnown(first, layout, dealt, 0)) return false;
    for (int c = 0; c < first.num_components; ++c)
        if (FirstReaderOf(layout, dealt, c) != 0 || first.comp_info[c].quant_table == nullptr) return false;
    return true;
}

// Where the second takes over once every scan is read, the first having
// output `output` rows: halfway through the rest, on an iMCU row.
JDIMENSION SplitOfTheRest(const jpeg_decompress_struct& cinfo, JDIMENSION output) {
    const JDIMENSION step = RowsPerIMCURow(cinfo);
    const JDIMENSION half = output + (cinfo.output_height - output) / 2;
    return std::min(cinfo.output_height, std::max(output, half / step * step));
}

}  // namespace

std::optional<ScanLayout> ReadScanLayout(std::span<const std::uint8_t> data) {
    ScanLayout layout;
    std::array<int, 256> componentOf;
    componentOf.fill(-1);
    int components = 0;
    bool framed = false;
    for (std::size_t at = 2;;) {
        const std::optional<Segment> segment = SegmentAt(data, at);
        if (!segment) return std::nullopt;
        if (segment->marker == kEndOfImage) break;
        const std::span<const std::uint8_t> body = segment->body;
        if (IsFrameMarker(segment->marker)) {
            if (framed || segment->marker != kProgressiveHuffmanFrame || body.size() < 6) return std::nullopt;
            framed = true;
            components = body[5];
            if (components < 1 || components > 4 || body.size() < 6 + 3u * std::size_t(components)) return std::nullopt;
            for (int c = 0; c < components; ++c) {
                int& of = componentOf[body[6 + 3 * std::size_t(c)]];
                if (of >= 0) return std::nullopt;
                of = c;
            }
        }
        if (segment->marker != kStartOfScan) {
            at = segment->end;
            continue;
        }
        if (!framed) return std::nullopt;
        ScanLayout::Scan scan;
        if (layout.scans.empty()) layout.firstScanAt = segment->at;
        scan.tablesAt = layout.scans.empty() ? segment->at : layout.scans.back().end;
        scan.sosAt = segment->at;
        if (body.empty()) return std::nullopt;
        const int count = body[0];
        if (count < 1 || count > 4 || body.size() < 4 + 2u * std::size_t(count)) return std::nullopt;
        const int first = body[1 + 2 * std::size_t(count)], last = body[2 + 2 * std::size_t(count)];
        // What libjpeg accepts of a progressive scan: DC alone, or AC of one component.
        if (first > last || last > 63 || (first == 0 && last != 0) || (first > 0 && count != 1)) return std::nullopt;
        for (int i = 0; i < count; ++i) {
            const int c = componentOf[body[1 + 2 * std::size_t(i)]];
            if (c < 0 || scan.writes[std::size_t(c)] != 0) return std::nullopt;
            scan.writes[std::size_t(c)] = first == 0 ? kWritesDc : kWritesAc;
        }
        scan.end = CodedDataEnd(data, segment->end);
        if (scan.end >= data.size()) return std::nullopt;
        layout.scans.push_back(scan);
        at = scan.end;
    }
    if (layout.scans.size() < 2) return std::nullopt;
    return layout;
}

std::optional<std::vector<int>> DealScans(const ScanLayout& layout) {
    const std::size_t count = layout.scans.size();
    std::vector<std::size_t> group(count);
    for (std::size_t i = 0; i < count; ++i) group[i] = i;
    const auto root = [&](std::size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < i; ++j)
            for (std::size_t c = 0; c < 4; ++c)
                if (layout.scans[i].writes[c] & layout.scans[j].writes[c]) group[root(i)] = root(j);
    std::vector<std::size_t> bytes(count, 0);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t scanBytes = layout.scans[i].end - layout.scans[i].sosAt;
        bytes[root(i)] += scanBytes;
        total += scanBytes;
    }
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i)
        if (root(i) == i) roots.push_back(i);
    if (roots.size() < 2) return std::nullopt;
    std::stable_sort(roots.begin(), roots.end(), [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
    std::vector<int> readerOfRoot(count, -1);
    std::array<std::size_t, 2> load{};
    readerOfRoot[root(0)] = 0;
    load[0] = bytes[root(0)];
    for (const std::size_t r : roots) {
        if (readerOfRoot[r] >= 0) continue;
        const int d = load[1] < load[0] ? 1 : 0;
        readerOfRoot[r] = d;
        load[std::size_t(d)] += bytes[r];
    }
    if (load[1] * 5 < total) return std::nullopt;
    std::vector<int> reader(count);
    for (std::size_t i = 0; i < count; ++i) reader[i] = readerOfRoot[root(i)];
    return reader;
}

bool DecodeScansApart(std::span<const std::uint8_t> data, Picture& picture, const StopBridge& stop,
                      JDIMENSION splitRow, const FirstLookRequest* look) {
    const std::optional<ScanLayout> layout = ReadScanLayout(data);
    if (!layout) return false;
    const std::optional<std::vector<int>> dealt = DealScans(*layout);
    if (!dealt) return false;
    const std::array<Pieces, 2> pieces{ScansOf(data, *layout, *dealt, 0), ScansOf(data, *layout, *dealt, 1)};
    std::atomic<bool> firstFailed = false, secondFailed = false;
    Decompression session;
    StopBridge firstStop = MakeStopBridge(stop.stop);
    OpenJob open{&session.cinfo, {}, &pieces[0], &firstStop.manager};
    session.run(OpenStep, open);
    jpeg_decompress_struct& cinfo = session.cinfo;
    if (!UsesHugePageCoefficientArrays(reinterpret_cast<j_common_ptr>(&cinfo)) || !open.multipleScans ||
        !cinfo.progressive_mode || int(cinfo.output_width) != picture.width() ||
        int(cinfo.output_height) != picture.height())
        return false;
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    RowsJob job{&cinfo, rows.data()};
    const JDIMENSION height = cinfo.output_height;
    const JDIMENSION lookRows = FirstLookRows(look, splitRow);
    session.run(StartStep, cinfo);  // the arrays, which the second borrows
    ConsumeJob read{&cinfo};
    // The first scan's look reads whole blocks: it is taken before the second
    // reader begins to write into them.
    if (lookRows > 0) {
        read.firstScanOnly = true;
        session.run(ConsumeStep, read);
        ShowFirstScan(session, *look, lookRows);
        read.firstScanOnly = false;
    }

    ScanProgress progress;
    Shared<Next> next(Next::Waiting);
    SecondReader second{&pieces[1], &cinfo, &picture, MakeStopBridge(stop.stop, &firstFailed), &progress, &next,
                        int(std::count(dealt->begin(), dealt->end(), 1)), splitRow};
    PartThread secondPart([&] { return ReadSecondShare(second); }, secondFailed);
    const auto decide = [&](Next n) { next.update([n](Next& value) { value = n; }); };
    const auto giveUp = [&] {
        firstFailed = true;
        decide(Next::GiveUp);
        secondPart.join();
    };
    try {
        session.run(ConsumeStep, read);
        // With its own scans whole, and the first of every component among
        // them, the first outputs the rows the second's last scan has passed
        // while that scan goes on; its look waits until the file has proved whole.
        const bool behind = session.warnings() == 0 && OutputsBehind(cinfo, *layout, *dealt);
        BehindPass pass{&session, &job, &picture};
        if (behind) {
            KnowEveryCoefficient(cinfo);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo));
            session.run(StartOutputStep, job);
            OutputBehind(pass, progress);
        }
        if (progress.awaitEnd() != ScanProgress::Reading::Done) {
            giveUp();
            if (IsReadStopped(secondPart.failure())) throw ReadStopped();
            return false;
        }
        // A warning means libjpeg worked round damaged data, which one reader
        // might meet otherwise: such a file is left to one reader.
        if (session.warnings() != 0 || second.warnings != 0) {
            giveUp();
            return false;
        }
        MeetJob meet{{&cinfo, second.cinfo}, &*layout, &*dealt, behind};
        session.run(MeetStep, meet);
        if (!meet.complete) {
            giveUp();
            return false;
        }
        if (behind) {
            // The rest is shared out anew: what is left below what the first has output.
            const JDIMENSION output = cinfo.output_scanline;
            second.splitRow = SplitOfTheRest(cinfo, output);
            decide(Next::Output);
            const JDIMENSION cornerRows = std::min(lookRows, second.splitRow);
            if (cornerRows > 0 && cornerRows <= output) ShowCorner(*look, picture, cornerRows, true);
            ReadRowsLooking(session, job, picture, second.splitRow, cornerRows > output ? cornerRows : 0, look);
        } else {
            decide(Next::Output);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo));
            session.run(StartOutputStep, job);
            ReadRowsLooking(session, job, picture, splitRow, lookRows, look);
        }
        if (!secondPart.join()) {
            // Its rows are output here, unless it had begun giving back their coefficients.
            if (second.outputStarted && secondPart.failure()) std::rethrow_exception(secondPart.failure());
            job.readTo = height;
            session.run(ReadRowsStep, job);
        }
        session.run(FinishOutputStep, cinfo);
        session.run(FinishStep, cinfo);
    } catch (const ReadStopped&) {
        giveUp();
        throw;
    } catch (...) {
        // A failure of its own share is reported as one reader reports the file's.
        giveUp();
        if (second.outputStarted) throw;
        return false;
    }
    return true;
}

}  // namespace kadrix::jpeg
