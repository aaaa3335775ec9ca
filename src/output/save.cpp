#include "output/save.h"

#include <limits>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "base/replace_file.h"
#include "base/rounding.h"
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
    JpegCodec& codec;
    OutputSettings& output;
    DialogMemory& memory;
    Dialogs& dialogs;
    StatusPanels& status;
};

// The crop and its file.
struct Crop {
    Picture picture;
    int quality = 0;
    std::vector<std::uint8_t> file;
};

// The crop at the target size, encoded at the quality in force (under the size
// limit, the highest that fits the form the codec writes); nothing when it does
// not fit, which a box has said.
std::optional<Crop> MakeCrop(const SaveParts& s) {
    Crop crop;
    crop.picture = RenderTarget(s.picture.SourceBitmap, s.view, s.target.Width, s.target.Height);
    EncodedTarget encoded =
        EncodeTarget(crop.picture, s.output.JpegQuality, s.codec.progressive(), SizeLimitBytes(s.output));
    if (!encoded.choice.quality) {
        ReportDoesNotFit(s.output, s.target, s.dialogs, encoded.choice.smallestBytes);
        return std::nullopt;
    }
    crop.quality = *encoded.choice.quality;
    crop.file = std::move(encoded.bytes);
    return crop;
}

// The crop's file written to path, the codec holding the crop and its quality as
// after its own save; the counter and the folder move only once the file is
// written. Where the old file's bytes can be kept nowhere while it is written
// over, the user is asked first, and an answer of no writes nothing. The status
// bar tells savedNote (if any) once the file is written, and what the save found
// left by earlier ones that did not finish (a backup made, a file put back)
// whatever became of the save itself.
void SaveCrop(const SaveParts& s, Crop crop, const std::string& path, const std::string& savedNote) {
    s.codec.setQuality(crop.quality);
    s.codec.assign(crop.picture);
    crop.picture = Picture();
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
        written = ReplaceFile(path, crop.file, options);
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

void SaveAs(const PictureState& picture, const ViewState& view, const TargetSize& target, JpegCodec& codec,
            OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status) {
    if (picture.SourceBitmap.empty()) return;
    const SaveParts parts{picture, view, target, codec, output, memory, dialogs, status};
    // Under the size limit, whether the crop fits is known before a name is asked for.
    std::optional<Crop> crop;
    if (output.SizeLimit.enabled && !(crop = MakeCrop(parts))) return;
    if (output.AutoSaveEnabled) memory.SaveDialogFileName = NumberedName(output, memory);
    const std::optional<std::string> path =
        dialogs.runSaveDialog(FileDialogRequest{"JPEG|*jpg", memory.SaveDir, memory.SaveDialogFileName});
    if (!path) return;
    memory.SaveDialogFileName = *path;
    if (!crop && !(crop = MakeCrop(parts))) return;
    SaveCrop(parts, std::move(*crop), *path, "");
}

void AutoSave(const PictureState& picture, const ViewState& view, const TargetSize& target, JpegCodec& codec,
              OutputSettings& output, DialogMemory& memory, Dialogs& dialogs, StatusPanels& status) {
    if (picture.SourceBitmap.empty()) return;
    const SaveParts parts{picture, view, target, codec, output, memory, dialogs, status};
    std::optional<Crop> crop = MakeCrop(parts);
    if (!crop) return;
    const std::string path = NumberedName(output, memory) + ".jpg";
    // Said even when an older file of that name was replaced, which AutoSave
    // does without asking.
    const std::string saved = SavedNoteText(FileNamePart(path), crop->file.size());
    SaveCrop(parts, std::move(*crop), path, saved);
}

}  // namespace kadrix
