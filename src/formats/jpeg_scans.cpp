#include "formats/jpeg_scans.h"

#include <optional>

#include "formats/jpeg_coefficient_memory.h"
#include "formats/jpeg_decode_steps.h"
#include "formats/jpeg_first_look.h"
#include "formats/jpeg_part_thread.h"
#include "formats/jpeg_scan_progress.h"

namespace kadrix::jpeg {
namespace {

struct ShareJob {
    const jpeg_decompress_struct* reader;
    jpeg_decompress_struct* output;
    bool lent = false;
};

// Gives the second decoder what the reader learnt from the scans: the
// coefficients, the quantisation table each component was decoded with, and
// that every coefficient is known. A file whose coefficients are not all
// known (cut short, damaged) is smoothed by what libjpeg knows of where its
// scans went wrong; such a file is left to the reader.
void ShareScansStep(ShareJob* job) {
    const jpeg_decompress_struct* reader = job->reader;
    jpeg_decompress_struct* output = job->output;
    if (!EveryCoefficientKnown(*reader)) return;
    job->lent = LendCoefficientArrays(reinterpret_cast<const jpeg_common_struct*>(reader),
                                      reinterpret_cast<j_common_ptr>(output));
    if (!job->lent) return;
    for (int c = 0; c < output->num_components; ++c) {
        if (reader->comp_info[c].quant_table == nullptr)
            output->comp_info[c].quant_table = nullptr;
        else
            GiveQuantTable(*reader, *output, c);
    }
    KnowEveryCoefficient(*output);
}

// What the reader tells the second decoder: whether every scan is read.
enum class Handover { Reading, Read, GaveUp };

struct LowerJob {
    std::span<const std::uint8_t> data;
    JDIMENSION splitRow;
    Picture* picture;
    StopBridge stop;
    const jpeg_decompress_struct* reader;
    Shared<Handover>* handover;
    bool outputStarted = false;  // read by the reader after the join
};

// The second decoder, opened to output, outputs the rows from the split down
// once the reader has read every scan. False when the reader gave up or the arrays could not be shared, and
// the rows are left to it.
bool OutputLowerRows(LowerJob& lower) {
    Pieces pieces;
    Decompression session;
    if (!OpenToOutput(session, lower.data, pieces, &lower.stop.manager, false)) return false;
    if (lower.handover->await([](Handover h) { return h != Handover::Reading; }) != Handover::Read) return false;
    ShareJob share{lower.reader, &session.cinfo};
    session.run(ShareScansStep, share);
    if (!share.lent) return false;
    lower.outputStarted = true;
    // The reader's own last rows are upsampled with the first of these.
    const JDIMENSION iMCURows = session.cinfo.total_iMCU_rows;
    ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&session.cinfo),
                                 lower.splitRow / RowsPerIMCURow(session.cinfo) + 1, iMCURows, iMCURows);
    std::vector<JSAMPROW> rows = RowsFrom(*lower.picture, int(lower.splitRow));
    RowsJob job{&session.cinfo, rows.data(), lower.splitRow, session.cinfo.output_height};
    session.run(StartOutputStep, job);
    session.run(ReadRowsStep, job);
    session.run(FinishOutputStep, session.cinfo);
    return true;
}

}  // namespace

bool DecodeScans(std::span<const std::uint8_t> data, Decompression& session, StopBridge& stop, Picture& picture,
                 JDIMENSION splitRow, const FirstLookRequest* look) {
    jpeg_decompress_struct& cinfo = session.cinfo;
    const JDIMENSION height = cinfo.output_height;
    const JDIMENSION upperEnd = splitRow > 0 ? splitRow : height;
    const JDIMENSION lookRows = FirstLookRows(look, upperEnd);
    // The picture's pages come as the last output pass writes them, while it
    // gives back the arrays' pages it has read: the two are not held whole at once.
    Shared<Handover> handover(Handover::Reading);
    const auto handOver = [&](Handover to) {
        handover.update([to](Handover& h) {
            if (h == Handover::Reading) h = to;
        });
    };
    // The second decoder stops when this one fails; this one goes on when it fails.
    std::atomic<bool> failed = false, lowerFailed = false;
    std::optional<LowerJob> lowerJob;
    std::optional<PartThread> lowerPart;
    if (splitRow > 0) {
        lowerJob.emplace(LowerJob{data, splitRow, &picture, MakeStopBridge(stop.stop, &failed), &cinfo, &handover});
        lowerPart.emplace([&] { return OutputLowerRows(*lowerJob); }, lowerFailed);
    }
    std::vector<JSAMPROW> rows = RowsFrom(picture, 0);
    RowsJob job{&cinfo, rows.data()};
    bool split = false;
    try {
        session.run(StartStep, cinfo);
        ConsumeJob read{&cinfo};
        if (lookRows > 0) {
            read.firstScanOnly = true;
            session.run(ConsumeStep, read);
            if (!jpeg_input_complete(&cinfo)) ShowFirstScan(session, *look, lookRows);
            read.firstScanOnly = false;
        }
        session.run(ConsumeStep, read);
        handOver(Handover::Read);
        // The second decoder's first rows are upsampled with the row above them.
        if (splitRow > 0)
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo), 0,
                                         splitRow / RowsPerIMCURow(cinfo) - 1, cinfo.total_iMCU_rows);
        else
            ReleaseCoefficientRowsAsRead(reinterpret_cast<j_common_ptr>(&cinfo));
        session.run(StartOutputStep, job);
        ReadRowsLooking(session, job, picture, upperEnd, lookRows, look);
        split = lowerPart && lowerPart->join();
        if (lowerPart && !split && upperEnd < height) {
            // The second decoder gave up before its output, or failed: its rows
            // are output here, unless it had begun giving back their coefficients.
            if (lowerJob->outputStarted && lowerPart->failure()) std::rethrow_exception(lowerPart->failure());
            job.readTo = height;
            session.run(ReadRowsStep, job);
        }
    } catch (...) {
        failed = true;
        handOver(Handover::GaveUp);
        if (lowerPart) lowerPart->join();  // before the arrays it may be reading go
        throw;
    }
    session.run(FinishOutputStep, cinfo);
    session.run(FinishStep, cinfo);
    return split;
}

}  // namespace kadrix::jpeg
