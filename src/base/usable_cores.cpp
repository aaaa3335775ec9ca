#include "base/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace kadrix {
namespace {

// A cgroup v2 quota ("max 100000" or "150000 100000" in cpu.max), rounded up
// to whole cores; 0 when none is set or it cannot be read.
int QuotaCores() {
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string quota;
    std::int64_t period = 0;
    if (!(file >> quota >> period) || quota == "max" || period <= 0) return 0;
    try {
        const std::int64_t allowed = std::stoll(quota);
        if (allowed <= 0) return 0;
        return int(std::min<std::int64_t>((allowed + period - 1) / period, 1 << 16));
    } catch (...) {
        return 0;  // not a number: no quota to go by
    }
}

int CountCores() {
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = int(std::thread::hardware_concurrency());
    if (const int quota = QuotaCores(); quota > 0) cores = std::min(cores, quota);
    return std::max(cores, 1);
}

}  // namespace

int UsableCores() {
    static const int cores = CountCores();
    return cores;
}

}  // namespace kadrix
