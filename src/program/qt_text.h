#pragma once

#include <QString>
#include <string_view>

#include "base/translation.h"

namespace kadrix {

// Core's UTF-8 text as Qt's.
inline QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A text of the windows in the user's language, as Qt's.
inline QString UiText(std::string_view english) { return Text(Translated(english)); }

}  // namespace kadrix
