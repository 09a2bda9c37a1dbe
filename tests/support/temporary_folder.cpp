#include "temporary_folder.h"

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// The folder an environment variable names; nothing when it is unset or empty.
fs::path FolderFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? fs::path(value) : fs::path();
}

}  // namespace

fs::path TemporaryFoldersRoot() {
    const fs::path root = FolderFromEnvironment("QUESTIONNAIRE_TEST_FOLDER");
    return root.empty() ? fs::temp_directory_path() : root;
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::random_device random;
    const fs::path root = TemporaryFoldersRoot();
    for (;;) {
        path_ = root / (std::string(prefix) + std::to_string(random()));
        if (fs::create_directory(path_)) {
            break;
        }
    }
    const fs::path otherRoot = FolderFromEnvironment("QUESTIONNAIRE_TEST_OTHER_VIEW");
    otherView_ = otherRoot.empty() ? path_ : otherRoot / path_.filename();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Read-only files and folders must become writable again before they can go.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

WorkingFolderScope::WorkingFolderScope(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
}

WorkingFolderScope::~WorkingFolderScope() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

}  // namespace test_support
