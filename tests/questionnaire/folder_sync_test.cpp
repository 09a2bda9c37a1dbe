// The folder is synced after the rename, so a first answer file survives a power loss; a
// folder that refuses to be synced (some network file systems) does not fail the write.
// This program replaces the C library's fsync to watch and steer the calls on folders.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "questionnaire/errors.h"
#include "questionnaire/platform/errno_codes.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

int folderSyncs = 0;
int folderSyncError = 0;  // what a folder's fsync fails with; 0: it succeeds

bool IsFolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
    if (IsFolder(fd)) {
        ++folderSyncs;
        if (folderSyncError != 0) {
            errno = folderSyncError;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

namespace platform = questionnaire::platform;
using ::testing::Property;
using ::testing::Throws;

TEST(FolderSync, TheFolderIsSyncedAfterTheRename) {
    test_support::TemporaryWorkingFolder folder;
    folderSyncs = 0;
    folderSyncError = 0;
    platform::ReplaceFileAtomically("PC-07.ans", "first");
    EXPECT_GE(folderSyncs, 1);
}

TEST(FolderSync, AFolderThatRefusesToBeSyncedDoesNotFailTheWrite) {
    test_support::TemporaryWorkingFolder folder;
    for (const int refusal : {EINVAL, ENOTSUP, EROFS}) {
        folderSyncError = refusal;
        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "new")) << refusal;
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "new");
    }
    // A disk that fails is still reported.
    folderSyncError = EIO;
    EXPECT_THAT([] { platform::ReplaceFileAtomically("PC-07.ans", "newer"); },
                Throws<questionnaire::IoError>(Property(&questionnaire::IoError::SystemCode,
                                                        platform::WindowsCodeFromErrno(EIO))));
    folderSyncError = 0;
}

}  // namespace
