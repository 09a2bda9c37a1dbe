// A fresh folder under the system's temporary folder (or the folder the environment names, a
// network share say), and the working folder changed for a while: what the tests and the
// measurements set up their files in. Standard C++ only, so that the measurements use it
// without the test framework.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// Where the temporary folders are made: the folder QUESTIONNAIRE_TEST_FOLDER names when set (a
// share mounted here, so that the tests run on it), else the system's temporary folder.
std::filesystem::path TemporaryFoldersRoot();

// A fresh folder "<TemporaryFoldersRoot()>/<prefix><random number>", removed with all it holds
// when the object goes (read-only files and folders included).
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The same folder as another computer sees it: under QUESTIONNAIRE_TEST_OTHER_VIEW when set
    // (a second mount of the share QUESTIONNAIRE_TEST_FOLDER is on), else Path() itself.
    const std::filesystem::path& OtherView() const { return otherView_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path otherView_;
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
