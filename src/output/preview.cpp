/*
 * Renders the crop, has the encoder make a JPEG of it, then decodes that JPEG so that the picture
 * shown carries the losses of compression. The continuation keeps its own copies of target, output
 * and the caption's suffix, but holds dialogs by reference, so dialogs must outlive the encode.
 */
#include "output/preview.h"

#include <exception>

#include "base/rounding.h"
#include "base/translation.h"
#include "formats/jpeg_library.h"
#include "output/more_sizes.h"
#include "output/output_encoder.h"
#include "output/render_target.h"
#include "output/size_limit.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

std::string PreviewCaption(std::int32_t width, std::int32_t height, std::size_t jpegBytes,
                           std::optional<int> limitedQuality) {
    const std::int32_t kilobytes = RoundedKilobytes(jpegBytes);
    // TRANSLATORS: the preview window's title and the line below its picture, which
    // shows what follows " - ". {1}x{2} is the size, {3} the file's kilobytes.
    if (!limitedQuality)
        return Filled(Translated("Preview - {1}x{2} ({3} KB)"),
                      {std::to_string(width), std::to_string(height), std::to_string(kilobytes)});
    // TRANSLATORS: the same with the highest quality that fits the size limit, {4}.
    return Filled(Translated("Preview - {1}x{2} ({3} KB, quality {4})"),
                  {std::to_string(width), std::to_string(height), std::to_string(kilobytes),
                   std::to_string(*limitedQuality)});
}

void ShowPreview(const PictureState& picture, const ViewState& view, const TargetSize& target,
                 const OutputSettings& output, bool savesProgressive, Dialogs& dialogs, OutputEncoder& encoder) {
    // Returns before start is reached, so an encode already running is not cancelled either.
    if (picture.SourceBitmap.empty()) return;
    const bool progressive = output.SizeLimit.enabled && savesProgressive;
    // Without the size limit, baseline at the quality in force; with it, as a
    // save encodes it.
    EncodeJob job{{RenderTarget(picture.SourceBitmap, view, target.Width, target.Height)},
                  output.JpegQuality, progressive, SizeLimitBytes(output)};
    // Counts the sizes beside the target only; they are named in the caption but not encoded here.
    const std::string more = MoreSizesSuffix(SizesBesideTarget(output, target).size());
    encoder.start(std::move(job), EncodeNoteText(output),
                  [target, output, more, &dialogs = dialogs](std::vector<EncodedPicture>&& pictures) {
                      // The job held one picture, so front() is the whole result. Its failure is
                      // rethrown to the RunHandler call in OutputEncoder::finished, which runs
                      // this lambda.
                      if (pictures.front().failure) std::rethrow_exception(pictures.front().failure);
                      const EncodedTarget& encoded = pictures.front().encoded;
                      const std::optional<int> quality = encoded.choice.quality;
                      // No chosen quality means there is no file to show: the user is told so,
                      // with the smallest size reached, and no window opens.
                      if (!quality) {
                          ReportDoesNotFit(output, target, dialogs, encoded.choice.smallestBytes);
                          return;
                      }
                      const std::vector<std::uint8_t>& file = encoded.bytes;
                      Picture decoded;
                      DecodeJpeg(file, decoded);
                      // quality is set by now even without the size limit, so the caption's
                      // quality has to be withheld explicitly in that case.
                      dialogs.showPreview(decoded,
                                          PreviewCaption(target.Width, target.Height, file.size(),
                                                         output.SizeLimit.enabled ? quality : std::nullopt) +
                                              more);
                  });
}

}  // namespace kadrix
