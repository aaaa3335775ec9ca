#include "document/folder_list.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/extensions.h"
#include "app/state.h"
#include "base/paths.h"

namespace kadrix {

struct PathCollator::Impl {
    UCollator* collator = nullptr;
    ~Impl() {
        if (collator != nullptr) ucol_close(collator);
    }
};

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; the C and POSIX locales -> "" (ICU's root).
std::string IcuLocaleName(std::string_view posix) {
    std::string name(posix.substr(0, posix.find_first_of(".@")));
    if (name.empty() || name == "C" || name == "POSIX") return "";
    return name;
}

}  // namespace

std::string CollationLocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

PathCollator::PathCollator(std::string_view locale) : impl_(std::make_unique<Impl>()) {
    const std::string name = IcuLocaleName(locale.empty() ? CollationLocaleFromEnvironment() : std::string(locale));
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    if (impl_->collator != nullptr) {
        // Secondary strength: accents count, letter case does not.
        ucol_setStrength(impl_->collator, UCOL_SECONDARY);
    }
}

PathCollator::~PathCollator() = default;

int PathCollator::compare(std::string_view a, std::string_view b) const {
    if (impl_->collator == nullptr) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(impl_->collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return a.compare(b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void CollectFolderImages(const std::string& folder, std::vector<std::string>& list) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;  // follows links, like the file's own type
        const std::string name = it->path().filename().string();
        if (IsImageExtension(LowerExtension(name))) list.push_back(folder + name);
    }
}

void UpdateFolderList(AppState& state, const std::string& path, const PathCollator& collator) {
    const std::string folder = FolderPart(path);
    if (folder != state.FolderPath) {
        state.FolderFiles.clear();
        state.FolderPath = folder;
        CollectFolderImages(state.FolderPath, state.FolderFiles);
        std::sort(state.FolderFiles.begin(), state.FolderFiles.end(),
                  [&](const std::string& a, const std::string& b) { return collator.less(a, b); });
    }
    state.FolderIndex = -1;
    for (std::size_t i = 0; i < state.FolderFiles.size(); ++i) {
        if (collator.compare(state.FolderFiles[i], path) == 0) {
            state.FolderIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
}

std::optional<std::string> NextFile(AppState& state) {
    // An empty list (a folder that could not be read) has nothing to step to.
    if (state.FolderPath == "none" || state.FolderFiles.empty()) return std::nullopt;
    const auto count = static_cast<std::int32_t>(state.FolderFiles.size());
    state.FolderIndex = state.FolderIndex < count - 1 ? state.FolderIndex + 1 : 0;
    return state.FolderFiles[std::size_t(state.FolderIndex)];
}

std::optional<std::string> PreviousFile(AppState& state) {
    if (state.FolderPath == "none" || state.FolderFiles.empty()) return std::nullopt;
    const auto count = static_cast<std::int32_t>(state.FolderFiles.size());
    state.FolderIndex = state.FolderIndex > 0 ? state.FolderIndex - 1 : count - 1;
    return state.FolderFiles[std::size_t(state.FolderIndex)];
}

}  // namespace kadrix
