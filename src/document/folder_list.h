#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrix {

struct AppState;

// Compares file paths in the collation order of the user's locale, letter case
// ignored ("é" sorts among the "e"s). The C and POSIX locales use the root order.
class PathCollator {
public:
    // locale: an ICU or POSIX locale name ("de_DE.UTF-8", "C"); empty reads the
    // environment (LC_ALL, LC_COLLATE, LANG).
    explicit PathCollator(std::string_view locale = {});
    ~PathCollator();
    PathCollator(const PathCollator&) = delete;
    PathCollator& operator=(const PathCollator&) = delete;

    // < 0, 0 or > 0.
    int compare(std::string_view a, std::string_view b) const;
    bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The locale name the collator takes from the environment.
std::string CollationLocaleFromEnvironment();

// Appends folder + name for every entry of folder that is not a directory (links
// followed) and whose lower-cased extension is an image extension, in the order
// the file system gives them. A folder that cannot be read adds nothing.
void CollectFolderImages(const std::string& folder, std::vector<std::string>& list);

// After a file was opened: reads and sorts its folder when the folder text differs
// byte for byte from FolderPath, then finds the file in the list (-1 if absent).
void UpdateFolderList(AppState& state, const std::string& path, const PathCollator& collator);

// The file to open for "Next File" and "Previous File", wrapping at both ends;
// nothing before the first open, or when the list is empty.
std::optional<std::string> NextFile(AppState& state);
std::optional<std::string> PreviousFile(AppState& state);

}  // namespace kadrix
