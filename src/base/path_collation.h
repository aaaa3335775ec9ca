#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kadrix {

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

}  // namespace kadrix
