// A fresh folder under the system's temporary folder, and the working folder changed for a
// while: what the tests and the measurements set up their files in. Standard C++ only, so that
// the measurements use it without the test framework.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// A fresh folder "<temporary folder>/<prefix><random number>", removed with all it holds when
// the object goes (read-only files and folders included).
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Makes a folder the working folder while the object lives.
class WorkingFolderScope {
  public:
    explicit WorkingFolderScope(const std::filesystem::path& folder);
    ~WorkingFolderScope();
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace test_support
