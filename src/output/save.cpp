#include "output/save.h"

#include "app/app.h"
#include "base/paths.h"
#include "output/render_target.h"

namespace kadrix {
namespace {

// The crop, encoded by the program's codec at the quality in force, written to
// path; the counter and the folder move only once the file is written.
void SaveCrop(App& app, const std::string& path) {
    AppState& s = app.state();
    {
        const Picture picture = RenderTarget(s.SourceBitmap, s.view, s.TargetWidth, s.TargetHeight);
        JpegCodec& codec = app.JpegImage();
        codec.setQuality(s.JpegQuality);
        codec.assign(picture);
        codec.saveToFile(path);
    }
    if (s.AutoSaveEnabled) ++s.FileCounter;
    s.LastSaveDir = FolderPart(path);
}

std::string NumberedName(const AppState& s) { return s.LastSaveDir + s.AutoFileName + CounterText(s.FileCounter); }

}  // namespace

std::string CounterText(std::int32_t counter) {
    if (counter < 10) return "00" + std::to_string(counter);
    if (counter < 100) return "0" + std::to_string(counter);
    return std::to_string(counter);
}

void SaveAs(App& app) {
    AppState& s = app.state();
    if (s.SourceBitmap.empty()) return;
    if (s.AutoSaveEnabled) s.SaveDialogFileName = NumberedName(s);
    const std::optional<std::string> path =
        app.shell().runSaveDialog(FileDialogRequest{"JPEG|*jpg", s.SaveDir, s.SaveDialogFileName});
    if (!path) return;
    s.SaveDialogFileName = *path;
    SaveCrop(app, *path);
}

void AutoSave(App& app) {
    AppState& s = app.state();
    if (s.SourceBitmap.empty()) return;
    SaveCrop(app, NumberedName(s) + ".jpg");
}

}  // namespace kadrix
