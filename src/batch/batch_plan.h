#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "batch/batch_options.h"

namespace kadrix {

class PathCollator;

// An input file and how it was found.
struct InputFile {
    std::string path;
    bool inFolder = false;  // found in a folder given, not named itself
    friend bool operator==(const InputFile&, const InputFile&) = default;
};

struct Inputs {
    std::vector<InputFile> files;
    std::vector<std::string> emptyFolders;  // folders given, as given, with no picture file in them
};

// The picture files the arguments name, in their order: a file as given (one
// that is missing or unreadable is kept, and its read says why); a folder
// (links followed) gives the picture files directly inside it, by the window's
// picture extensions, in the window's folder order.
Inputs ExpandInputs(const std::vector<std::string>& arguments, const PathCollator& collator);

// The inputs' paths without the files found in a folder that this run writes
// for another of its inputs: what an earlier run with the same sizes and name
// pattern wrote into the folder. Such a file would otherwise be read as a new
// picture while its own input writes over it. {n} counts the inputs that stay;
// a file is left out only for an input that stays, so two files that would
// each write the other are both kept (and PlanOutputs refuses them).
std::vector<std::string> LeaveOutEarlierOutputs(const std::vector<InputFile>& files,
                                                const std::vector<OutputSize>& sizes, const NamePattern& name,
                                                const std::string& folder);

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

// ""<output>" would be written over the input "<input>"": the refusal of an
// output that is one of the inputs.
UserError WrittenOverInput(const std::string& output, const std::string& input);

}  // namespace kadrix
