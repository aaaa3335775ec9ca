#include "output/size_limit.h"

#include <algorithm>

#include "formats/jpeg_library.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

QualityChoice ChooseQuality(const Picture& picture, int maxQuality, bool progressive,
                            std::optional<std::size_t> limitBytes, const std::atomic<bool>* stop) {
    if (!limitBytes) return {maxQuality, 0, {}};
    // Looked at before each encoding, and by EncodeJpeg while it runs.
    const auto encode = [&](int quality) {
        if (stop != nullptr && stop->load()) throw EncodeStopped();
        return EncodeJpeg(picture, quality, progressive, stop);
    };
    if (std::vector<std::uint8_t> file = encode(maxQuality); file.size() <= *limitBytes)
        return {maxQuality, 0, std::move(file)};
    // Quality 1 first: when even it does not fit, two encodings settle it.
    std::vector<std::uint8_t> smallest = encode(1);
    const std::size_t smallestBytes = smallest.size();
    if (smallestBytes > *limitBytes) return {std::nullopt, smallestBytes, {}};
    for (int quality = maxQuality - 1; quality > 1; --quality)
        if (std::vector<std::uint8_t> file = encode(quality); file.size() <= *limitBytes)
            return {quality, smallestBytes, std::move(file)};
    return {1, smallestBytes, std::move(smallest)};
}

EncodedTarget EncodeTarget(const Picture& picture, int maxQuality, bool progressive,
                           std::optional<std::size_t> limitBytes, const std::atomic<bool>* stop) {
    EncodedTarget encoded{ChooseQuality(picture, maxQuality, progressive, limitBytes, stop), {}};
    if (!encoded.choice.quality) return encoded;
    // libjpeg brings a quality into 1 to 100 itself, so the search's file is this one.
    encoded.bytes = encoded.choice.file.empty()
                        ? EncodeJpeg(picture, std::clamp(*encoded.choice.quality, 1, 100), progressive, stop)
                        : std::move(encoded.choice.file);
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

void EditSizeLimit(OutputSettings& output, Dialogs& dialogs) {
    if (const std::optional<SizeLimitSetting> chosen = dialogs.runSizeLimitDialog(output.SizeLimit))
        output.SizeLimit = *chosen;
}

}  // namespace kadrix
