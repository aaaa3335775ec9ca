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
struct UpdateResult {
    int code = 2;             // 0: no newer version, 1: a newer one, 2: no usable answer
    std::string versionText;  // the second line, for codes 0 and 1
};

// Exactly two lines make an answer: code 1 when the first line's whole number
// is greater than 1000 (text that is no number counts as 0), else 0.
UpdateResult ReadUpdateAnswer(std::string_view body);

}  // namespace kadrix
