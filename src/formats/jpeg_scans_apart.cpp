#include "formats/jpeg_scans_apart.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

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

// What the readers share: each part's progress through its last scan, and
// the first's word on whether the last part outputs the lower rows.
enum class Next { Waiting, Output, GiveUp };

// A run of the second share's scans, in the file's order, read on a thread
// of its own into the first's arrays; each row of its scans only once the
// part before (its gate) has read that row of its last scan, which is then
// the last that writes it before this part. The last part outputs the rows
// from the split down once the first says so.
struct Part {
    Pieces pieces;
    int lastScan = 0;  // its own count of its scans
    ScanProgress told;
    ScanProgress* gate = nullptr;
    bool outputs = false;
    // Set on its thread; read by the first once its reading has ended.
    jpeg_decompress_struct* cinfo = nullptr;
    long warnings = 0;
    bool outputStarted = false;
};

struct PartJob {
    Part* part;
    const jpeg_decompress_struct* first;
    Picture* picture;
    StopBridge stop;
    Shared<Next>* next;
    JDIMENSION* splitRow;  // decided by the first before it says Output
};

// A part's decompressor and its reading, kept between the turns parts take
// when they read on one thread.
struct PartReading {
    Decompression session;
    ConsumeJob read{&session.cinfo};
};

void OpenPart(PartReading& reading, PartJob& job) {
    Part& part = *job.part;
    OpenJob open{&reading.session.cinfo, {}, &part.pieces, &job.stop.manager, Arrays::BorrowNow, job.first};
    part.cinfo = &reading.session.cinfo;
    reading.session.run(OpenStep, open);
    // Not a stop: the file is left to one reader.
    if (!open.borrowed) throw std::logic_error("the coefficient arrays could not be borrowed");
    reading.session.run(StartStep, reading.session.cinfo);
    reading.read.told = &part.told;
    reading.read.toldScan = part.lastScan;
}

void EndPart(PartReading& reading, Part& part) {
    part.warnings = reading.session.warnings();
    part.told.end(ScanProgress::Reading::Done);
}

// Once the first has decided: the last part outputs the rows from the split down.
bool OutputPart(PartReading& reading, PartJob& job) {
    Part& part = *job.part;
    const Next decided = job.next->await([](Next n) { return n != Next::Waiting; });
    if (!part.outputs) return true;
    if (decided != Next::Output) return false;
    part.outputStarted = true;
    jpeg_decompress_struct& cinfo = reading.session.cinfo;
    const JDIMENSION splitRow = *job.splitRow;
    // The first's own last rows are upsampled with the first of these.
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo), splitRow / RowsPerIMCURow(cinfo) + 1,
                                 cinfo.total_iMCU_rows, cinfo.total_iMCU_rows);
    std::vector<JSAMPROW> rows = RowsFrom(*job.picture, int(splitRow));
    RowsJob pass{&cinfo, rows.data(), splitRow, cinfo.output_height};
    reading.session.run(StartOutputStep, pass);
    reading.session.run(ReadRowsStep, pass);
    reading.session.run(FinishOutputStep, cinfo);
    return true;
}

// A part on a thread of its own: each row once its gate allows. Its
// decompressor stays until the first has read what it needs of it.
bool ReadPart(PartJob& job) {
    PartReading reading;
    try {
        OpenPart(reading, job);
        reading.read.gate = job.part->gate;
        reading.session.run(ConsumeStep, reading.read);
    } catch (...) {
        job.part->told.end(ScanProgress::Reading::Failed);
        throw;
    }
    EndPart(reading, *job.part);
    return OutputPart(reading, job);
}

// The parts on the calling thread, taking turns a libjpeg call at a time: the
// part furthest down the chain that its gate lets read goes next, so that
// each reads as close behind the part before as the rule allows.
void ReadPartsInTurn(std::vector<std::unique_ptr<PartReading>>& readings, std::vector<PartJob>& jobs) {
    for (std::size_t p = 0; p < jobs.size(); ++p) {
        OpenPart(*readings[p], jobs[p]);
        readings[p]->read.oneRow = true;
    }
    for (;;) {
        std::size_t chosen = jobs.size();
        for (std::size_t p = jobs.size(); p-- > 0 && chosen == jobs.size();) {
            const ConsumeJob& read = readings[p]->read;
            ScanProgress* gate = jobs[p].part->gate;
            if (read.ended) continue;
            if (gate != nullptr && read.rowNext && !RowReadable(read.cinfo->input_iMCU_row, gate->seen())) continue;
            chosen = p;
        }
        if (chosen == jobs.size()) return;
        PartReading& reading = *readings[chosen];
        reading.session.run(ConsumeStep, reading.read);
        if (reading.read.ended) EndPart(reading, *jobs[chosen].part);
    }
}

// The second share's scans as parts: each scan of it a part of its own, but
// for scans too small to be worth a thread, which join the part before (the
// first such, the part after).
std::vector<int> PartsOf(const ScanLayout& layout, std::vector<int> dealt) {
    std::size_t share = 0;
    for (std::size_t i = 0; i < layout.scans.size(); ++i)
        if (dealt[i] == 1) share += layout.scans[i].end - layout.scans[i].sosAt;
    constexpr int kMostParts = 4;
    int parts = 0;
    std::size_t inPart = 0;
    for (std::size_t i = 0; i < layout.scans.size(); ++i) {
        if (dealt[i] != 1) continue;
        const std::size_t bytes = layout.scans[i].end - layout.scans[i].sosAt;
        if (parts == 0 || (inPart * 16 >= share && bytes * 16 >= share && parts < kMostParts)) ++parts, inPart = 0;
        inPart += bytes;
        dealt[i] = parts;
    }
    return dealt;
}

// The kinds of coefficients a component has: its DC one, and its AC ones.
struct Kind {
    std::uint8_t bit;
    int from, to;  // coefficients [from, to)
};
constexpr Kind kKinds[] = {{kWritesDc, 0, 1}, {kWritesAc, 1, DCTSIZE2}};

// The reader of the last scan that writes a component's coefficients of a kind: -1 for none.
int LastReaderOf(const ScanLayout& layout, const std::vector<int>& dealt, int c, std::uint8_t kind) {
    int reader = -1;
    for (std::size_t i = 0; i < layout.scans.size(); ++i)
        if (layout.scans[i].writes[std::size_t(c)] & kind) reader = dealt[i];
    return reader;
}

// Whether every coefficient whose last scan reader `which` read is known to
// it, every bit of it; which < 0: of every reader, each of its own.
bool LastScansKnown(const std::vector<jpeg_decompress_struct*>& readers, const ScanLayout& layout,
                    const std::vector<int>& dealt, int which) {
    for (int c = 0; c < readers[0]->num_components; ++c)
        for (const Kind& kind : kKinds) {
            const int last = LastReaderOf(layout, dealt, c, kind.bit);
            if (last < 0 || (which >= 0 && last != which)) continue;
            const jpeg_decompress_struct& reader = *readers[std::size_t(last)];
            if (reader.coef_bits == nullptr) return false;
            for (int k = kind.from; k < kind.to; ++k)
                if (reader.coef_bits[c][k] != 0) return false;
        }
    return true;
}

// The reader that reads each component's first scan: -1 for one with none.
int FirstReaderOf(const ScanLayout& layout, const std::vector<int>& dealt, int c) {
    for (std::size_t i = 0; i < layout.scans.size(); ++i)
        if (layout.scans[i].writes[std::size_t(c)] != 0) return dealt[i];
    return -1;
}

// Once every reader has read its scans: whether every coefficient of the file
// is known; if so the two that output (the first and the last part) are each
// given, for every component, the quantisation table it was first decoded
// with, by the reader that read its first scan, and are told every
// coefficient is known, which keeps libjpeg's block smoothing off as for one reader.
struct MeetJob {
    std::vector<jpeg_decompress_struct*> readers;
    const ScanLayout* layout;
    const std::vector<int>* dealt;
    bool complete = false;
};

void MeetStep(MeetJob* job) {
    const ScanLayout& layout = *job->layout;
    const std::vector<int>& dealt = *job->dealt;
    if (!LastScansKnown(job->readers, layout, dealt, -1)) return;
    const std::size_t last = job->readers.size() - 1;
    const int components = job->readers[0]->num_components;
    for (int c = 0; c < components; ++c) {
        std::uint8_t writes = 0;
        for (const ScanLayout::Scan& scan : layout.scans) writes |= scan.writes[std::size_t(c)];
        if (writes != (kWritesDc | kWritesAc)) return;
        const int firstReader = FirstReaderOf(layout, dealt, c);
        if (firstReader < 0) return;
        const jpeg_decompress_struct& reader = *job->readers[std::size_t(firstReader)];
        if (reader.comp_info[c].quant_table == nullptr) return;
        for (const std::size_t to : {std::size_t(0), last})
            if (to != std::size_t(firstReader)) GiveQuantTable(reader, *job->readers[to], c);
    }
    KnowEveryCoefficient(*job->readers[0]);
    KnowEveryCoefficient(*job->readers[last]);
    job->complete = true;
}

// Whether the first may output rows while the last part still reads its last
// scan: the coefficients its own scans write are known, and it read the first
// scan of every component, so the quantisation tables it latched are the file's.
bool OutputsBehind(const std::vector<jpeg_decompress_struct*>& readers, const ScanLayout& layout,
                   const std::vector<int>& dealt) {
    const jpeg_decompress_struct& first = *readers[0];
    if (!LastScansKnown(readers, layout, dealt, 0)) return false;
    for (int c = 0; c < first.num_components; ++c)
        if (FirstReaderOf(layout, dealt, c) != 0 || first.comp_info[c].quant_table == nullptr) return false;
    return true;
}

// Where the last part takes over once every scan is read, the first having
// output `output` rows: halfway through the rest, on an iMCU row, and below
// every row the first has given back so far (it has read the coefficient
// rows up to the one after its last output row), so that the last part's
// first rows are upsampled with a row still there.
JDIMENSION SplitOfTheRest(const jpeg_decompress_struct& cinfo, JDIMENSION output) {
    const JDIMENSION step = RowsPerIMCURow(cinfo);
    const JDIMENSION half = output + (cinfo.output_height - output) / 2;
    return std::min(cinfo.output_height, std::max((output / step + 2) * step, half / step * step));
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
                      JDIMENSION splitRow, const FirstLookRequest* look, bool lockstep) {
    const std::optional<ScanLayout> layout = ReadScanLayout(data);
    if (!layout) return false;
    const std::optional<std::vector<int>> share = DealScans(*layout);
    if (!share) return false;
    const std::vector<int> dealt = PartsOf(*layout, *share);
    const int partCount = *std::max_element(dealt.begin(), dealt.end());
    const Pieces firstPieces = ScansOf(data, *layout, dealt, 0);
    Decompression session;
    StopBridge firstStop = MakeStopBridge(stop.stop);
    OpenJob open{&session.cinfo, {}, &firstPieces, &firstStop.manager};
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
    session.run(StartStep, cinfo);  // the arrays, which the parts borrow
    ConsumeJob read{&cinfo};
    // The first scan's look reads whole blocks: it is taken before the parts
    // begin to write into them.
    if (lookRows > 0) {
        read.firstScanOnly = true;
        session.run(ConsumeStep, read);
        ShowFirstScan(session, *look, lookRows);
        read.firstScanOnly = false;
    }

    std::vector<std::unique_ptr<Part>> parts;
    for (int p = 1; p <= partCount; ++p) {
        auto part = std::make_unique<Part>();
        part->pieces = ScansOf(data, *layout, dealt, p);
        part->lastScan = int(std::count(dealt.begin(), dealt.end(), p));
        part->gate = parts.empty() ? nullptr : &parts.back()->told;
        part->outputs = p == partCount;
        parts.push_back(std::move(part));
    }
    Part& last = *parts.back();
    std::atomic<bool> failed = false;
    Shared<Next> next(Next::Waiting);
    JDIMENSION lowerFrom = splitRow;
    std::vector<PartJob> jobs;
    for (auto& part : parts)
        jobs.push_back(PartJob{part.get(), &cinfo, &picture, MakeStopBridge(stop.stop, &failed), &next, &lowerFrom});
    std::vector<std::unique_ptr<PartReading>> readings;  // the parts' own, when they take turns here
    std::vector<std::unique_ptr<PartThread>> threads;
    if (lockstep)
        for (std::size_t p = 0; p < jobs.size(); ++p) readings.push_back(std::make_unique<PartReading>());
    else
        for (PartJob& partJob : jobs)
            threads.push_back(std::make_unique<PartThread>([&partJob] { return ReadPart(partJob); }, failed));
    const auto decide = [&](Next n) { next.update([n](Next& value) { value = n; }); };
    const auto joinAll = [&] {
        if (lockstep) return OutputPart(*readings.back(), jobs.back());
        bool lastDone = true;
        for (auto& thread : threads) lastDone = thread->join();
        return lastDone;
    };
    const auto giveUp = [&] {
        failed = true;
        decide(Next::GiveUp);
        if (!lockstep) joinAll();
    };
    std::vector<jpeg_decompress_struct*> readers{&cinfo};
    try {
        session.run(ConsumeStep, read);
        if (lockstep) ReadPartsInTurn(readings, jobs);
        // With its own scans whole, and the first of every component among
        // them, the first outputs the rows the last part's last scan has
        // passed while that scan goes on; its look waits until the file has
        // proved whole.
        const bool behind = !lockstep && session.warnings() == 0 && OutputsBehind(readers, *layout, dealt);
        BehindPass pass{&session, &job, &picture};
        if (behind) {
            KnowEveryCoefficient(cinfo);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo));
            session.run(StartOutputStep, job);
            OutputBehind(pass, last.told);
        }
        bool whole = true;
        for (auto& part : parts) whole = part->told.awaitEnd() == ScanProgress::Reading::Done && whole;
        if (!whole) {
            giveUp();
            if (stop.stop != nullptr && stop.stop->load()) throw ReadStopped();
            return false;
        }
        // A warning means libjpeg worked round damaged data, which one reader
        // might meet otherwise: such a file is left to one reader.
        long warnings = session.warnings();
        for (auto& part : parts) warnings += part->warnings, readers.push_back(part->cinfo);
        if (warnings != 0) {
            giveUp();
            return false;
        }
        MeetJob meet{readers, &*layout, &dealt};
        session.run(MeetStep, meet);
        if (!meet.complete) {
            giveUp();
            return false;
        }
        JDIMENSION upperEnd = splitRow;
        if (behind) {
            // The rest is shared out anew: what is left below what the first has output.
            const JDIMENSION output = cinfo.output_scanline;
            upperEnd = lowerFrom = SplitOfTheRest(cinfo, output);
            // What this one gives back stops above the row the last part's first rows are upsampled with.
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo), 0,
                                         lowerFrom / RowsPerIMCURow(cinfo) - 1, cinfo.total_iMCU_rows);
            decide(Next::Output);
            const JDIMENSION cornerRows = std::min(lookRows, upperEnd);
            if (cornerRows > 0 && cornerRows <= output) ShowCorner(*look, picture, cornerRows, true);
            ReadRowsLooking(session, job, picture, upperEnd, cornerRows > output ? cornerRows : 0, look);
        } else {
            decide(Next::Output);
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo), 0,
                                         splitRow / RowsPerIMCURow(cinfo) - 1, cinfo.total_iMCU_rows);
            session.run(StartOutputStep, job);
            ReadRowsLooking(session, job, picture, upperEnd, lookRows, look);
        }
        if (!joinAll()) {
            // The last part's rows are output here, unless it had begun giving back their coefficients.
            if (last.outputStarted && threads.back()->failure()) std::rethrow_exception(threads.back()->failure());
            job.readTo = height;
            session.run(ReadRowsStep, job);
        }
        session.run(FinishOutputStep, cinfo);
        session.run(FinishStep, cinfo);
    } catch (const ReadStopped&) {
        giveUp();
        throw;
    } catch (...) {
        // A failure of a reader's share is reported as one reader reports the file's.
        giveUp();
        if (last.outputStarted) throw;
        return false;
    }
    return true;
}

}  // namespace kadrix::jpeg
