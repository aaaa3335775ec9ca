/*
 * Turns the raw response body into an update result by cutting it into lines and reading a number
 * and a version text from them.
 */
#include "update/update_answer.h"

#include "base/whole_number.h"

namespace kadrix {

std::vector<std::string> SplitAnswerLines(std::string_view body) {
    body = body.substr(0, body.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t end = body.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(body.substr(start));
            break;
        }
        lines.emplace_back(body.substr(start, end - start));
        // Steps over CR LF as one end: in "1001\r\n2.0" end is 4 and the next line starts at 6.
        start = end + (body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

UpdateResult ReadUpdateAnswer(std::string_view body) {
    const std::vector<std::string> lines = SplitAnswerLines(body);
    if (lines.size() != 2) return {};
    return {ReadWholeNumber(lines[0], 0) > 1000 ? UpdateOutcome::NewerVersion : UpdateOutcome::NoNewerVersion,
            lines[1]};
}

}  // namespace kadrix
