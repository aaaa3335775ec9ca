#include "batch/batch_plan.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "base/error.h"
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

}  // namespace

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
    for (const std::string& input : inputs) inputOfKey.emplace(SameFileKey(input), input);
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
                throw UserError(Quoted(path) + " would be written over the input " + Quoted(input->second));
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
