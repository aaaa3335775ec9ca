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
    const std::int32_t kilobytes = RoundedKilobytes(jpegBytes);
    return "Preview - " + std::to_string(width) + "x" + std::to_string(height) + " (" + std::to_string(kilobytes) +
           " KB" + (limitedQuality ? ", quality " + std::to_string(*limitedQuality) : std::string()) + ")";
}

void ShowPreview(const PictureState& picture, const ViewState& view, const TargetSize& target,
                 const OutputSettings& output, bool savesProgressive, Dialogs& dialogs) {
    if (picture.SourceBitmap.empty()) return;
    const bool progressive = output.SizeLimit.enabled && savesProgressive;
    // A codec of its own, so that the program's codec keeps what it holds.
    JpegCodec codec;
    std::stringstream stream;
    // Without the size limit, baseline at the quality in force; with it, as a
    // save encodes it.
    const EncodedTarget encoded =
        EncodeTarget(RenderTarget(picture.SourceBitmap, view, target.Width, target.Height),
                     output.JpegQuality, progressive, SizeLimitBytes(output));
    const std::optional<int> quality = encoded.choice.quality;
    if (!quality) {
        ReportDoesNotFit(output, target, dialogs, encoded.choice.smallestBytes);
        return;
    }
    const std::vector<std::uint8_t>& file = encoded.bytes;
    const std::size_t bytes = file.size();
    stream.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    stream.seekg(0);
    codec.loadFromStream(stream);
    const Picture& previewBitmap = codec.picture();
    dialogs.showPreview(previewBitmap, PreviewCaption(target.Width, target.Height, bytes,
                                                      output.SizeLimit.enabled ? quality : std::nullopt));
}

}  // namespace kadrix
