#include "output/preview.h"

#include <sstream>

#include "base/rounding.h"
#include "formats/jpeg_codec.h"
#include "output/render_target.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string PreviewCaption(std::int32_t width, std::int32_t height, std::size_t jpegBytes) {
    const std::int32_t kilobytes = RoundHalfEven(Extended(jpegBytes) / 1024);
    return "Preview - " + std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(kilobytes) +
           " KB)";
}

void ShowPreview(const AppState& s, Shell& shell) {
    if (s.SourceBitmap.empty()) return;
    // A codec of its own: fresh, so the preview is always encoded baseline and
    // the program's codec keeps what it holds.
    JpegCodec codec;
    std::stringstream stream;
    codec.setQuality(s.JpegQuality);
    codec.assign(RenderTarget(s.SourceBitmap, s.view, s.TargetWidth, s.TargetHeight));
    codec.saveToStream(stream);
    const std::size_t bytes = codec.data().size();
    stream.seekg(0);
    codec.loadFromStream(stream);
    const Picture& previewBitmap = codec.picture();
    shell.showPreview(previewBitmap, PreviewCaption(s.TargetWidth, s.TargetHeight, bytes));
}

}  // namespace kadrix
