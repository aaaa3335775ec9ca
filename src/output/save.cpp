#include "output/save.h"

#include <limits>

#include "base/paths.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {
namespace {

// The crop, encoded by the program's codec at the quality in force (under the
// size limit, the highest that fits), written to path; the counter and the
// folder move only once the file is written.
void SaveCrop(AppState& s, Shell& shell, const std::string& path) {
    {
        const Picture picture = RenderTarget(s.SourceBitmap, s.view, s.TargetWidth, s.TargetHeight);
        JpegCodec& codec = s.JpegImage;
        const std::optional<int> quality = QualityWithinLimit(s, shell, picture, codec.progressive());
        if (!quality) return;
        codec.setQuality(*quality);
        codec.assign(picture);
        codec.saveToFile(path);
    }
    // The counter stops at the top of its range rather than wrapping to negative names.
    if (s.AutoSaveEnabled && s.FileCounter < std::numeric_limits<std::int32_t>::max()) ++s.FileCounter;
    s.LastSaveDir = FolderPart(path);
}

std::string NumberedName(const AppState& s) { return s.LastSaveDir + s.AutoFileName + CounterText(s.FileCounter); }

}  // namespace

std::string CounterText(std::int32_t counter) {
    // Zeros before any number below 10 or 100, so a negative one gets two too.
    const std::size_t zeros = counter < 10 ? 2 : (counter < 100 ? 1 : 0);
    return std::string(zeros, '0').append(std::to_string(counter));
}

void SaveAs(AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) return;
    if (s.AutoSaveEnabled) s.SaveDialogFileName = NumberedName(s);
    const std::optional<std::string> path =
        shell.runSaveDialog(FileDialogRequest{"JPEG|*jpg", s.SaveDir, s.SaveDialogFileName});
    if (!path) return;
    s.SaveDialogFileName = *path;
    SaveCrop(s, shell, *path);
}

void AutoSave(AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) return;
    SaveCrop(s, shell, NumberedName(s) + ".jpg");
}

}  // namespace kadrix
