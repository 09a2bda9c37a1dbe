#include "temporary_folder.h"

#include <random>
#include <string>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::random_device random;
    for (;;) {
        path_ = fs::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
        if (fs::create_directory(path_)) {
            break;
        }
    }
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
