// A read a signal interrupts before any byte came is read again, wherever in the file it
// happens; any other failure of a read is thrown with the Windows code of its meaning.
// This program replaces the C library's read to steer the reads of the files it opens.
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "questionnaire/platform/errno_codes.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

int readsBeforeInterruptions = 0;  // reads that go through before the interruptions start
int interruptions = 0;             // reads in a row that a signal interrupts then
int readError = 0;                 // what the reads fail with after those; 0: they succeed

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    if (readsBeforeInterruptions > 0) {
        --readsBeforeInterruptions;
    } else if (interruptions > 0) {
        --interruptions;
        errno = EINTR;
        return -1;
    } else if (readError != 0) {
        errno = readError;
        return -1;
    }
    return ::syscall(SYS_read, fd, buffer, size);
}

namespace {

namespace platform = questionnaire::platform;

// A file longer than one read of the platform layer, so that reads happen mid-file.
const std::string kContent = [] {
    std::string content;
    for (int i = 0; content.size() < 200'000; ++i) {
        content += std::to_string(i) + '\n';
    }
    return content;
}();

TEST(InterruptedRead, IsReadAgainAtTheStartAndMidFile) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC-07.ans", kContent);
    for (const int readsFirst : {0, 1, 2}) {
        readsBeforeInterruptions = readsFirst;
        interruptions = 3;
        readError = 0;
        const std::string read = platform::ReadWholeFile("PC-07.ans");
        const int interruptionsLeft = interruptions;
        readsBeforeInterruptions = interruptions = 0;
        EXPECT_EQ(interruptionsLeft, 0) << readsFirst;
        EXPECT_EQ(read, kContent) << readsFirst;
    }
}

TEST(InterruptedRead, AnyOtherFailureIsThrownWithItsWindowsCode) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC-07.ans", kContent);
    for (const int error : {EIO, EISDIR}) {
        readsBeforeInterruptions = 1;
        interruptions = 1;
        readError = error;
        EXPECT_THAT([] { platform::ReadWholeFile("PC-07.ans"); },
                    test_support::FailsWithSystemCode(platform::WindowsCodeFromErrno(error)))
            << error;
        readsBeforeInterruptions = interruptions = readError = 0;
    }
}

}  // namespace
