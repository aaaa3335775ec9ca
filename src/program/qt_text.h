#pragma once

#include <QString>
#include <string_view>

namespace kadrix {

// Core's UTF-8 text as Qt's.
inline QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace kadrix
