#pragma once

#include <cstdint>

#include "program/setting_table.h"

namespace kadrix {

// The file-size limit of saved and previewed pictures.
struct SizeLimitSetting {
    bool enabled = kSizeLimitSetting.fallback;
    std::int32_t kilobytes = kSizeLimitKBSetting.fallback;
    bool operator==(const SizeLimitSetting&) const = default;
};

}  // namespace kadrix
