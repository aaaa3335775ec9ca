#pragma once

#include <string>
#include <vector>

#include "base/error.h"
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
// for several sizes) or an output would be one of the inputs: the same path
// once links and dots are resolved, or an existing file of the same device and
// inode (a hard link to it).
std::vector<PlannedFile> PlanOutputs(const std::vector<std::string>& inputs, const std::vector<OutputSize>& sizes,
                                     const NamePattern& name, const std::string& folder);

// Whether paths a and b reach one file: the same device and inode, links
// followed. False when either cannot be examined (a file not there yet).
bool SameFile(const std::string& a, const std::string& b);

// ""<output>" would be written over the input "<input>"": the refusal of an
// output that is one of the inputs.
UserError WrittenOverInput(const std::string& output, const std::string& input);

}  // namespace kadrix
