#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace kadrix {

class PathCollator;

// The picture files the arguments name, in their order: a file as given (one
// that is missing or unreadable is kept, and its read says why); a folder
// (links followed) gives the picture files directly inside it, by the window's
// picture extensions, in the window's folder order.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& arguments, const PathCollator& collator);

struct PlannedOutput {
    OutputSize size;
    std::string path;
};

// One input and the file each size goes to.
struct PlannedFile {
    std::string input;
    std::vector<PlannedOutput> outputs;
};

// The output path of every input and size: the folder, "/" unless it ends in
// one, and the pattern's name, {n} counting the inputs from 1. Throws UserError,
// before anything is written, when two outputs would have the same path (two
// inputs of the same stem, the same input twice, a pattern without {w} and {h}
// for several sizes) or an output would be one of the inputs.
std::vector<PlannedFile> PlanOutputs(const std::vector<std::string>& inputs, const std::vector<OutputSize>& sizes,
                                     const NamePattern& name, const std::string& folder);

}  // namespace kadrix
