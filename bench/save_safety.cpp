// What a save in place costs and what a crash leaves of it.
//
// First, the resident memory of a save written over a large file in place (a
// file of two names, so that it cannot be replaced by a rename): the old bytes
// are copied to the kept copy without passing through memory, so the peak does
// not follow the file's size (goal: under 100 MB over a 1 GiB file).
//
// Then the kill matrix: a save written over a file in place is killed
// (SIGKILL) before each piece it writes, in its copy of the old bytes and in the
// file, for new bytes longer and shorter than the old, beside a file of two names
// and, when run as root, for a file in a folder its user may not write (the copy
// then goes to the kept folder; the saves run as nobody). After each kill the
// next save into the folder (or elsewhere) sees to the copy; the row says what
// the file held after the kill and after that save, and what was told. A row is
// right when the file ends whole (old, or new where the new bytes were all
// written and nothing is to be cut) and nothing is left behind.
//
//   save_safety_bench [folder] [MiB]     (default: a folder under /tmp, 1024)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/replace_file.h"

namespace fs = std::filesystem;
using kadrix::ReplaceFile;
using kadrix::ReplaceOptions;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr uid_t kNobody = 65534;

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Payload(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

double PeakMegabytes() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void MemoryOfALargeSave(const fs::path& folder, std::size_t mib) {
    fs::create_directories(folder);
    const fs::path big = folder / "big.jpg";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string piece = Payload(kMiB, 7);
        for (std::size_t i = 0; i < mib; ++i) out << piece;
    }
    fs::create_hard_link(big, folder / "big-other-name.jpg");
    const std::string fresh = Payload(60 * 1024, 8);
    const pid_t pid = fork();
    if (pid == 0) {
        const double before = PeakMegabytes();
        const auto start = std::chrono::steady_clock::now();
        ReplaceFile(big.string(), Bytes(fresh));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("in-place save over %zu MiB (two names): %.2f s, peak resident %.1f MB (%.1f MB before the save)\n",
                    mib, took.count(), PeakMegabytes(), before);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool right = Contents((folder / "big-other-name.jpg").string()) == fresh;
    std::printf("  both names hold the new bytes: %s\n", right ? "yes" : "NO");
    fs::remove_all(folder);
}

// The child's stop: before the piece that brings a file to `at` bytes.
struct Stop {
    bool inFile;
    std::size_t at;
};
ino_t stopTarget = 0;
Stop stop {};
int tellParent = -1;

void StopHere(int fd, std::size_t written) {
    struct stat st {};
    if (written < stop.at || fstat(fd, &st) != 0 || (st.st_ino == stopTarget) != stop.inFile) return;
    const char sign = 1;
    if (write(tellParent, &sign, 1) != 1) _exit(3);
    for (;;) pause();
}

// Saves in a child that is killed at its stop; false when it never got there.
bool SaveKilled(const std::string& path, const std::string& bytes, Stop where, const std::string& keptFolder,
                bool asNobody) {
    struct stat st {};
    stat(path.c_str(), &st);
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (asNobody && (setegid(kNobody) != 0 || seteuid(kNobody) != 0)) _exit(4);
        stopTarget = st.st_ino;
        stop = where;
        tellParent = fds[1];
        try {
            ReplaceFile(path, Bytes(bytes), {.progress = &StopHere, .keptFolder = keptFolder});
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    close(fds[1]);
    char sign = 0;
    const bool reached = read(fds[0], &sign, 1) == 1;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return reached;
}

std::string Which(const std::string& contents, const std::string& old, const std::string& fresh) {
    if (contents == old) return "old";
    if (contents == fresh) return "new";
    return "torn (" + std::to_string(contents.size() / 1024) + " KiB)";
}

std::size_t Entries(const fs::path& folder, const std::string& start) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(start)) ++n;
    return n;
}

int KillMatrix(const fs::path& base) {
    const std::string old = Payload(8 * kMiB, 1);
    const std::string longer = Payload(10 * kMiB, 2);
    const std::string shorter = Payload(6 * kMiB, 3);
    const bool root = geteuid() == 0;
    int wrong = 0;
    int rows = 0;
    std::printf("\n%-16s %-7s %-12s %-16s %-6s %-6s %-7s %s\n", "file", "new", "killed in", "file after kill",
                "copies", "after", "backups", "told");
    for (const bool readOnly : {false, true}) {
        if (readOnly && !root) continue;
        for (const std::string* fresh : {&longer, &shorter}) {
            std::vector<Stop> stops;
            for (std::size_t at = 0; at <= old.size(); at += kMiB) stops.push_back({false, at});
            for (std::size_t at = 0; at <= fresh->size(); at += kMiB) stops.push_back({true, at});
            for (const Stop& where : stops) {
                fs::remove_all(base);
                const fs::path folder = base / "pictures";
                const fs::path kept = base / "kept";
                const fs::path elsewhere = base / "elsewhere";
                for (const fs::path& p : {folder, kept, elsewhere}) fs::create_directories(p);
                const std::string file = (folder / "a.jpg").string();
                { std::ofstream(file, std::ios::binary) << old; }
                if (readOnly) {
                    for (const fs::path& p : {kept, elsewhere, fs::path(file)})
                        if (chown(p.c_str(), kNobody, kNobody) != 0) return 1;
                    chmod(folder.c_str(), 0555);
                } else {
                    fs::create_hard_link(file, folder / "b.jpg");
                }
                if (!SaveKilled(file, *fresh, where, kept.string() + "/", readOnly)) {
                    std::printf("the save never got to its stop\n");
                    return 1;
                }
                const std::string afterKill = Which(Contents(file), old, *fresh);
                const std::size_t copies = Entries(readOnly ? kept : folder, ".kdx");
                std::vector<std::string> notes;
                const ReplaceOptions options{.keptFolder = kept.string() + "/",
                                             .note = [&notes](const std::string& n) { notes.push_back(n); }};
                const pid_t pid = fork();
                if (pid == 0) {
                    if (readOnly && (setegid(kNobody) != 0 || seteuid(kNobody) != 0)) _exit(4);
                    ReplaceFile(((readOnly ? elsewhere : folder) / "other.jpg").string(), Bytes("another"), options);
                    _exit(notes.empty() ? 0 : 10 + int(notes.size()));
                }
                int status = 0;
                waitpid(pid, &status, 0);
                const int told = WIFEXITED(status) && WEXITSTATUS(status) >= 10 ? WEXITSTATUS(status) - 10 : 0;
                const std::string after = Which(Contents(file), old, *fresh);
                const std::size_t left = Entries(folder, ".") + Entries(kept, "");
                const std::size_t backups = Entries(folder, "a.jpg.kadrix-backup") + Entries(kept, "a.jpg.kadrix");
                const bool newWhole = where.inFile && where.at == fresh->size() && fresh == &longer;
                const bool right = after == (newWhole ? "new" : "old") && left == 0 && backups == 0 &&
                                   (readOnly || Contents((folder / "b.jpg").string()) == Contents(file));
                std::printf("%-16s %-7s %-5s %2zu MiB %-16s %-6zu %-6s %-7zu %s%s\n",
                            readOnly ? "read-only folder" : "two names", fresh == &longer ? "longer" : "shorter",
                            where.inFile ? "file" : "copy", where.at / kMiB, afterKill.c_str(), copies, after.c_str(),
                            backups, told > 0 ? "put back" : "-", right ? "" : "   WRONG");
                ++rows;
                if (!right) ++wrong;
                chmod(folder.c_str(), 0755);
            }
        }
    }
    fs::remove_all(base);
    std::printf("%d cases, %d wrong\n", rows, wrong);
    return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kadrix-save-safety";
    const std::size_t mib = argc > 2 ? std::size_t(std::atol(argv[2])) : 1024;
    fs::remove_all(folder);
    MemoryOfALargeSave(folder / "large", mib);
    return KillMatrix(folder / "matrix");
}
