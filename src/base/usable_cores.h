#pragma once

namespace kadrix {

// The cores this process may run on: those of its CPU affinity (as nproc counts
// them), fewer when its cgroup's CPU quota allows fewer; at least 1. Not
// std::thread::hardware_concurrency(), which counts the machine's. Read once.
int UsableCores();

}  // namespace kadrix
