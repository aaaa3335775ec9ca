#include "base/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>

#include "base/paths.h"

namespace kadrix {

namespace {

constexpr char kDomain[] = "kadrix";

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::string Translated(std::string_view text) {
    // gettext answers the empty text with the catalogue's header.
    if (text.empty()) return {};
    const std::string key(text);
    return dgettext(kDomain, key.c_str());
}

std::string TranslatedCount(const char* singular, const char* plural, unsigned long count) {
    return dngettext(kDomain, singular, plural, count);
}

std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' &&
                                 pattern[i + 1] <= '9' && pattern[i + 2] == '}';
        const std::size_t index = placeholder ? std::size_t(pattern[i + 1] - '1') : 0;
        if (placeholder && index < values.size()) {
            text += values.begin()[index];
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string LocaleFolder(const std::string& programFolder, const std::string& localeFromProgram) {
    return ShippedPath(programFolder, "locale/", localeFromProgram);
}

void UseMessageLanguage(const std::string& localeFolder) {
    if (std::setlocale(LC_MESSAGES, "") == nullptr) {
        // The environment names a locale that is not installed (de_DE.UTF-8 on a
        // machine without it): gettext would fall back to English. The built-in
        // C.UTF-8 lets it follow LANGUAGE, which then takes the named locale.
        const char* named = NonEmptyVariable("LC_ALL")        ? NonEmptyVariable("LC_ALL")
                            : NonEmptyVariable("LC_MESSAGES") ? NonEmptyVariable("LC_MESSAGES")
                                                              : NonEmptyVariable("LANG");
        if (named != nullptr && !NonEmptyVariable("LANGUAGE")) setenv("LANGUAGE", named, 1);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    bindtextdomain(kDomain, localeFolder.c_str());
    // Core's texts are UTF-8 whatever the character type of the locale.
    bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string MessageLanguage() {
    // The empty key answers the header of the catalogue in use, with a "Language:" line.
    static constexpr char kHeaderKey[] = "";
    const std::string header = dgettext(kDomain, kHeaderKey);
    constexpr std::string_view kField = "Language: ";
    const std::size_t start = header.find(kField);
    if (start == std::string::npos) return {};
    const std::size_t from = start + kField.size();
    return header.substr(from, header.find('\n', from) - from);
}

}  // namespace kadrix
