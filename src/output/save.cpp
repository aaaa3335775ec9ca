#include "output/save.h"

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/replace_file.h"
#include "base/rounding.h"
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

// Makes the crop at the target size and starts its encode at the quality in
// force (under the size limit, the highest that fits the form saves take);
// then runs with its file once it is encoded, unless it does not fit, which
// a box then says.
void EncodeCrop(const SaveParts& s, OutputEncoder& encoder, std::function<void(std::vector<std::uint8_t>&& file)> then) {
    EncodeJob job{RenderTarget(s.picture.SourceBitmap, s.view, s.target.Width, s.target.Height),
                  s.output.JpegQuality, s.progressive, SizeLimitBytes(s.output)};
    encoder.start(std::move(job), EncodeNoteText(s.output),
                  [s, then = std::move(then)](Picture&&, EncodedTarget&& encoded) {
                      if (!encoded.choice.quality) {
                          ReportDoesNotFit(s.output, s.target, s.dialogs, encoded.choice.smallestBytes);
                          return;
                      }
                      then(std::move(encoded.bytes));
                  });
}

// The crop's file written to path; the counter and the folder move only once
// the file is written. Where the old file's bytes can be kept nowhere while it is written
// over, the user is asked first, and an answer of no writes nothing. The status
// bar tells savedNote (if any) once the file is written, and what the save found
// left by earlier ones that did not finish (a backup made, a file put back)
// whatever became of the save itself.
void SaveCrop(const SaveParts& s, const std::vector<std::uint8_t>& file, const std::string& path, const std::string& savedNote) {
    std::vector<std::string> notes;
    const ReplaceOptions options{
        .writeWithoutCopy =
            [&s](const std::string& question) {
                return s.dialogs.messageBox(question, "Kadrix", BoxIcon::Warning, BoxButtons::YesNo,
                                            BoxOwner::MainWindow) == BoxAnswer::Yes;
            },
        .note = [&notes](const std::string& note) { notes.push_back(note); }};
    const auto tell = [&] {
        if (!notes.empty()) s.status.showPassingNote(JoinedNotes(notes));
    };
    bool written = false;
    try {
        written = ReplaceFile(path, file, options);
    } catch (...) {
        tell();
        throw;
    }
    if (written) {
        // The counter stops at the top of its range rather than wrapping to negative names.
        OutputSettings& output = s.output;
        if (output.AutoSaveEnabled && output.FileCounter < std::numeric_limits<std::int32_t>::max())
            ++output.FileCounter;
        s.memory.LastSaveDir = FolderPart(path);
        if (!savedNote.empty()) notes.insert(notes.begin(), savedNote);
    }
    tell();
}

std::string NumberedName(const OutputSettings& output, const DialogMemory& memory) {
    return memory.LastSaveDir + output.AutoFileName + CounterText(output.FileCounter);
}

// The save dialog, suggesting the numbered name while AutoSave is on; the path
// chosen, which it shows next time, or nothing when cancelled.
std::optional<std::string> AskSaveName(const SaveParts& s) {
    DialogMemory& memory = s.memory;
    if (s.output.AutoSaveEnabled) memory.SaveDialogFileName = NumberedName(s.output, memory);
    std::optional<std::string> path =
        s.dialogs.runSaveDialog(FileDialogRequest{"JPEG|*jpg", memory.SaveDir, memory.SaveDialogFileName});
    if (path) memory.SaveDialogFileName = *path;
    return path;
}

}  // namespace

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
    return "Saved " + fileName + " (" + std::to_string(RoundedKilobytes(bytes)) + " KB)";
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
    // Under the size limit, whether the crop fits is known before a name is asked for.
    if (output.SizeLimit.enabled) {
        EncodeCrop(parts, encoder, [parts](std::vector<std::uint8_t>&& file) {
            if (const std::optional<std::string> path = AskSaveName(parts)) SaveCrop(parts, file, *path, "");
        });
        return;
    }
    const std::optional<std::string> path = AskSaveName(parts);
    if (!path) return;
    EncodeCrop(parts, encoder, [parts, path = *path](std::vector<std::uint8_t>&& file) { SaveCrop(parts, file, path, ""); });
}

void AutoSave(const PictureState& picture, const ViewState& view, const TargetSize& target,
              bool progressive, OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status,
              OutputEncoder& encoder) {
    if (picture.SourceBitmap.empty()) return;
    const SaveParts parts{picture, view, target, progressive, output, memory, dialogs, status};
    EncodeCrop(parts, encoder, [parts](std::vector<std::uint8_t>&& file) {
        const std::string path = NumberedName(parts.output, parts.memory) + ".jpg";
        // Said even when an older file of that name was replaced, which AutoSave
        // does without asking.
        const std::string saved = SavedNoteText(FileNamePart(path), file.size());
        SaveCrop(parts, file, path, saved);
    });
}

}  // namespace kadrix
