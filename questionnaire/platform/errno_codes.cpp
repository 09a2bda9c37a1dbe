// The errno values file work on local disks and network shares can give, with the Windows code
// (winerror.h) of the same meaning; anything else keeps its number apart.
#include "errno_codes.h"

#include <cerrno>

#include "../errors.h"

namespace questionnaire::platform {

namespace {

namespace code = system_error_code;

// Windows codes (winerror.h) not named in errors.h.
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotSameDevice = 17;
constexpr int kErrorBadUnit = 20;
constexpr int kErrorNotReady = 21;
constexpr int kErrorNotSupported = 50;
constexpr int kErrorUnexpectedNetworkError = 59;
constexpr int kErrorNetnameDeleted = 64;
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorBrokenPipe = 109;
constexpr int kErrorSemTimeout = 121;
constexpr int kErrorDirNotEmpty = 145;
constexpr int kErrorFileTooLarge = 223;
constexpr int kErrorOperationAborted = 995;
constexpr int kErrorFileInvalid = 1006;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorTooManyLinks = 1142;
constexpr int kErrorConnectionRefused = 1225;
constexpr int kErrorNetworkUnreachable = 1231;
constexpr int kErrorHostUnreachable = 1232;
constexpr int kErrorConnectionAborted = 1236;
constexpr int kErrorCantResolveFilename = 1921;
constexpr int kErrorNotConnected = 2250;

struct ErrnoCode {
    int Errno;
    int Code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, code::FileNotFound},
    {ENOTDIR, code::PathNotFound},
    {ENAMETOOLONG, code::PathNotFound},
    {EMFILE, code::TooManyOpenFiles},
    {ENFILE, code::TooManyOpenFiles},
    {EACCES, code::AccessDenied},
    {EPERM, code::AccessDenied},
    {EROFS, code::AccessDenied},
    {EISDIR, code::AccessDenied},  // as Windows refuses to open or replace a folder
    {EBUSY, code::SharingViolation},
    {ETXTBSY, code::SharingViolation},
    {EAGAIN, code::SharingViolation},  // a lease another process holds
    {ENOSPC, code::DiskFull},
    {EDQUOT, code::DiskFull},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, code::NotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {ENODEV, kErrorBadUnit},
    {ENXIO, kErrorBadUnit},
#ifdef ENOMEDIUM
    {ENOMEDIUM, kErrorNotReady},
#endif
    {ENOTSUP, kErrorNotSupported},
    {ENOSYS, kErrorNotSupported},
    // A network file system that lost its server part-way (FUSE mounts, NFS, CIFS).
    {ENOLINK, kErrorUnexpectedNetworkError},
#ifdef EREMOTEIO
    {EREMOTEIO, kErrorUnexpectedNetworkError},
#endif
#ifdef ECOMM
    {ECOMM, kErrorUnexpectedNetworkError},
#endif
    {EPROTO, kErrorUnexpectedNetworkError},
    {ECONNRESET, kErrorNetnameDeleted},
    {ENETRESET, kErrorNetnameDeleted},
    {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},
    {EPIPE, kErrorBrokenPipe},
    {ETIMEDOUT, kErrorSemTimeout},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EFBIG, kErrorFileTooLarge},
    {ECANCELED, kErrorOperationAborted},
    {ESTALE, kErrorFileInvalid},  // the volume changed under the open file
    {EIO, kErrorIoDevice},
    {EMLINK, kErrorTooManyLinks},
    {ECONNREFUSED, kErrorConnectionRefused},
    {ENETUNREACH, kErrorNetworkUnreachable},
    {ENETDOWN, kErrorNetworkUnreachable},
    {EHOSTUNREACH, kErrorHostUnreachable},
    {EHOSTDOWN, kErrorHostUnreachable},
    {ECONNABORTED, kErrorConnectionAborted},
    {ELOOP, kErrorCantResolveFilename},
    {ENOTCONN, kErrorNotConnected},
};

}  // namespace

int WindowsCodeFromErrno(int errnoValue) {
    for (const ErrnoCode& entry : kErrnoCodes) {
        if (entry.Errno == errnoValue) {
            return entry.Code;
        }
    }
    return kUnmappedErrnoBit | errnoValue;
}

void ThrowLastError() {
    throw IoError(WindowsCodeFromErrno(errno));
}

}  // namespace questionnaire::platform
