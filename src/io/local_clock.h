// The local date and time now, as record-file names are stamped with it.
#pragma once

#include <ctime>

namespace veltrano {

inline std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace veltrano
