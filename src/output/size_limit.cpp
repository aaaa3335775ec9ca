#include "output/size_limit.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

#include "base/row_bands.h"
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
    // Then from the top down, as many qualities at a time as there are cores;
    // the highest of a batch that fits is the answer.
    const int lanes = BandCount(maxQuality, std::size_t(-1));
    std::vector<std::size_t> sizes(static_cast<std::size_t>(lanes));
    std::exception_ptr failure;
    std::mutex failureMutex;
    for (int top = maxQuality - 1; top > 1; top -= lanes) {
        const int count = std::min(lanes, top - 1);  // down to quality 2 at the lowest
        ForEachBand(count, count, [&](int, std::int32_t begin, std::int32_t end) {
            for (std::int32_t i = begin; i < end; ++i) {
                try {
                    sizes[std::size_t(i)] = size(top - i);
                } catch (...) {
                    const std::lock_guard lock(failureMutex);
                    failure = std::current_exception();
                }
            }
        });
        if (failure) std::rethrow_exception(failure);
        for (int i = 0; i < count; ++i)
            if (sizes[std::size_t(i)] <= *limitBytes) return {top - i, smallest};
    }
    return {1, smallest};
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

std::optional<int> QualityWithinLimit(const OutputSettings& output, const TargetSize& target, Dialogs& dialogs,
                                      const Picture& picture, bool progressive) {
    const QualityChoice choice = ChooseQuality(picture, output.JpegQuality, progressive, SizeLimitBytes(output));
    if (!choice.quality)
        dialogs.messageBox(
            DoesNotFitText(target.TargetWidth, target.TargetHeight, output.SizeLimit.kilobytes, choice.smallestBytes),
            "Kadrix", BoxIcon::Information, BoxButtons::Ok, BoxOwner::MainWindow);
    return choice.quality;
}

void EditSizeLimit(OutputSettings& output, Dialogs& dialogs) {
    if (const std::optional<SizeLimitSetting> chosen = dialogs.runSizeLimitDialog(output.SizeLimit))
        output.SizeLimit = *chosen;
}

}  // namespace kadrix
