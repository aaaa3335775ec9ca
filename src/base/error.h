#pragma once

#include <stdexcept>
#include <string>

namespace kadrix {

// A failure the user must read: what() is exactly the text of the report.
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};

// "Cannot open file "<path>". <reason>" for errno.
UserError CannotOpenFile(const std::string& path, int errorNumber);

// "Cannot create file "<path>". <reason>" for errno.
UserError CannotCreateFile(const std::string& path, int errorNumber);

// The text of the default error report: a full stop is appended unless the last
// character's code is at most that of the full stop (a ".", ")" or blank ends it).
std::string ErrorReportText(const std::string& text);

}  // namespace kadrix
