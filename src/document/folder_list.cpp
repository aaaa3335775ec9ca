#include "document/folder_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/paths.h"
#include "program/extensions.h"
#include "program/state.h"

namespace kadrix {

void CollectFolderImages(const std::string& folder, std::vector<std::string>& list) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        // Only what can be read: regular files and links to them. A FIFO or a
        // device would hang or never end when stepped onto.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (IsImageExtension(LowerExtension(name))) list.push_back(folder + name);
    }
}

void SortInFolderOrder(std::vector<std::string>& paths, const PathCollator& collator) {
    // Names that collate equal (A.png and a.png, or two names in invalid UTF-8,
    // which both read as U+FFFD) keep the order of their bytes, so the order is
    // total and the same at every reading.
    std::sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

void UpdateFolderList(FolderList& list, const std::string& path, const PathCollator& collator) {
    const std::string folder = FolderPart(path);
    if (folder != list.Path) {
        list.Files.clear();
        list.Path = folder;
        CollectFolderImages(list.Path, list.Files);
        SortInFolderOrder(list.Files, collator);
    }
    // The opened file itself first; only a path that names no entry byte for byte
    // (another spelling of the same file) is looked up by the collation. Otherwise
    // opening the second of two equal names would step back to the first.
    const auto& files = list.Files;
    auto found = std::find(files.begin(), files.end(), path);
    if (found == files.end())
        found = std::find_if(files.begin(), files.end(),
                             [&](const std::string& file) { return collator.compare(file, path) == 0; });
    list.Index = found == files.end() ? -1 : static_cast<std::int32_t>(found - files.begin());
}

bool CanStep(const FolderList& list) { return list.Path != "none" && !list.Files.empty(); }

std::int32_t NextFileIndex(const FolderList& list, std::int32_t from) {
    const auto count = static_cast<std::int32_t>(list.Files.size());
    return from < count - 1 ? from + 1 : 0;
}

// From -1 (a file not in the list) this gives the last file, not count - 2.
std::int32_t PreviousFileIndex(const FolderList& list, std::int32_t from) {
    const auto count = static_cast<std::int32_t>(list.Files.size());
    return from > 0 ? from - 1 : count - 1;
}

}  // namespace kadrix
