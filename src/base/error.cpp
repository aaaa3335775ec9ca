#include "base/error.h"

#include <cstring>

namespace kadrix {

UserError CannotOpenFile(const std::string& path, int errorNumber) {
    return UserError("Cannot open file \"" + path + "\". " + std::strerror(errorNumber));
}

UserError CannotCreateFile(const std::string& path, int errorNumber) {
    return UserError("Cannot create file \"" + path + "\". " + std::strerror(errorNumber));
}

std::string ErrorReportText(const std::string& text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
    return text;
}

}  // namespace kadrix
