#include "document/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/file_bytes.h"
#include "base/paths.h"
#include "program/components.h"
#include "program/shell.h"

namespace kadrix {

void NoteRecentFile(std::vector<std::string>& files, const std::string& path) {
    // Absolute, so that a file named on the command line by a relative path
    // is still found after a restart elsewhere.
    const std::string full = std::filesystem::path(FullPath(path)).lexically_normal().string();
    std::erase(files, full);
    files.insert(files.begin(), full);
    if (files.size() > kMaxRecentFiles) files.resize(kMaxRecentFiles);
}

std::vector<std::string> RecentFileCaptions(const std::vector<std::string>& files) {
    std::vector<std::string> captions;
    for (const std::string& file : files) {
        const std::string name = FileNamePart(file);
        const bool shared = std::count_if(files.begin(), files.end(), [&](const std::string& other) {
                                return FileNamePart(other) == name;
                            }) > 1;
        if (!shared) {
            captions.push_back(name);
            continue;
        }
        std::string folder = FolderPart(file);
        if (folder.size() > 1) folder.pop_back();  // "/" alone stays
        captions.push_back(name + " (" + folder + ")");
    }
    return captions;
}

std::optional<std::string> TakeRecentFile(std::vector<std::string>& files, std::size_t index) {
    if (index >= files.size()) return std::nullopt;
    const std::string path = files[index];
    std::error_code ec;
    // A link whose file is gone is gone too.
    if (!std::filesystem::exists(std::filesystem::status(path, ec))) files.erase(files.begin() + std::ptrdiff_t(index));
    return path;
}

void ShowRecentFiles(const std::vector<std::string>& files, MainWindowFrame& window) {
    const std::vector<std::string> captions = RecentFileCaptions(files);
    for (std::size_t i = 0; i < std::size(kRecentFileEntries); ++i) {
        const Component entry = kRecentFileEntries[i];
        // A hidden entry keeps no name that a screen reader could still find.
        window.setItemCaption(entry, i < captions.size() ? captions[i] : std::string());
        window.setItemVisible(entry, i < captions.size());
    }
    window.setItemEnabled(Component::OpenRecentMenu, !files.empty());
    window.setItemEnabled(Component::ClearRecent, !files.empty());
}

}  // namespace kadrix
