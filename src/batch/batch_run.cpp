#include "batch/batch_run.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <set>
#include <ostream>
#include <system_error>
#include <thread>

#include "base/error.h"
#include "base/path_collation.h"
#include "base/paths.h"
#include "base/replace_file.h"
#include "base/row_bands.h"
#include "base/translation.h"
#include "base/usable_cores.h"
#include "document/file_identity.h"
#include "batch/progress.h"
#include "formats/jpeg_library.h"
#include "formats/picture_file.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/extensions.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// Runs step; a failure is reported for path in the window's words and gives false.
template <typename Step>
bool Reported(const std::string& path, Reporter& reporter, const Step& step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        reporter.failed(path, Translated("Out of memory"));
    } catch (const std::exception& e) {
        reporter.failed(path, e.what());
    }
    return false;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Refuses an output folder that is, or lies under, something other than a
// folder: it could never be made, so the command line cannot be carried out.
// Only the nearest part of the path that exists needs looking at.
void CheckOutputFolder(const std::string& folder) {
    const fs::path whole(folder);
    for (fs::path part = whole; !part.empty(); part = part.parent_path()) {
        std::error_code ec;
        const fs::file_status status = fs::status(part, ec);
        if (fs::is_directory(status)) return;
        if (fs::exists(status)) {
            const bool file = fs::is_regular_file(status);
            if (part == whole)
                throw UserError(Filled(file ? Translated("--output \"{1}\" is a file, not a folder")
                                            : Translated("--output \"{1}\" is not a folder"),
                                       {folder}));
            // TRANSLATORS: {2} is the part of the folder's path {1} that is in the way.
            throw UserError(Filled(file ? Translated("--output \"{1}\": \"{2}\" is a file, not a folder")
                                        : Translated("--output \"{1}\": \"{2}\" is not a folder"),
                                   {folder, part.string()}));
        }
        if (part == part.parent_path()) return;
    }
}

// Tells the reporter that a picture is being fitted into the size limit, for as
// long as it lives; nothing without a limit.
class FittingShown {
public:
    FittingShown(Reporter& reporter, std::optional<std::int32_t> limitKilobytes)
        : reporter_(limitKilobytes ? &reporter : nullptr) {
        if (reporter_ != nullptr) reporter_->fittingStarted(*limitKilobytes);
    }
    ~FittingShown() {
        if (reporter_ != nullptr) reporter_->fittingEnded();
    }
    FittingShown(const FittingShown&) = delete;
    FittingShown& operator=(const FittingShown&) = delete;

private:
    Reporter* reporter_;
};

}  // namespace

FileResult MakeFile(const PlannedFile& file, const MakeSettings& settings, const std::atomic<bool>& stop,
                    Reporter& reporter) {
    FileResult result;
    // Sizes whose file is there already are refused before the picture is read.
    // With --overwrite, the file each replaces is the one seen here: one that
    // appears or changes meanwhile is not.
    std::vector<const PlannedOutput*> outputs;
    std::vector<std::optional<FileIdentity>> seen;
    const auto exists = [&](const PlannedOutput& output) {
        reporter.failed(file.input, Filled(Translated("\"{1}\" exists (--overwrite replaces it)"), {output.path}));
        result.failed = true;
    };
    for (const PlannedOutput& output : file.outputs) {
        if (settings.overwrite || !Exists(output.path)) {
            outputs.push_back(&output);
            seen.push_back(settings.overwrite ? IdentityOf(output.path) : std::nullopt);
        } else {
            exists(output);
        }
    }
    if (outputs.empty()) return result;
    if (stop) return {result.written, result.failed, true};

    PictureFile picture;
    bool readStopped = false;
    const bool read = Reported(file.input, reporter, [&] {
        try {
            ReadOptions options;
            options.stop = &stop;
            // The batch's cores go to its pictures, one each: a picture's
            // decode is not split, which would only add to its CPU time.
            options.oneThread = true;
            picture = ReadPictureFile(file.input, FormatOfExtension(LowerExtension(file.input)), options);
        } catch (const ReadStopped&) {
            readStopped = true;
        }
    });
    if (readStopped) return {result.written, result.failed, true};
    if (!read) return {result.written, true, false};
    // Progressive exactly when the file was, as the window's codec writes after opening it.
    const bool progressive = picture.format == ImageFormat::Jpeg && picture.jpegHeader.progressive;
    const std::optional<std::size_t> limitBytes =
        settings.maxKilobytes ? std::optional<std::size_t>(std::size_t(*settings.maxKilobytes) * 1024) : std::nullopt;
    const Picture& source = picture.picture;
    const std::optional<FileIdentity> input = IdentityOf(file.input);
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const PlannedOutput* output = outputs[o];
        if (stop) return {result.written, result.failed, true};
        bool existed = false;
        bool encodeStopped = false;
        const bool done = Reported(file.input, reporter, [&] {
            const OutputSize size = output->size;
            const SourceRect rect = LargestFrame(source.width(), source.height(), size.width, size.height,
                                                 settings.anchor);
            const Picture target = RenderSourceRect(source, rect, size.width, size.height);
            EncodedTarget encoded;
            try {
                // The progress line counts the picture while the limit's search runs.
                const FittingShown fitting(reporter, settings.maxKilobytes);
                encoded = EncodeTarget(target, settings.jpegQuality, progressive, limitBytes, &stop);
            } catch (const EncodeStopped&) {
                encodeStopped = true;
                return;
            }
            if (!encoded.choice.quality)
                throw UserError(
                    DoesNotFitText(size.width, size.height, *settings.maxKilobytes, encoded.choice.smallestBytes));
            // A link to the input made since the plan was checked is refused as the
            // plan refuses one, on the file opened for the write. An output whose
            // old bytes could be kept nowhere while it is written over is refused:
            // there is nobody to ask. The output folders' kept copies were seen to
            // when the run began.
            // Without --overwrite the file is made only where nothing stands at
            // its name as it is made, so that a file (or a link) that appeared
            // since the plan is kept; with it, only the file seen then is replaced.
            if (settings.beforeWrite) settings.beforeWrite(output->path);
            try {
                ReplaceFile(output->path, encoded.bytes,
                            {.note = [&reporter](const std::string& note) { reporter.note(note); },
                             .checkFile =
                                 [&](const OpenFile& open) {
                                     if (input && input->device == open.device && input->inode == open.inode)
                                         throw WrittenOverInput(output->path, file.input);
                                     const std::optional<FileIdentity>& before = seen[o];
                                     if (!before || before->device != open.device || before->inode != open.inode ||
                                         before->changedSeconds != open.changedSeconds ||
                                         before->changedNanoseconds != open.changedNanoseconds)
                                         throw FileExists(output->path);
                                 },
                             .seeToKeptCopies = false,
                             .onlyNew = !settings.overwrite});
            } catch (const FileExists&) {
                existed = true;
            }
        });
        if (existed) {
            exists(*output);
            continue;
        }
        if (encodeStopped) return {result.written, result.failed, true};
        if (done)
            ++result.written;
        else
            result.failed = true;
    }
    return result;
}

BatchCounts RunBatch(const std::vector<PlannedFile>& files, const MakeSettings& settings, int jobs,
                     const std::atomic<bool>& stop, Reporter& reporter) {
    // Copies that saves which did not finish left in the output folders are seen
    // to once, before anything is written, not before each of many files.
    std::set<std::string> folders;
    for (const PlannedFile& file : files)
        for (const PlannedOutput& output : file.outputs) folders.insert(FolderPart(output.path));
    SeeToKeptCopies({folders.begin(), folders.end()},
                    {.note = [&reporter](const std::string& note) { reporter.note(note); }});
    std::atomic<std::size_t> next{0}, done{0}, written{0}, failed{0};
    std::atomic<bool> stopped{false};
    const int workers = int(std::min<std::size_t>(std::size_t(std::max(jobs, 1)), std::max<std::size_t>(files.size(), 1)));
    // The cores shared out: with as many workers as cores, each resamples alone.
    const int cores = UsableCores();
    const int bandsEach = std::max(1, cores / workers);
    const auto work = [&] {
        const BandLimit limit(bandsEach);
        for (;;) {
            if (stop) {
                stopped = true;
                return;
            }
            const std::size_t index = next++;
            if (index >= files.size()) return;
            const FileResult result = MakeFile(files[index], settings, stop, reporter);
            written += result.written;
            if (result.failed) ++failed;
            if (result.stopped) {
                stopped = true;
                return;
            }
            ++done;
            reporter.fileDone();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
    }
    return {done, written, failed, stopped || (stop && done < files.size())};
}

std::string SummaryText(const BatchCounts& counts, std::size_t total) {
    // TRANSLATORS: the end of kadrix-batch's summary, after "12 files, " or "Stopped after 3 of 12 files, ".
    const std::string rest =
        Filled(TranslatedCount("{1} picture written, {2} failed", "{1} pictures written, {2} failed", counts.written),
               {std::to_string(counts.written), std::to_string(counts.failed)});
    if (counts.stopped)
        return Filled(
            TranslatedCount("Stopped after {1} of {2} files, {3}", "Stopped after {1} of {2} files, {3}", total),
            {std::to_string(counts.files), std::to_string(total), rest});
    return Filled(TranslatedCount("{1} file, {2}", "{1} files, {2}", total), {std::to_string(total), rest});
}

int RunBatchCommand(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                    std::ostream& err, bool terminal, const std::atomic<bool>& stop,
                    const std::atomic<int>& stopSignal) {
    const CommandLine command = ParseCommandLine(argc, argv, version, out, err);
    if (!command.options) return command.exitStatus;
    const BatchOptions& options = *command.options;
    std::vector<PlannedFile> plan;
    Inputs inputs;
    try {
        CheckOutputFolder(options.outputFolder);
        const PathCollator collator;
        inputs = ExpandInputs(options.inputs, collator);
        plan = PlanOutputs(LeaveOutEarlierOutputs(inputs.files, options.sizes, options.name, options.outputFolder),
                           options.sizes, options.name, options.outputFolder);
    } catch (const UserError& e) {
        err << "kadrix-batch: " << e.what() << '\n' << Translated("Nothing was written.") << '\n';
        return kExitUsage;
    }
    // Every argument an empty folder: nothing was given to work on.
    if (plan.empty()) {
        for (const std::string& folder : inputs.emptyFolders)
            err << "kadrix-batch: " << Filled(Translated("{1}: no picture files"), {folder}) << '\n';
        err << Translated("Nothing was written.") << '\n';
        return kExitUsage;
    }
    // An empty folder beside other inputs fails the run as a file that fails does.
    for (const std::string& folder : inputs.emptyFolders)
        err << Filled(Translated("{1}: no picture files"), {folder}) << '\n';
    {
        std::error_code ec;
        fs::create_directories(options.outputFolder, ec);
        if (ec || !fs::is_directory(options.outputFolder)) {
            err << "kadrix-batch: " << CannotCreateFile(options.outputFolder, ec ? ec.value() : ENOTDIR).what()
                << '\n';
            return kExitFailed;
        }
    }
    const MakeSettings settings{options.anchor, JpegQualityOf(options.quality), options.maxKilobytes, options.overwrite};
    Reporter reporter(err, terminal, plan.size());
    const BatchCounts counts = RunBatch(plan, settings, options.jobs, stop, reporter);
    reporter.finish();
    err << SummaryText(counts, plan.size()) << '\n';
    if (counts.stopped) return 128 + stopSignal.load();
    return counts.failed == 0 && inputs.emptyFolders.empty() ? kExitSuccess : kExitFailed;
}

}  // namespace kadrix
