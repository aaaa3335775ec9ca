/*
 * Spawns the decoder found through PATH with this process's environment and blocks until it exits.
 */
#include "djpeg.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace kadrix::bench {

bool RunDjpeg(const std::string& photo) {
    std::vector<std::string> args = {"djpeg", "-dct", "float", "-outfile", "/dev/null", photo};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    // The order matters: waitpid needs the pid a successful spawn sets, and death by signal counts
    // as failure.
    return posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) >= 0 &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kadrix::bench
