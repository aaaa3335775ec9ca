#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kadrix {

struct OutputSettings;
struct PictureState;
struct TargetSize;
struct ViewState;
class Dialogs;
class OutputEncoder;

// "Preview - 240x320 (12 KB)": the kilobytes rounded half to even; with the size
// limit on, the quality it chose too: "Preview - 240x320 (19 KB, quality 63)".
std::string PreviewCaption(std::int32_t width, std::int32_t height, std::size_t jpegBytes,
                           std::optional<int> limitedQuality = std::nullopt);

// "Preview...": the crop at the target size after a JPEG round trip, shown in the
// preview window. Without the size limit it is encoded baseline at the quality
// in force; with it, it is the file a save would write: the quality the limit
// allows and, when the program's codec saves progressive files (savesProgressive),
// progressive. The caption ends in " +2 sizes" when a save writes more sizes
// than the target's (MoreSizesSuffix). Writes nothing, changes nothing. The crop is encoded by the
// encoder; the window shows once the encode is done, and not when it is cancelled.
void ShowPreview(const PictureState& picture, const ViewState& view, const TargetSize& target,
                 const OutputSettings& output, bool savesProgressive, Dialogs& dialogs, OutputEncoder& encoder);

}  // namespace kadrix
