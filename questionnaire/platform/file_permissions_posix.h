// What permissions a file the platform layer writes takes on POSIX: those of the file it
// replaces (mode, owner and group where the process may set them, and the extended attributes,
// the POSIX ACL among them), or else those the system gives a new file in the working folder
// (the folder's default ACL, else the umask). Internal to the POSIX side of the platform layer.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace questionnaire::platform {

// What a file that replaces another takes over from it.
struct ModelPermissions {
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
    // Extended attributes by name, the POSIX ACL among them.
    std::vector<std::pair<std::string, std::string>> Attributes;
};

// The permissions of the plain file modelName; nothing when there is none, or when its POSIX ACL
// cannot be read: its mode alone might then grant what the ACL withholds, and the new file gets
// what the system gives a new file instead.
std::optional<ModelPermissions> PermissionsOf(const std::string& modelName);

// Gives a new file, open and still empty, the model's owner and group where the process may.
// Throws IoError.
void TakeOwnerAndGroup(int file, const ModelPermissions& model);

// Gives a new file, open and every byte written, the model's extended attributes and mode, or,
// without a model, the mode the system gives a new file. Throws IoError.
void TakePermissions(int file, const std::optional<ModelPermissions>& model);

}  // namespace questionnaire::platform
