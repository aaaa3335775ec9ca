#include "batch/batch_plan.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "base/error.h"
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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

using DeviceAndInode = std::pair<std::uint64_t, std::uint64_t>;

std::optional<DeviceAndInode> DeviceAndInodeOf(const std::string& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) return std::nullopt;
    return DeviceAndInode{identity->device, identity->inode};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    const std::optional<DeviceAndInode> first = DeviceAndInodeOf(a);
    return first && first == DeviceAndInodeOf(b);
}

UserError WrittenOverInput(const std::string& output, const std::string& input) {
    return UserError(Quoted(output) + " would be written over the input " + Quoted(input));
}

std::vector<std::string> ExpandInputs(const std::vector<std::string>& arguments, const PathCollator& collator) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        std::error_code ec;
        if (!fs::is_directory(argument, ec)) {
            files.push_back(argument);
            continue;
        }
        std::vector<std::string> folder;
        CollectFolderImages(argument.ends_with('/') ? argument : argument + "/", folder);
        SortInFolderOrder(folder, collator);
        files.insert(files.end(), folder.begin(), folder.end());
    }
    return files;
}

std::vector<PlannedFile> PlanOutputs(const std::vector<std::string>& inputs, const std::vector<OutputSize>& sizes,
                                     const NamePattern& name, const std::string& folder) {
    const std::string prefix = folder.empty() || folder.ends_with('/') ? folder : folder + "/";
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
                throw UserError((other->second == i ? Quoted(inputs[i]) + " would write " + Quoted(path) + " twice"
                                                    : Quoted(inputs[other->second]) + " and " + Quoted(inputs[i]) +
                                                          " would both write " + Quoted(path)) +
                                " (see --name)");
            file.outputs.push_back({size, path});
        }
        plan.push_back(std::move(file));
    }
    return plan;
}

}  // namespace kadrix
