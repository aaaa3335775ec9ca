#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/paths.h"
#include "base/translation.h"
#include "program/build_config.h"

namespace kadrix {

// Sets the locale variables of the environment and lets messages follow them, as
// the programs do at start; puts the environment and the C library's message
// locale back as they were when it goes, so that no test leaks its language.
class LanguageEnvironment {
public:
    LanguageEnvironment() : messages_(std::setlocale(LC_MESSAGES, nullptr)) {
        for (Variable& v : saved_) {
            const char* value = std::getenv(v.name);
            if (value != nullptr) v.value = value;
        }
    }
    ~LanguageEnvironment() {
        for (const Variable& v : saved_) {
            if (v.value)
                setenv(v.name, v.value->c_str(), 1);
            else
                unsetenv(v.name);
        }
        std::setlocale(LC_MESSAGES, messages_.c_str());
    }
    LanguageEnvironment(const LanguageEnvironment&) = delete;
    LanguageEnvironment& operator=(const LanguageEnvironment&) = delete;

    // Each variable set to its value, or unset where the value is empty.
    void use(const char* language, const char* all, const char* lang = "") {
        Set("LANGUAGE", language);
        Set("LC_ALL", all);
        Set("LC_MESSAGES", "");
        Set("LANG", lang);
        // The catalogues as the build places them beside the test programs.
        UseMessageLanguage(LocaleFolder(ProgramFolder(), kLocaleFromProgram));
    }

private:
    struct Variable {
        const char* name;
        std::optional<std::string> value;
    };
    static void Set(const char* name, const char* value) {
        if (*value != '\0')
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    Variable saved_[4] = {{"LANGUAGE", {}}, {"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
    std::string messages_;
};

}  // namespace kadrix
