#include "output/save.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>
#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "base/replace_file.h"
#include "base/rounding.h"
#include "base/translation.h"
#include "output/more_sizes.h"
#include "output/output_encoder.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {
namespace {

// Everything a save reads and changes.
struct SaveParts {
    const PictureState& picture;
    const ViewState& view;
    const TargetSize& target;
    bool progressive;  // the form saves take (AppState::SavesProgressive)
    OutputSettings& output;
    DialogMemory& memory;
    Dialogs& dialogs;
    StatusPanels& status;
};

// One size a save writes: its crop and file once encoded, or why there is none.
struct SizedCrop {
    explicit SizedCrop(OutputSize at) : size(at) {}
    OutputSize size;
    std::vector<std::uint8_t> file;
    std::string failure;     // the text of the default error report
    std::string doesNotFit;  // DoesNotFitText

    bool ready() const { return failure.empty() && doesNotFit.empty(); }
};

// The sizes a save writes: the target's first, then those beside it.
std::vector<OutputSize> SaveSizes(const OutputSettings& output, const TargetSize& target) {
    std::vector<OutputSize> sizes{TargetOutputSize(target)};
    for (const OutputSize& size : SizesBesideTarget(output, target)) sizes.push_back(size);
    return sizes;
}

// The target's file at path, each other size's beside it.
std::vector<std::string> SavePaths(const std::string& path, const std::vector<OutputSize>& sizes) {
    std::vector<std::string> paths{path};
    for (std::size_t i = 1; i < sizes.size(); ++i) paths.push_back(SizedPath(path, sizes[i]));
    return paths;
}

std::vector<OutputSize> SizesOf(const std::vector<SizedCrop>& crops) {
    std::vector<OutputSize> sizes;
    for (const SizedCrop& crop : crops) sizes.push_back(crop.size);
    return sizes;
}

bool AnyReady(const std::vector<SizedCrop>& crops) {
    return std::any_of(crops.begin(), crops.end(), [](const SizedCrop& crop) { return crop.ready(); });
}

// What failed, in one box each kind: the sizes that do not fit the limit, as
// the limit's box says it; the failures, as the default error report.
void ReportFailures(Dialogs& dialogs, const std::vector<SizedCrop>& crops) {
    std::string doNotFit, errors;
    const auto addLine = [](std::string& text, const std::string& line) {
        if (!text.empty()) text += '\n';
        text += line;
    };
    for (const SizedCrop& crop : crops) {
        if (!crop.doesNotFit.empty()) addLine(doNotFit, crop.doesNotFit);
        if (!crop.failure.empty()) addLine(errors, ErrorReportText(crop.failure));
    }
    if (!doNotFit.empty())
        dialogs.messageBox(doNotFit, "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
    if (!errors.empty()) dialogs.messageBox(errors, "Kadrix", BoxIcon::Error, BoxButtons::Ok, BoxOwner::MainWindow);
}

// Makes the crop at every size a save writes and starts their encode at the
// quality in force (under the size limit, for each the highest that fits the
// form saves take); then runs with them once they are encoded. A size
// whose crop cannot be made, or whose encode fails or does not fit, keeps why
// and leaves the others be.
void EncodeCrops(const SaveParts& s, OutputEncoder& encoder,
                 std::function<void(std::vector<SizedCrop>&& crops)> then) {
    std::vector<SizedCrop> crops;
    EncodeJob job{{}, s.output.JpegQuality, s.progressive, SizeLimitBytes(s.output)};
    for (const OutputSize& size : SaveSizes(s.output, s.target)) {
        SizedCrop& crop = crops.emplace_back(size);
        try {
            job.pictures.push_back(RenderTarget(s.picture.SourceBitmap, s.view, size.width, size.height));
        } catch (const std::exception&) {
            crop.failure = FailureText(std::current_exception());
        }
    }
    if (job.pictures.empty()) {
        ReportFailures(s.dialogs, crops);
        return;
    }
    encoder.start(std::move(job), EncodeNoteText(s.output),
                  [s, crops = std::move(crops),
                   then = std::move(then)](std::vector<EncodedPicture>&& pictures) mutable {
                      auto encoded = pictures.begin();
                      for (SizedCrop& crop : crops) {
                          if (!crop.failure.empty()) continue;  // not encoded
                          EncodedPicture& one = *encoded++;
                          if (one.failure)
                              crop.failure = FailureText(one.failure);
                          else if (!one.encoded.choice.quality)
                              crop.doesNotFit = DoesNotFitText(crop.size.width, crop.size.height,
                                                               s.output.SizeLimit.kilobytes,
                                                               one.encoded.choice.smallestBytes);
                          else
                              crop.file = std::move(one.encoded.bytes);
                      }
                      then(std::move(crops));
                  });
}

// The crops made written to their paths, the target's first, each whole or not
// at all; a size whose file cannot be written leaves the others be. The
// counter and the folder move once, when a file was written. Where a file's old bytes
// can be kept nowhere while it is written over, the user is asked first, and
// an answer of no leaves that file alone. With savedNote, the status bar tells
// what was written ("Saved Photo003.jpg (14 KB) +2 sizes"), and whatever
// became of the save, what it found left by earlier ones that did not finish
// (a backup made, a file put back); then a box tells what failed.
void WriteCrops(const SaveParts& s, std::vector<SizedCrop> crops, const std::vector<std::string>& paths,
                bool savedNote) {
    std::vector<std::string> notes;
    const ReplaceOptions options{
        .writeWithoutCopy =
            [&s](const std::string& question) {
                return s.dialogs.messageBox(question, "Kadrix", BoxIcon::Warning, BoxButtons::YesNo,
                                            BoxOwner::MainWindow) == BoxAnswer::Yes;
            },
        .note = [&notes](const std::string& note) { notes.push_back(note); }};
    std::size_t written = 0;
    std::string firstSaved;
    for (std::size_t i = 0; i < crops.size(); ++i) {
        SizedCrop& crop = crops[i];
        if (!crop.ready()) continue;
        try {
            if (!ReplaceFile(paths[i], crop.file, options)) continue;
            if (written++ == 0) firstSaved = SavedNoteText(FileNamePart(paths[i]), crop.file.size());
        } catch (const std::exception&) {
            crop.failure = FailureText(std::current_exception());
        }
    }
    if (written > 0) {
        // The counter stops at the top of its range rather than wrapping to negative names.
        OutputSettings& output = s.output;
        if (output.AutoSaveEnabled && output.FileCounter < std::numeric_limits<std::int32_t>::max())
            ++output.FileCounter;
        s.memory.LastSaveDir = FolderPart(paths.front());
        if (savedNote) notes.insert(notes.begin(), firstSaved + MoreSizesSuffix(written - 1));
    }
    if (!notes.empty()) s.status.showPassingNote(JoinedNotes(notes));
    ReportFailures(s.dialogs, crops);
}

// Whether something, even a broken link, is at path.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool AnyExists(const std::vector<std::string>& paths) { return std::any_of(paths.begin(), paths.end(), Exists); }

// Asks, naming them, whether the files of paths that exist may be replaced;
// true when none exists or the answer is yes.
bool MayReplace(Dialogs& dialogs, const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths)
        if (Exists(path)) names.push_back(FileNamePart(path));
    if (names.empty()) return true;
    return dialogs.messageBox(ReplaceQuestionText(names), "Kadrix", BoxIcon::Warning, BoxButtons::YesNo,
                              BoxOwner::MainWindow) == BoxAnswer::Yes;
}

std::string NumberedName(const OutputSettings& output, const DialogMemory& memory) {
    return memory.LastSaveDir + output.AutoFileName + CounterText(output.FileCounter);
}

// The save dialog, suggesting the numbered name while AutoSave is on; the path
// chosen, which it shows next time, or nothing when cancelled. Where more
// files than the target's are written (the crops ready), it is asked here,
// rather than by the dialog, whether those that exist may be replaced: one
// question naming them all.
std::optional<std::string> AskSaveName(const SaveParts& s, const std::vector<SizedCrop>& crops) {
    DialogMemory& memory = s.memory;
    if (s.output.AutoSaveEnabled) memory.SaveDialogFileName = NumberedName(s.output, memory);
    const bool targetAlone = crops.front().ready() && std::none_of(crops.begin() + 1, crops.end(),
                                                                   [](const SizedCrop& crop) { return crop.ready(); });
    std::optional<std::string> path = s.dialogs.runSaveDialog(
        FileDialogRequest{"JPEG|*jpg", memory.SaveDir, memory.SaveDialogFileName, targetAlone});
    if (!path) return path;
    memory.SaveDialogFileName = *path;
    if (targetAlone) return path;
    const std::vector<std::string> paths = SavePaths(*path, SizesOf(crops));
    std::vector<std::string> written;
    for (std::size_t i = 0; i < crops.size(); ++i)
        if (crops[i].ready()) written.push_back(paths[i]);
    if (!MayReplace(s.dialogs, written)) return std::nullopt;
    return path;
}

}  // namespace

std::string ReplaceQuestionText(const std::vector<std::string>& names) {
    if (names.size() == 1)
        return Filled(Translated("{1} already exists.\nDo you want to replace it?"), {names.front()});
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : "\n") + name;
    // TRANSLATORS: {1} is the files' names, one a line.
    return Filled(Translated("These files already exist:\n{1}\nDo you want to replace them?"), {list});
}

std::string CounterAtEndText() {
    // TRANSLATORS: "Reset files counter" is the Settings dialog's button.
    return Translated("The AutoSave counter is at its end: reset the files counter in Settings.");
}

std::string JoinedNotes(const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : ". ") + note;
    return text;
}

void SeeToUnfinishedSaves(StatusPanels& status) {
    std::vector<std::string> notes;
    SeeToKeptCopies({}, {.note = [&notes](const std::string& note) { notes.push_back(note); }});
    if (!notes.empty()) status.showPassingNote(JoinedNotes(notes));
}

std::string SavedNoteText(const std::string& fileName, std::size_t bytes) {
    // TRANSLATORS: in the status bar; {1} is the file's name, {2} its size in kilobytes.
    return Filled(Translated("Saved {1} ({2} KB)"), {fileName, std::to_string(RoundedKilobytes(bytes))});
}

std::string CounterText(std::int32_t counter) {
    // Zeros before any number below 10 or 100, so a negative one gets two too.
    const std::size_t zeros = counter < 10 ? 2 : (counter < 100 ? 1 : 0);
    return std::string(zeros, '0').append(std::to_string(counter));
}

void SaveAs(const PictureState& picture, const ViewState& view, const TargetSize& target, 
            bool progressive, OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status,
            OutputEncoder& encoder) {
    if (picture.SourceBitmap.empty()) return;
    const SaveParts parts{picture, view, target, progressive, output, memory, dialogs, status};
    // Under the size limit, whether the crops fit is known before a name is asked for.
    if (output.SizeLimit.enabled) {
        EncodeCrops(parts, encoder, [parts](std::vector<SizedCrop>&& crops) {
            if (!AnyReady(crops)) {
                ReportFailures(parts.dialogs, crops);
                return;
            }
            const std::optional<std::string> path = AskSaveName(parts, crops);
            if (!path) return;
            const std::vector<std::string> paths = SavePaths(*path, SizesOf(crops));
            WriteCrops(parts, std::move(crops), paths, false);
        });
        return;
    }
    std::vector<SizedCrop> planned;
    for (const OutputSize& size : SaveSizes(output, target)) planned.emplace_back(size);
    const std::optional<std::string> path = AskSaveName(parts, planned);
    if (!path) return;
    EncodeCrops(parts, encoder, [parts, path = *path](std::vector<SizedCrop>&& crops) {
        const std::vector<std::string> paths = SavePaths(path, SizesOf(crops));
        WriteCrops(parts, std::move(crops), paths, false);
    });
}

void AutoSave(const PictureState& picture, const ViewState& view, const TargetSize& target, 
              bool progressive, OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status,
              OutputEncoder& encoder) {
    if (picture.SourceBitmap.empty()) return;
    const SaveParts parts{picture, view, target, progressive, output, memory, dialogs, status};
    EncodeCrops(parts, encoder, [parts](std::vector<SizedCrop>&& crops) {
        // Said even when an older file of that name was replaced, which AutoSave
        // does without asking.
        const std::vector<std::string> paths =
            SavePaths(NumberedName(parts.output, parts.memory) + ".jpg", SizesOf(crops));
        // At its top the counter no longer moves, so every AutoSave would take the
        // same names: once one of them is there, nothing is written over it.
        if (parts.output.FileCounter == std::numeric_limits<std::int32_t>::max() && AnyExists(paths)) {
            parts.dialogs.messageBox(CounterAtEndText(), "Kadrix", BoxIcon::Information, BoxButtons::Ok,
                                     BoxOwner::MainWindow);
            return;
        }
        WriteCrops(parts, std::move(crops), paths, true);
    });
}

}  // namespace kadrix
