#include "base/error.h"

#include <cstring>

namespace kadrix {

UserError CannotOpenFile(const std::string& path, int errorNumber) {
    return CannotOpenFile(path, std::string(std::strerror(errorNumber)));
}

UserError CannotOpenFile(const std::string& path, const std::string& reason) {
    return UserError("Cannot open file \"" + path + "\". " + reason);
}

UserError CannotCreateFile(const std::string& path, int errorNumber) {
    return CannotCreateFile(path, std::string(std::strerror(errorNumber)));
}

UserError CannotCreateFile(const std::string& path, const std::string& reason) {
    return UserError("Cannot create file \"" + path + "\". " + reason);
}

std::string ErrorReportText(const std::string& text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
    return text;
}

}  // namespace kadrix
