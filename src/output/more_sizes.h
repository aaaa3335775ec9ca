#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "program/output_size.h"
#include "program/shell.h"

namespace kadrix {

struct OutputSettings;
struct TargetSize;

// The target size as an OutputSize.
OutputSize TargetOutputSize(const TargetSize& target);

// The sizes a save writes beside the target size: the checked ones of exactly
// the target's shape, in their order, the target size itself left out.
std::vector<OutputSize> SizesBesideTarget(const OutputSettings& output, const TargetSize& target);

// The file a size other than the target's goes to, beside the target's file:
// "/a/Photo000.jpg" at 480 x 640 gives "/a/Photo000_480x640.jpg".
std::string SizedPath(const std::string& targetPath, OutputSize size);

// " +2 sizes" (" +1 size") when more sizes than the target's are written; empty
// for none.
std::string MoreSizesSuffix(std::size_t count);

// What the "More sizes" dialog shows for the sizes kept and the target: the Size
// menu's presets of the target's shape and the kept sizes of that shape, in
// order of width, the kept ones checked; and under them, the kept sizes of
// other shapes, which saves leave out while the target has another shape.
MoreSizesRequest MoreSizesShown(const OutputSettings& output, const TargetSize& target);

// The dialog's Add with text typed ("480 x 640", blanks optional): a size of the
// target's shape joins the list checked (or, already in it, is checked); the
// list to show then. Anything else is refused in a box over the dialog, and
// gives nothing: a text that is no size, the target size itself, a size of
// another shape ("480 x 600 has another shape than the frame (240 x 320).").
std::optional<std::vector<SizeChoice>> AddMoreSize(const TargetSize& target, Dialogs& dialogs,
                                                   const std::string& text, std::vector<SizeChoice> shown);

// "More sizes...": the dialog; OK keeps the sizes checked there, and the kept
// sizes of other shapes as they were.
void ChooseMoreSizes(OutputSettings& output, const TargetSize& target, Dialogs& dialogs);

}  // namespace kadrix
