/*
 * Builds the errors for files that cannot be opened or created. The overloads taking an errno turn
 * it into the system's words and pass on to those taking a reason, which fill the translated
 * sentence.
 */
#include "base/error.h"

#include <cstring>

#include "base/translation.h"

namespace kadrix {

UserError CannotOpenFile(const std::string& path, int errorNumber) {
    return CannotOpenFile(path, std::string(std::strerror(errorNumber)));
}

UserError CannotOpenFile(const std::string& path, const std::string& reason) {
    // TRANSLATORS: {1} is the file's path, {2} the system's reason, such as "No such file or directory".
    return UserError(Filled(Translated("Cannot open file \"{1}\". {2}"), {path, reason}));
}

UserError CannotCreateFile(const std::string& path, int errorNumber) {
    return CannotCreateFile(path, std::string(std::strerror(errorNumber)));
}

UserError CannotCreateFile(const std::string& path, const std::string& reason) {
    return UserError(Filled(Translated("Cannot create file \"{1}\". {2}"), {path, reason}));
}

std::string ErrorReportText(const std::string& text) {
    // The casts keep bytes above 127 from comparing as negative: "Failed" gains a stop, "Failed!"
    // does not.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
    return text;
}

}  // namespace kadrix
