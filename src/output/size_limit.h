#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/picture.h"

namespace kadrix {

struct OutputSettings;
struct TargetSize;
class Dialogs;

// The quality to encode with. Without a limit it is maxQuality. With one, it is
// the highest quality from 1 to maxQuality whose file is at most limitBytes:
// a file's size does not always fall with its quality, so every quality above
// the answer is known not to fit, most of them from a count of their file's
// bytes without encoding it. Nothing when even quality 1 is larger, with that
// smallest size. The file the search found fitting is kept, so that it need
// not be encoded again. When stop is set and made true on another thread, the
// search gives up with EncodeStopped before its next count or encoding, or
// within the one running.
struct QualityChoice {
    std::optional<int> quality;
    std::size_t smallestBytes = 0;
    std::vector<std::uint8_t> file;  // at quality, when the search encoded it
};
QualityChoice ChooseQuality(const Picture& picture, int maxQuality, bool progressive,
                            std::optional<std::size_t> limitBytes, const std::atomic<bool>* stop = nullptr);

// A target picture encoded as every save writes it: at the quality ChooseQuality
// picks, brought into libjpeg's 1 to 100 as the codec brings it, baseline or
// progressive. No bytes when nothing fits (quality empty, smallestBytes set).
// The window's saves and the batch command both encode through this; stop as
// for ChooseQuality.
struct EncodedTarget {
    QualityChoice choice;
    std::vector<std::uint8_t> bytes;
};
EncodedTarget EncodeTarget(const Picture& picture, int maxQuality, bool progressive,
                           std::optional<std::size_t> limitBytes, const std::atomic<bool>* stop = nullptr);

// The limit in force, in bytes (1 KB = 1024 bytes), or nothing while it is off.
std::optional<std::size_t> SizeLimitBytes(const OutputSettings& output);

// "240 x 320 does not fit in 5 KB: the smallest file is 7 KB (quality 1)."
std::string DoesNotFitText(std::int32_t width, std::int32_t height, std::int32_t limitKilobytes,
                           std::size_t smallestBytes);

// Says in a box that the target does not fit the limit in force (DoesNotFitText).
void ReportDoesNotFit(const OutputSettings& output, const TargetSize& target, Dialogs& dialogs,
                      std::size_t smallestBytes);


// "Size limit...": the dialog with the limit in force; OK stores what it shows.
void EditSizeLimit(OutputSettings& output, Dialogs& dialogs);

}  // namespace kadrix
