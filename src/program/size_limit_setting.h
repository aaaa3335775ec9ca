#pragma once

#include <cstdint>

namespace kadrix {

// The file-size limit of saved and previewed pictures.
struct SizeLimitSetting {
    bool enabled = false;
    std::int32_t kilobytes = 50;  // 1 to 100000
    bool operator==(const SizeLimitSetting&) const = default;
};

}  // namespace kadrix
