#pragma once

#include <stdexcept>
#include <string>

#include "base/translation.h"

namespace kadrix {

// A failure the user must read: what() is exactly the text of the report.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};

// The reason given for a path that names a FIFO, a device or a socket: such a
// thing may block or never end, so it is neither read nor replaced.
inline constexpr const char* kNotARegularFile = Translatable("Not a regular file");

// "Cannot open file "<path>". <reason>" for errno, or with a reason of its own.
UserError CannotOpenFile(const std::string& path, int errorNumber);
UserError CannotOpenFile(const std::string& path, const std::string& reason);

// "Cannot create file "<path>". <reason>" for errno, or with a reason of its own.
UserError CannotCreateFile(const std::string& path, int errorNumber);
UserError CannotCreateFile(const std::string& path, const std::string& reason);

// The text of the default error report: a full stop is appended unless the last
// character's code is at most that of the full stop (a ".", ")" or blank ends it).
std::string ErrorReportText(const std::string& text);

}  // namespace kadrix
