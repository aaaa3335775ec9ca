#pragma once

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
    std::size_t entries() const {
        return std::size_t(std::distance(std::filesystem::directory_iterator(root_), std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path root_;
};

}  // namespace kadrix
