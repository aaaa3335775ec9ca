#include "output/size_limit.h"

#include <algorithm>

#include "base/translation.h"
#include "formats/jpeg_library.h"
#include "formats/jpeg_sizes.h"
#include "program/shell.h"
#include "program/state.h"

namespace kadrix {

QualityChoice ChooseQuality(const Picture& picture, int maxQuality, bool progressive,
                            std::optional<std::size_t> limitBytes, const std::atomic<bool>* stop) {
    if (!limitBytes) return {maxQuality, 0, {}};
    // Every quality from the top down is tried, but most are settled by sizes
    // that cannot be more than the file's: the steady floor, which settles at
    // once every quality from the lowest it rules out up; the floor; then the
    // count of every byte but the stuffed ones. Only a quality all of them
    // leave possible is encoded, and its file is the answer when it fits.
    const JpegSizes sizes(picture, stop);
    int ruledOut = 1, fits = 101;  // the lowest quality the steady floor rules out lies in [ruledOut, fits]
    while (ruledOut < fits) {
        const int middle = (ruledOut + fits) / 2;
        if (sizes.steadyFloorBytes(middle, progressive) > *limitBytes)
            fits = middle;
        else
            ruledOut = middle + 1;
    }
    for (int quality = maxQuality; quality >= std::min(maxQuality, 1); --quality) {
        if (stop != nullptr && stop->load()) throw EncodeStopped();
        const int inRange = std::clamp(quality, 1, 100);  // as libjpeg brings it into range
        if (inRange >= ruledOut || sizes.floorBytes(inRange, progressive) > *limitBytes ||
            sizes.countedBytes(inRange, progressive, *limitBytes) > *limitBytes)
            continue;
        if (std::vector<std::uint8_t> file = EncodeJpeg(picture, inRange, progressive, stop); file.size() <= *limitBytes)
            return {quality, 0, std::move(file)};
    }
    return {std::nullopt, EncodeJpeg(picture, 1, progressive, stop).size(), {}};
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
    // TRANSLATORS: {1} x {2} is the target size, {3} the limit, {4} the smallest file's size.
    return Filled(Translated("{1} x {2} does not fit in {3} KB: the smallest file is {4} KB (quality 1)."),
                  {std::to_string(width), std::to_string(height), std::to_string(limitKilobytes),
                   std::to_string(smallestKilobytes)});
}

void ReportDoesNotFit(const OutputSettings& output, const TargetSize& target, Dialogs& dialogs,
                      std::size_t smallestBytes) {
    dialogs.messageBox(DoesNotFitText(target.Width, target.Height, output.SizeLimit.kilobytes, smallestBytes),
                       "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
}

void EditSizeLimit(OutputSettings& output, Dialogs& dialogs) {
    if (const std::optional<SizeLimitSetting> chosen = dialogs.runSizeLimitDialog(output.SizeLimit))
        output.SizeLimit = *chosen;
}

}  // namespace kadrix
