// What permissions a file the platform layer writes takes on POSIX: the extended attributes
// read by getxattr, the working folder's default ACL and the umask.
#include "file_permissions_posix.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "errno_codes.h"

namespace questionnaire::platform {

namespace {

// The bytes a call of the getxattr family gives (names or a value), asked first for their size;
// false with errno set when it fails.
bool ReadAttributeBytes(const std::function<ssize_t(char*, std::size_t)>& read,
                        std::string& bytes) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {  // ERANGE: it grew meanwhile; ask again
            return false;
        }
    }
}

// A failure to set one extended attribute that is passed over, the attribute staying behind:
// the file system does not support it, the process may not set it (a trusted or security
// attribute, like the owner that only root may give away), or it is gone. Anything else (a full
// disk, an I/O error) fails the write.
bool IsAttributeRefusal(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES ||
           error == ENODATA || error == ENOENT;
}

// The extended attribute that holds a file's POSIX ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// The mode the system gives a file the working folder's default ACL lets a creation with
// 0666 have (the umask does not apply then); nothing when the folder has no default ACL.
std::optional<mode_t> ModeFromFolderDefaultAcl() {
    std::string acl;
    if (!ReadAttributeBytes(
            [](char* buffer, std::size_t size) {
                return ::getxattr(".", "system.posix_acl_default", buffer, size);
            },
            acl)) {
        return std::nullopt;
    }
    // A little-endian version word, then entries of a 16-bit tag, 16-bit permissions and a
    // 32-bit id.
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kEntry = 8;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0) {
        return std::nullopt;
    }
    const auto word = [&acl](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    };
    enum : unsigned { kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20 };
    unsigned user = 0, group = 0, mask = 0, other = 0;
    bool hasMask = false;
    for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
        const unsigned permissions = word(at + 2) & 07;
        switch (word(at)) {
            case kUserObj:
                user = permissions;
                break;
            case kGroupObj:
                group = permissions;
                break;
            case kMask:
                mask = permissions;
                hasMask = true;
                break;
            case kOther:
                other = permissions;
                break;
            default:
                break;
        }
    }
    const unsigned groupClass = hasMask ? mask : group;
    return static_cast<mode_t>((user & 06) << 6 | (groupClass & 06) << 3 | (other & 06));
}

// The process's umask, read without changing it (umask() would change it for every thread
// for a moment); Linux tells it in /proc/self/status. Without /proc: the usual 022.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

// The mode the system gives a new file created with 0666 in the working folder.
mode_t NewFileMode() {
    if (const auto mode = ModeFromFolderDefaultAcl()) {
        return *mode;
    }
    return 0666 & ~ProcessUmask();
}

}  // namespace

// The ACL is asked for by name first. A file system
// that keeps no ACL says so at once, and its attributes are not listed: on some network mounts
// (smbnetfs) a listing hangs for seconds, fails, and leaves the whole mount failing for a while,
// where asking for one attribute by name does no harm. Other attributes that cannot be listed or
// read are passed over.
std::optional<ModelPermissions> PermissionsOf(const std::string& modelName) {
    struct stat model {};
    if (::lstat(modelName.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) {
        return std::nullopt;
    }
    ModelPermissions permissions{model.st_uid, model.st_gid, model.st_mode & 07777, {}};
    const auto readAttribute = [&modelName](const char* name, std::string& value) {
        return ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return ::lgetxattr(modelName.c_str(), name, buffer, size);
            },
            value);
    };
    std::string acl;
    if (readAttribute(kAccessAcl, acl)) {
        permissions.Attributes.emplace_back(kAccessAcl, std::move(acl));
    } else if (errno == ENOTSUP || errno == EOPNOTSUPP) {
        return permissions;
    } else if (errno != ENODATA) {
        return std::nullopt;
    }
    std::string names;
    if (!ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return ::llistxattr(modelName.c_str(), buffer, size);
            },
            names)) {
        return permissions;
    }
    for (std::size_t start = 0; start < names.size();) {
        const char* name = names.c_str() + start;
        start += std::strlen(name) + 1;
        std::string value;
        if (std::strcmp(name, kAccessAcl) != 0 && readAttribute(name, value)) {
            permissions.Attributes.emplace_back(name, std::move(value));
        }
    }
    return permissions;
}

void TakeOwnerAndGroup(int file, const ModelPermissions& model) {
    // Owner and group first: changing them clears set-id bits. Only root may give the file
    // away, and a group the process is not in is refused; the file then stays the writer's.
    if (::fchown(file, model.Owner, model.Group) != 0 &&
        (errno != EPERM ||
         (::fchown(file, static_cast<uid_t>(-1), model.Group) != 0 && errno != EPERM))) {
        ThrowLastError();
    }
}

void TakePermissions(int file, const std::optional<ModelPermissions>& model) {
    // The attributes come before the mode: an ACL sets the mode's group bits to its mask, and the
    // old mode, set last, agrees with the old ACL, so both end as they were.
    if (model) {
        for (const auto& [name, value] : model->Attributes) {
            if (::fsetxattr(file, name.c_str(), value.data(), value.size(), 0) != 0 &&
                !IsAttributeRefusal(errno)) {
                ThrowLastError();
            }
        }
    }
    if (::fchmod(file, model ? model->Mode : NewFileMode()) != 0 && errno != EPERM) {
        ThrowLastError();
    }
}

}  // namespace questionnaire::platform
