#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "base/paths.h"
#include "base/translation.h"
#include "batch/batch_run.h"
#include "program/build_config.h"

namespace {

std::atomic<bool> gStop{false};
std::atomic<int> gStopSignal{0};

// The first Ctrl+C (or SIGTERM) asks the workers to stop between files and
// sizes; a second one ends the program at once. Either way no partial file is
// left: each is written to a temporary file and renamed when complete.
extern "C" void OnStopSignal(int signal) {
    if (gStop) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    gStopSignal = signal;
    gStop = true;
}

}  // namespace

int main(int argc, char** argv) {
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of standard error that has gone (2>&1 | head) must not end the
    // run: its lines are lost, but the pictures are still written and the exit
    // status still says how the run went.
    std::signal(SIGPIPE, SIG_IGN);
    // Messages in the user's language; numbers, such as -q 7 and --max-kb, keep the C locale's form.
    kadrix::UseMessageLanguage(kadrix::LocaleFolder(kadrix::ProgramFolder(), kadrix::kLocaleFromProgram));
    return kadrix::RunBatchCommand(argc, argv, "kadrix-batch (Kadrix) " KADRIX_VERSION, std::cout, std::cerr,
                                   ::isatty(STDERR_FILENO) == 1, gStop, gStopSignal);
}
