#include "output/preview.h"

#include <sstream>

#include "base/rounding.h"
#include "formats/jpeg_codec.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string PreviewCaption(std::int32_t width, std::int32_t height, std::size_t jpegBytes,
                           std::optional<int> limitedQuality) {
    const std::int32_t kilobytes = RoundHalfEven(Extended(jpegBytes) / 1024);
    return "Preview - " + std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(kilobytes) +
           " KB" + (limitedQuality ? ", quality " + std::to_string(*limitedQuality) : std::string()) + ")";
}

void ShowPreview(const PictureState& picture, const ViewState& view, const TargetSize& target,
                 const OutputSettings& output, Dialogs& dialogs) {
    if (picture.SourceBitmap.empty()) return;
    // A codec of its own: fresh, so the preview is always encoded baseline and
    // the program's codec keeps what it holds.
    JpegCodec codec;
    std::stringstream stream;
    Picture cropped = RenderTarget(picture.SourceBitmap, view, target.TargetWidth, target.TargetHeight);
    const std::optional<int> quality = QualityWithinLimit(output, target, dialogs, cropped, false);
    if (!quality) return;
    codec.setQuality(*quality);
    codec.assign(cropped);
    cropped = Picture();
    codec.saveToStream(stream);
    const std::size_t bytes = codec.data().size();
    stream.seekg(0);
    codec.loadFromStream(stream);
    const Picture& previewBitmap = codec.picture();
    dialogs.showPreview(previewBitmap, PreviewCaption(target.TargetWidth, target.TargetHeight, bytes,
                                                      output.SizeLimit.enabled ? quality : std::nullopt));
}

}  // namespace kadrix
