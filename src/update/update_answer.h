#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kadrix {

// The answer's text cut into lines: CR, LF and CR LF each end a line (LF CR is
// two ends), a NUL ends the text, and a line end at the very end starts no
// further line.
std::vector<std::string> SplitAnswerLines(std::string_view body);

// What an answer of the update server means.
enum class UpdateOutcome { NoNewerVersion, NewerVersion, NoAnswer };
struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::NoAnswer;
    std::string versionText;  // the second line of an answer
};

// Exactly two lines make an answer: a newer version when the first line's whole
// number is greater than 1000 (text that is no number counts as 0), else none.
UpdateResult ReadUpdateAnswer(std::string_view body);

}  // namespace kadrix
