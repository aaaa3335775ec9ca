#include "batch/batch_plan.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/paths.h"
#include "base/translation.h"
#include "document/file_identity.h"
#include "document/folder_list.h"

namespace kadrix {
namespace {

namespace fs = std::filesystem;

// The path a file is reached by, for comparing: absolute, links and dots
// resolved as far as the path exists.
std::string SameFileKey(const std::string& path) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : key.string();
}


// The output folder as a prefix of names: "/" added unless it ends in one.
std::string FolderPrefix(const std::string& folder) {
    return folder.empty() || folder.ends_with('/') ? folder : folder + "/";
}

using DeviceAndInode = std::pair<std::uint64_t, std::uint64_t>;

std::optional<DeviceAndInode> DeviceAndInodeOf(const std::string& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) return std::nullopt;
    return DeviceAndInode{identity->device, identity->inode};
}

}  // namespace

UserError WrittenOverInput(const std::string& output, const std::string& input) {
    return UserError(Filled(Translated("\"{1}\" would be written over the input \"{2}\""), {output, input}));
}

Inputs ExpandInputs(const std::vector<std::string>& arguments, const PathCollator& collator) {
    Inputs inputs;
    for (const std::string& argument : arguments) {
        std::error_code ec;
        if (!fs::is_directory(argument, ec)) {
            inputs.files.push_back({argument, false});
            continue;
        }
        std::vector<std::string> folder;
        CollectFolderImages(argument.ends_with('/') ? argument : argument + "/", folder);
        if (folder.empty()) inputs.emptyFolders.push_back(argument);
        SortInFolderOrder(folder, collator);
        for (std::string& path : folder) inputs.files.push_back({std::move(path), true});
    }
    return inputs;
}

std::vector<std::string> LeaveOutEarlierOutputs(const std::vector<InputFile>& files,
                                                const std::vector<OutputSize>& sizes, const NamePattern& name,
                                                const std::string& folder) {
    const std::string prefix = FolderPrefix(folder);
    std::vector<InputFile> kept = files;
    // Leaving a file out renumbers those after it, which changes {n} names: look
    // again until nothing more is left out.
    for (;;) {
        std::multimap<std::string, std::size_t> writers;  // output key -> the inputs that write it
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::string stem = StemOf(kept[i].path);
            for (const OutputSize& size : sizes)
                writers.emplace(SameFileKey(prefix + name.expand(stem, size.width, size.height, std::int64_t(i) + 1)),
                                i);
        }
        // A file written by another input: a candidate for leaving out.
        std::vector<std::vector<std::size_t>> writtenBy(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!kept[i].inFolder) continue;
            const auto [first, last] = writers.equal_range(SameFileKey(kept[i].path));
            for (auto w = first; w != last; ++w)
                if (w->second != i) writtenBy[i].push_back(w->second);
        }
        // Left out only where a writer stays.
        std::vector<InputFile> next;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const bool leftOut = std::any_of(writtenBy[i].begin(), writtenBy[i].end(),
                                             [&](std::size_t w) { return writtenBy[w].empty(); });
            if (!leftOut) next.push_back(kept[i]);
        }
        if (next.size() == kept.size()) break;
        kept = std::move(next);
    }
    std::vector<std::string> paths;
    paths.reserve(kept.size());
    for (InputFile& file : kept) paths.push_back(std::move(file.path));
    return paths;
}

std::vector<PlannedFile> PlanOutputs(const std::vector<std::string>& inputs, const std::vector<OutputSize>& sizes,
                                     const NamePattern& name, const std::string& folder) {
    const std::string prefix = FolderPrefix(folder);
    std::map<std::string, std::string> inputOfKey;
    // Paths alone miss a hard link to an input; device and inode catch it.
    std::map<DeviceAndInode, std::string> inputOfFile;
    for (const std::string& input : inputs) {
        inputOfKey.emplace(SameFileKey(input), input);
        if (const std::optional<DeviceAndInode> file = DeviceAndInodeOf(input)) inputOfFile.emplace(*file, input);
    }
    std::map<std::string, std::size_t> writerOfPath;  // output key -> the index of the input that writes it
    std::vector<PlannedFile> plan;
    plan.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        PlannedFile file{inputs[i], {}};
        const std::string stem = StemOf(inputs[i]);
        for (const OutputSize& size : sizes) {
            const std::string path = prefix + name.expand(stem, size.width, size.height, std::int64_t(i) + 1);
            const std::string key = SameFileKey(path);
            if (const auto input = inputOfKey.find(key); input != inputOfKey.end())
                throw WrittenOverInput(path, input->second);
            // The key, not the path: "out/sub/../x.jpg" reaches x.jpg once the output folder is
            // made, though the system cannot resolve it while sub is missing.
            if (const std::optional<DeviceAndInode> existing = DeviceAndInodeOf(key))
                if (const auto input = inputOfFile.find(*existing); input != inputOfFile.end())
                    throw WrittenOverInput(path, input->second);
            if (const auto [other, added] = writerOfPath.emplace(key, i); !added)
                throw UserError(
                    other->second == i
                        ? Filled(Translated("\"{1}\" would write \"{2}\" twice (see --name)"), {inputs[i], path})
                        : Filled(Translated("\"{1}\" and \"{2}\" would both write \"{3}\" (see --name)"),
                                 {inputs[other->second], inputs[i], path}));
            file.outputs.push_back({size, path});
        }
        plan.push_back(std::move(file));
    }
    return plan;
}

}  // namespace kadrix
