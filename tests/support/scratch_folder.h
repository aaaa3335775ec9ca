#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace kadrix {

// An empty folder of the running test's own, removed with everything in it at
// the end of the test.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose = "scratch") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("kadrix-" + purpose + "-" + std::to_string(::getpid()) + "-" + (test ? test->name() : "none"));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The folder as the program writes folders: with its trailing "/".
    std::string dir() const { return root_.string() + "/"; }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    // Things that are not regular files, made in the folder; each gives its path.
    std::string fifo(const std::string& name) const {
        EXPECT_EQ(::mkfifo(path(name).c_str(), 0644), 0) << name;
        return path(name);
    }
    std::string link(const std::string& name, const std::string& target) const {
        std::filesystem::create_symlink(target, root_ / name);
        return path(name);
    }
    std::size_t entries() const {
        return std::size_t(std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path root_;
};

}  // namespace kadrix
