#include "output/size_limit.h"

#include <algorithm>

#include "formats/jpeg_library.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

QualityChoice ChooseQuality(const Picture& picture, int maxQuality, bool progressive,
                            std::optional<std::size_t> limitBytes) {
    if (!limitBytes) return {maxQuality, 0};
    const auto size = [&](int quality) { return EncodeJpeg(picture, quality, progressive).size(); };
    if (size(maxQuality) <= *limitBytes) return {maxQuality, 0};
    // Quality 1 first: when even it does not fit, two encodings settle it.
    const std::size_t smallest = size(1);
    if (smallest > *limitBytes) return {std::nullopt, smallest};
    for (int quality = maxQuality - 1; quality > 1; --quality)
        if (size(quality) <= *limitBytes) return {quality, smallest};
    return {1, smallest};
}

EncodedTarget EncodeTarget(const Picture& picture, int maxQuality, bool progressive,
                           std::optional<std::size_t> limitBytes) {
    EncodedTarget encoded{ChooseQuality(picture, maxQuality, progressive, limitBytes), {}};
    if (encoded.choice.quality)
        encoded.bytes = EncodeJpeg(picture, std::clamp(*encoded.choice.quality, 1, 100), progressive);
    return encoded;
}

std::optional<std::size_t> SizeLimitBytes(const OutputSettings& output) {
    if (!output.SizeLimit.enabled) return std::nullopt;
    return std::size_t(output.SizeLimit.kilobytes) * 1024;
}

std::string DoesNotFitText(std::int32_t width, std::int32_t height, std::int32_t limitKilobytes,
                           std::size_t smallestBytes) {
    // Rounded up: a file of 5.2 KB does not fit in 5 KB, and is not called 5 KB.
    const std::size_t smallestKilobytes = (smallestBytes + 1023) / 1024;
    return std::to_string(width) + " x " + std::to_string(height) + " does not fit in " +
           std::to_string(limitKilobytes) + " KB: the smallest file is " + std::to_string(smallestKilobytes) +
           " KB (quality 1).";
}

void ReportDoesNotFit(const OutputSettings& output, const TargetSize& target, Dialogs& dialogs,
                      std::size_t smallestBytes) {
    dialogs.messageBox(DoesNotFitText(target.TargetWidth, target.TargetHeight, output.SizeLimit.kilobytes, smallestBytes),
                       "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
}

std::optional<int> QualityWithinLimit(const OutputSettings& output, const TargetSize& target, Dialogs& dialogs,
                                      const Picture& picture, bool progressive) {
    const QualityChoice choice = ChooseQuality(picture, output.JpegQuality, progressive, SizeLimitBytes(output));
    if (!choice.quality) ReportDoesNotFit(output, target, dialogs, choice.smallestBytes);
    return choice.quality;
}

void EditSizeLimit(OutputSettings& output, Dialogs& dialogs) {
    if (const std::optional<SizeLimitSetting> chosen = dialogs.runSizeLimitDialog(output.SizeLimit))
        output.SizeLimit = *chosen;
}

}  // namespace kadrix
