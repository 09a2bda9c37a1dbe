#include "questionnaire/platform/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <sddl.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/platform/temporary_files.h"
#ifndef _WIN32
#include "questionnaire/platform/errno_codes.h"
#endif
#include "support/child_process.h"
#include "support/test_support.h"

namespace {

namespace platform = questionnaire::platform;
using questionnaire::IoError;
using test_support::Sjis;
using ::testing::Property;
using ::testing::Throws;

// Matches a call that fails with the given Windows-numbered system code.
auto FailsWithCode(int code) {
    return Throws<IoError>(Property(&IoError::SystemCode, code));
}

constexpr int kAccessDenied = questionnaire::system_error_code::AccessDenied;

#ifndef _WIN32
TEST(Platform, ErrnoMapsToTheWindowsCodeOfTheSameMeaning) {
    // Each Windows code with every errno of its meaning.
    const std::map<int, std::set<int>> meanings = {
        {2, {ENOENT}},
        {3, {ENOTDIR, ENAMETOOLONG}},
        {4, {EMFILE, ENFILE}},
        {5, {EACCES, EPERM, EROFS, EISDIR}},
        {32, {EBUSY, ETXTBSY, EAGAIN}},
        {112, {ENOSPC, EDQUOT}},
        {17, {EXDEV}},                              // ERROR_NOT_SAME_DEVICE
        {50, {ENOTSUP, ENOSYS}},                    // ERROR_NOT_SUPPORTED
        {59, {ENOLINK, EREMOTEIO, ECOMM, EPROTO}},  // ERROR_UNEXP_NET_ERR
        {64, {ECONNRESET, ENETRESET}},              // ERROR_NETNAME_DELETED
        {87, {EINVAL}},                             // ERROR_INVALID_PARAMETER
        {121, {ETIMEDOUT}},                         // ERROR_SEM_TIMEOUT
        {223, {EFBIG}},                             // ERROR_FILE_TOO_LARGE
        {1006, {ESTALE}},                           // ERROR_FILE_INVALID
        {1117, {EIO}},                              // ERROR_IO_DEVICE
        {1231, {ENETUNREACH, ENETDOWN}},            // ERROR_NETWORK_UNREACHABLE
        {1232, {EHOSTUNREACH, EHOSTDOWN}},          // ERROR_HOST_UNREACHABLE
        {20, {ENODEV, ENXIO}},                      // ERROR_BAD_UNIT
        {1921, {ELOOP}},                            // ERROR_CANT_RESOLVE_FILENAME
    };
    for (const auto& [code, errnoValues] : meanings) {
        for (const int errnoValue : errnoValues) {
            EXPECT_EQ(platform::WindowsCodeFromErrno(errnoValue), code) << errnoValue;
        }
    }
    // No two meanings meet: every errno that shares a code with another has its meaning, and
    // one without a Windows code keeps a number of its own that no Windows code uses.
    std::map<int, int> errnoOfCode;
    for (int errnoValue = 1; errnoValue < 256; ++errnoValue) {
        const int code = platform::WindowsCodeFromErrno(errnoValue);
        const auto meaning = meanings.find(code);
        if (meaning != meanings.end()) {
            EXPECT_EQ(meaning->second.count(errnoValue), 1u)
                << "errno " << errnoValue << " takes code " << code << " of another meaning";
        } else if ((code & platform::kUnmappedErrnoBit) != 0) {
            EXPECT_EQ(code, platform::kUnmappedErrnoBit | errnoValue);
        } else {
            const auto [other, inserted] = errnoOfCode.emplace(code, errnoValue);
            EXPECT_TRUE(inserted) << "errno " << errnoValue << " and " << other->second
                                  << " meet at code " << code;
        }
    }
    EXPECT_EQ(questionnaire::IoErrorText(platform::WindowsCodeFromErrno(ENOPKG)),
              Sjis("I/O エラー (") + std::to_string(platform::kUnmappedErrnoBit | ENOPKG) + ")");
}
#endif

TEST(Platform, FolderNamedLikeAFileOfTheProgramsIsAccessDenied) {
    test_support::TemporaryWorkingFolder folder;
    for (const std::string& name : {std::string("PC-07.ans"), std::string("data.txt"),
                                    platform::FileNameFromText(Sjis("集計結果.csv"))}) {
        std::filesystem::create_directory(test_support::FilePath(name));
        EXPECT_THAT([&] { platform::ReplaceFileAtomically(name, "x"); },
                    FailsWithCode(kAccessDenied))
            << name;
        EXPECT_THAT([&] { platform::ReadWholeFile(name); }, FailsWithCode(kAccessDenied)) << name;
        EXPECT_TRUE(std::filesystem::is_directory(test_support::FilePath(name)));
    }
    EXPECT_EQ(questionnaire::IoErrorText(kAccessDenied),
              Sjis("ファイルへのアクセスが拒否されました"));
    // Nothing left behind by the refused writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(Platform, Cp932RoundTripAndUnconvertibleCharacters) {
    const std::string utf8 = "校内アンケート　ｱｲｳ①";
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.size(), 2 * 8 + 3 + 2u);
    EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
    // Characters code page 932 cannot hold become "?", and the rest of the text survives.
    EXPECT_EQ(platform::Utf8ToCp932("a\xF0\x9F\x98\x80"
                                    "b"),
              "a?b");
    // Not a look-alike either: Windows would write "e" for "é" and "A" for "Å" if it may.
    EXPECT_EQ(platform::Utf8ToCp932("\u00e9\u00c5\u0153"), "???");
    // Bytes that are no CP932 character are shown as the system decodes them, never dropped
    // with the rest of the text.
    for (const std::string_view invalid : {"a\x80"
                                           "b",
                                           "a\x82"}) {
        const std::string decoded = platform::Cp932ToUtf8(invalid);
        EXPECT_GT(decoded.size(), invalid.size() - 1) << invalid;
        EXPECT_EQ(decoded.substr(0, 1), "a");
    }
#ifndef _WIN32
    EXPECT_EQ(platform::Cp932ToUtf8("a\x80"
                                    "b"),
              "a?b");
#endif
}

TEST(Platform, ComputerNameIsTheShortHostName) {
    const std::string name = platform::ComputerName().Cp932;
    EXPECT_EQ(name.find('.'), std::string::npos);
#ifdef _WIN32
    EXPECT_LE(name.size(), 15u);
#else
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string_view hostName(host);
    EXPECT_EQ(name, platform::Utf8ToCp932(hostName.substr(0, hostName.find('.'))));
#endif
}

#ifndef _WIN32
TEST(Platform, LongHostNamesStayWholeOnPosix) {
    // Two computers whose names differ only after the 15th byte must write two answer files,
    // and a host name of the longest length the system allows is a name like any other.
    // A host name of its own needs a UTS namespace, which only a privileged test may make.
    const std::string longest(HOST_NAME_MAX, 'p');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"lab2-student-pc01.school.example", "lab2-student-pc01"},
        {longest, longest},
        {longest.substr(1), longest.substr(1)},
        {longest.substr(2) + ".x", longest.substr(2)},
    };
    constexpr int kNotPermitted = 77;
    for (const auto& [host, expected] : cases) {
        const auto exitCode = test_support::ExitCodeOfChild([&host = host, &expected = expected] {
            if (::unshare(CLONE_NEWUTS) != 0) {
                return errno == EPERM ? kNotPermitted : 2;
            }
            if (::sethostname(host.data(), host.size()) != 0) {
                return 3;
            }
            return platform::ComputerName().Cp932 == expected ? 0 : 1;
        });
        if (exitCode == kNotPermitted) {
            GTEST_SKIP() << "no permission for a UTS namespace";
        }
        EXPECT_EQ(exitCode, 0) << host.size() << " bytes: " << host;
    }
}
#endif

TEST(Platform, WindowsDeviceNamesWithAnyExtensionCaseAndTrailingSpacesOrDots) {
    for (const char* name :
         {"CON",       "con.ans",  "con.ANS",    "CON .ans",    "CON. .ans",   "CON..ans",
          "Con  .ans", "PRN.ans",  "AUX.ans",    "NUL.ans",     "nul",         "COM0.ans",
          "COM1.ans",  "com9.txt", "LPT0.ans",   "LPT1.ans",    "lpt9.ans",    "aux.tar.gz",
          "NUL.",      "CONIN$",   "conin$.ans", "CONOUT$.ANS", "conout$ .ans"}) {
        EXPECT_TRUE(platform::IsWindowsDeviceName(name)) << name;
    }
    for (const char* name :
         {"", ".ans", "PC-07.ans", "CONSOLE.ans", "COM10.ans", "COM.ans", "LPT.ans", "xCON.ans",
          " CON.ans", "CON~1a2b3c4d.ans", "NUL1.ans", ".CON.ans.1a2b3c4d-1-0000000000000000.tmp",
          "COMA.ans", "CONIN.ans", "CONOUT.ans", "CONIN$1.ans", "xCONOUT$.ans"}) {
        EXPECT_FALSE(platform::IsWindowsDeviceName(name)) << name;
    }
}

// A send while a handle holds the old answer open a moment: on this computer (Linux cifs refuses
// the replace and deletes the old file, which goes once the handle closes), or on another
// computer after the name was deleted there (a rename onto that pending deletion vanishes with
// it). Either way the new answer lands once the handle closes, and stays.
TEST(Platform, ReplaceOfAFileHeldOpenAMomentLandsAndStays) {
    for (const bool heldByAnotherComputer : {false, true}) {
        test_support::TemporaryWorkingFolder folder;
        platform::ReplaceFileAtomically("PC-07.ans", "old");
        const std::filesystem::path holderView =
            heldByAnotherComputer ? folder.OtherView() : std::filesystem::current_path();
        auto holder = std::make_unique<std::ifstream>(holderView / "PC-07.ans", std::ios::binary);
        ASSERT_TRUE(holder->is_open()) << heldByAnotherComputer;
        if (heldByAnotherComputer) {
            std::error_code ignored;  // Windows refuses to delete a file held so
            std::filesystem::remove("PC-07.ans", ignored);
        }
        std::thread closer([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.reset();
        });
        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "new"))
            << heldByAnotherComputer;
        closer.join();
        // Longer than a network mount keeps a closed file's handle (cifs: closetimeo=1).
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(platform::ReadPlainFile("PC-07.ans"), std::optional<std::string>("new"))
            << heldByAnotherComputer;
    }
}

TEST(Platform, ReplaceIsAtomicAndReadOnlyFilesAreKept) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("a.txt", "first");
    platform::ReplaceFileAtomically("a.txt", "second");
    EXPECT_EQ(platform::ReadWholeFile("a.txt"), "second");

    test_support::MakeReadOnly("a.txt");
    EXPECT_TRUE(platform::IsReadOnlyFile("a.txt"));
    EXPECT_THROW(platform::ReplaceFileAtomically("a.txt", "third"), questionnaire::IoError);
    const auto identity = platform::IdentityOfPlainFile("a.txt");
    ASSERT_TRUE(identity.has_value());
    EXPECT_FALSE(platform::DeleteListedFile("a.txt", *identity));
    EXPECT_EQ(platform::ReadWholeFile("a.txt"), "second");
}

TEST(Platform, TemporaryFileNamesNameTheirTargetComputerAndWriter) {
    const platform::TemporaryFileWriter writer{0x1a2b3c4d, 4321};
    const std::string name = platform::TemporaryFileName("PC-07.ans", writer, 0xabcdef);
    EXPECT_EQ(name, ".PC-07.ans.1a2b3c4d-4321-0000000000abcdef.tmp");
    EXPECT_EQ(platform::TemporaryFileWriterOf(name, "PC-07.ans"), writer);
    EXPECT_EQ(platform::TemporaryFileWriterOf(".ans.00000000-1-0000000000000000.tmp", "ans"),
              (platform::TemporaryFileWriter{0, 1}));
    for (const char* other : {
             "PC-07.ans", ".PC-07.ans.1a2b3c4d-4321-0000000000abcdef.tm",
             ".PC-07.ans.x.1a2b3c4d-4321-0000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4d-4321-0000000000ABCDEF.tmp",
             ".PC-07.ans.1A2B3C4D-4321-0000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4d--0000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4-4321-0000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4d-43-21-0000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4d-4321-000000000abcdef.tmp",
             ".PC-07.ans.1a2b3c4d-18446744073709551616-0000000000abcdef.tmp",  // over 64 bits
             ".PC-07.ans.1a2b3c4d-123456789012345678901-0000000000abcdef.tmp",
             ".PC-07.ans.4321-0000000000abcdef.tmp",  // a name of the earlier form
         }) {
        EXPECT_EQ(platform::TemporaryFileWriterOf(other, "PC-07.ans"), std::nullopt) << other;
    }
    EXPECT_EQ(platform::TemporaryFileWriterOf(name, "PC-0"), std::nullopt);
    const platform::TemporaryFileWriter largest{0xffffffff, UINT64_MAX};
    EXPECT_EQ(platform::TemporaryFileWriterOf(platform::TemporaryFileName("x", largest, 0), "x"),
              largest);
}

#ifndef _WIN32
TEST(Platform, WriterKilledPartWayLeavesTheOldFileAndItsLeftoverGoesNextTime) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-07.ans", "old");
    const auto leftovers = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (platform::TemporaryFileWriterOf(entry.path().filename().string(), "PC-07.ans")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    // Told of the temporary file the moment the writer creates it, however busy the machine.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ".", IN_CREATE), 0);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // A gigabyte to write at the lowest priority: the writer is still writing when the
        // parent, woken by the creation, kills it. The bytes are made first, at full speed.
        const std::string huge(std::size_t{1} << 30, 'x');
        ::setpriority(PRIO_PROCESS, 0, 19);
        platform::ReplaceFileAtomically("PC-07.ans", huge);
        ::_exit(0);
    }
    pollfd created{watch, POLLIN, 0};
    const bool woken = ::poll(&created, 1, 60'000) == 1;
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(watch);
    ASSERT_TRUE(woken) << "the writer created no temporary file within a minute";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be killed";

    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "old");
    EXPECT_EQ(leftovers().size(), 1u);
    platform::ReplaceFileAtomically("PC-07.ans", "new");
    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "new");
    EXPECT_TRUE(leftovers().empty());
}
#endif

// Sets a file's modification time the given number of seconds back. A Samba server sets the time
// once more when it closes the file's writer, which FUSE (smbnetfs) does a moment after the
// writer closed it: the time is set again until it stays.
void MakeOlder(const std::string& name, int seconds) {
    const auto older = std::filesystem::last_write_time(name) - std::chrono::seconds(seconds);
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::filesystem::last_write_time(name, older);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = std::filesystem::last_write_time(name);
        if (now - older < std::chrono::seconds(2) && older - now < std::chrono::seconds(2)) {
            return;
        }
    }
    ADD_FAILURE() << name << " does not keep a modification time set";
}

TEST(Platform, OnlyThisComputersDeadWritersAndOtherComputersAbandonedFilesAreRemoved) {
    test_support::TemporaryWorkingFolder folder;
    const std::uint32_t thisComputer = platform::ThisComputerTag();
    const std::uint32_t otherComputer = thisComputer ^ 1;
    // No process has this id, on either system.
    constexpr std::uint64_t kGone = 999999999;
    const std::string deadHere = platform::TemporaryFileName("PC-07.ans", {thisComputer, kGone}, 1);
    const std::string otherTarget =
        platform::TemporaryFileName("PC-08.ans", {thisComputer, kGone}, 1);
    // Another computer's writer cannot be asked; its pid means nothing here.
    const std::string writingElsewhere =
        platform::TemporaryFileName("PC-07.ans", {otherComputer, kGone}, 2);
    const std::string abandonedElsewhere =
        platform::TemporaryFileName("PC-07.ans", {otherComputer, kGone}, 3);
    const std::string recentElsewhere =
        platform::TemporaryFileName("PC-07.ans", {otherComputer, kGone}, 4);
    for (const std::string& name :
         {deadHere, otherTarget, writingElsewhere, abandonedElsewhere, recentElsewhere}) {
        test_support::WriteBytes(name, "half");
    }
    MakeOlder(abandonedElsewhere, platform::kAbandonedAfterSeconds + 120);
    MakeOlder(recentElsewhere, platform::kAbandonedAfterSeconds - 120);

    platform::ReplaceFileAtomically("PC-07.ans", "new");

    EXPECT_FALSE(std::filesystem::exists(deadHere));
    EXPECT_FALSE(std::filesystem::exists(abandonedElsewhere));
    EXPECT_TRUE(std::filesystem::exists(otherTarget));
    EXPECT_TRUE(std::filesystem::exists(writingElsewhere));
    EXPECT_TRUE(std::filesystem::exists(recentElsewhere));
    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "new");
}

TEST(Platform, ListsTheWorkingFolder) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("b.ans", "");
    test_support::WriteBytes(".hidden.ans", "");
#ifdef _WIN32
    ::SetFileAttributesA(".hidden.ans", FILE_ATTRIBUTE_HIDDEN);
#endif
    std::filesystem::create_directory("dir.ans");
    auto entries = platform::ListWorkingFolder();
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, ".hidden.ans");
    EXPECT_TRUE(entries[0].IsHiddenOrSystem);
    EXPECT_EQ(entries[1].Name, "b.ans");
    EXPECT_TRUE(entries[1].IsPlainFile);
    EXPECT_FALSE(entries[1].IsHiddenOrSystem);
    EXPECT_FALSE(entries[2].IsPlainFile);
}

#ifndef _WIN32
TEST(Platform, ReplaceKeepsTheModeOwnerAndGroup) {
    test_support::TemporaryWorkingFolder folder;
    for (const ::mode_t mode : {::mode_t{0664}, ::mode_t{0666}, ::mode_t{0640}}) {
        test_support::WriteBytes("shared.ans", "old");
        ASSERT_EQ(::chmod("shared.ans", mode), 0);
        platform::ReplaceFileAtomically("shared.ans", "new");
        struct stat status {};
        ASSERT_EQ(::stat("shared.ans", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(platform::ReadWholeFile("shared.ans"), "new");
    }
    // Root rewriting a pupil's file leaves it the pupil's.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("shared.ans", 4321, 4322), 0);
        platform::ReplaceFileAtomically("shared.ans", "again");
        struct stat status {};
        ASSERT_EQ(::stat("shared.ans", &status), 0);
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }
}

// The extended attributes of a file (never a link's target), by name. A file system that keeps
// no ACL keeps none here: it is not asked for a listing, which on smbnetfs hangs and leaves the
// whole mount failing for a while.
std::map<std::string, std::string> ExtendedAttributes(const std::string& fileName) {
    std::map<std::string, std::string> attributes;
    if (::lgetxattr(fileName.c_str(), "system.posix_acl_access", nullptr, 0) < 0 &&
        (errno == ENOTSUP || errno == EOPNOTSUPP)) {
        return attributes;
    }
    std::string names(65536, '\0');
    const ssize_t size = ::llistxattr(fileName.c_str(), names.data(), names.size());
    EXPECT_GE(size, 0) << std::strerror(errno);
    for (std::size_t start = 0; size > 0 && start < static_cast<std::size_t>(size);) {
        const std::string name = names.c_str() + start;
        start += name.size() + 1;
        std::string value(65536, '\0');
        const ssize_t length =
            ::lgetxattr(fileName.c_str(), name.c_str(), value.data(), value.size());
        EXPECT_GE(length, 0) << name << ": " << std::strerror(errno);
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        attributes[name] = value;
    }
    return attributes;
}

// The bytes of a POSIX ACL as the system keeps it in "system.posix_acl_access" or
// "system.posix_acl_default": a version word, then per entry its tag, permissions and id.
struct AclEntry {
    std::uint16_t Tag;
    std::uint16_t Permissions;
    std::uint32_t Id = UINT32_MAX;
};
std::string AclBytes(const std::vector<AclEntry>& entries) {
    std::string bytes;
    const auto append = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    append(2, 4);
    for (const AclEntry& entry : entries) {
        append(entry.Tag, 2);
        append(entry.Permissions, 2);
        append(entry.Id, 4);
    }
    return bytes;
}
constexpr std::uint16_t kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10,
                        kAclOther = 0x20;
// user::rw-, user:daemon:rw-, group::r--, mask::rw-, other::---
const std::string kDaemonMayWrite = AclBytes(
    {{kAclUserObj, 6}, {kAclUser, 6, 1}, {kAclGroupObj, 4}, {kAclMask, 6}, {kAclOther, 0}});

std::string SetAttributeOrSkipReason(const char* fileName, const char* name,
                                     const std::string& value) {
    if (::setxattr(fileName, name, value.data(), value.size(), 0) == 0) {
        return {};
    }
    return std::string("the test folder's file system keeps no ") + name + " (" +
           std::strerror(errno) + ")";
}

::mode_t ModeOf(const std::string& fileName) {
    struct stat status {};
    EXPECT_EQ(::lstat(fileName.c_str(), &status), 0) << fileName;
    return status.st_mode & 07777;
}

TEST(Platform, ReplaceKeepsTheExtendedAttributesAndTheAcl) {
    test_support::TemporaryWorkingFolder folder;
    const std::string result = platform::FileNameFromText(Sjis("集計結果.csv"));
    test_support::WriteBytes(result, "old");
    for (const auto& [name, value] : {std::pair<const char*, std::string>{"user.school", "2-1"},
                                      {"system.posix_acl_access", kDaemonMayWrite}}) {
        const std::string skipReason = SetAttributeOrSkipReason(result.c_str(), name, value);
        if (!skipReason.empty()) {
            GTEST_SKIP() << skipReason;
        }
    }
    const auto attributes = ExtendedAttributes(result);
    const ::mode_t mode = ModeOf(result);
    ASSERT_EQ(mode, 0660);  // the ACL's mask is the mode's group class

    platform::ReplaceFileAtomically(result, "new");

    EXPECT_EQ(platform::ReadWholeFile(result), "new");
    // The owning group still reads only; the named user still writes.
    EXPECT_EQ(ExtendedAttributes(result), attributes);
    EXPECT_EQ(ModeOf(result), mode);
}

TEST(Platform, ANewFileGetsWhatTheSystemGivesANewFile) {
    // Written readable by its owner alone, the new file must end as a file created the usual
    // way in the same folder: the umask applies, or the folder's default ACL where it has one.
    struct Case {
        ::mode_t Umask;
        std::string DefaultAcl;
    };
    const std::vector<Case> cases = {
        {022, ""},
        {027, ""},
        {077, AclBytes({{kAclUserObj, 7},
                        {kAclUser, 6, 1},
                        {kAclGroupObj, 5},
                        {kAclMask, 7},
                        {kAclOther, 4}})},
    };
    const ::mode_t previousUmask = ::umask(022);
    for (const Case& test : cases) {
        test_support::TemporaryWorkingFolder folder;
        ::umask(test.Umask);
        if (!test.DefaultAcl.empty()) {
            const std::string skipReason =
                SetAttributeOrSkipReason(".", "system.posix_acl_default", test.DefaultAcl);
            if (!skipReason.empty()) {
                std::cout << "[ skipped  ] the default ACL case: " << skipReason << std::endl;
                continue;
            }
        }
        const int reference = ::open("reference", O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(reference, 0);
        ::close(reference);
        platform::ReplaceFileAtomically("PC-07.ans", "new");
        EXPECT_EQ(ModeOf("PC-07.ans"), ModeOf("reference")) << std::oct << test.Umask;
        EXPECT_EQ(ExtendedAttributes("PC-07.ans"), ExtendedAttributes("reference"))
            << std::oct << test.Umask;
    }
    ::umask(previousUmask);
}

TEST(Platform, SymbolicLinksAreNeitherPlainFilesNorFollowed) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("secret.txt", "teacher only");
    test_support::MakeReadOnly("secret.txt");
    std::filesystem::create_symlink("secret.txt", "x.ans");
    std::filesystem::create_symlink("secret.txt", "data.txt");

    for (const auto& entry : platform::ListWorkingFolder()) {
        EXPECT_EQ(entry.IsPlainFile, entry.Name == "secret.txt") << entry.Name;
    }
    EXPECT_EQ(platform::ReadPlainFile("x.ans"), std::nullopt);
    EXPECT_THAT([] { platform::ReadWholeFile("data.txt"); }, FailsWithCode(kAccessDenied));
    // A link is never listed for deletion, and one put in place of a listed file is neither
    // deleted nor followed.
    EXPECT_EQ(platform::IdentityOfPlainFile("x.ans"), std::nullopt);
    test_support::WriteBytes("y.ans", "answer");
    const auto listed = platform::IdentityOfPlainFile("y.ans");
    ASSERT_TRUE(listed.has_value());
    std::filesystem::remove("y.ans");
    std::filesystem::create_symlink("secret.txt", "y.ans");
    EXPECT_FALSE(platform::DeleteListedFile("y.ans", *listed));
    EXPECT_TRUE(std::filesystem::is_symlink("y.ans"));
    EXPECT_EQ(platform::ReadWholeFile("secret.txt"), "teacher only");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              4);
}

TEST(Platform, AFifoInPlaceOfAFileIsNoPlainFileAndNeverBlocks) {
    test_support::TemporaryWorkingFolder folder;
    ASSERT_EQ(::mkfifo("PC-07.ans", 0666), 0);
    ASSERT_EQ(::mkfifo("data.txt", 0666), 0);
    // No writer ever opens the FIFOs: a blocking open would wait for ever.
    const auto exitCode = test_support::ExitCodeOfChild([] {
        if (platform::ReadPlainFile("PC-07.ans") != std::nullopt) {
            return 1;
        }
        try {
            platform::ReadWholeFile("data.txt");
        } catch (const IoError& error) {
            return error.SystemCode() == kAccessDenied ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(exitCode, 0) << (exitCode.has_value() ? "" : "the read hung");
}
#endif

TEST(Platform, AFileNamedFromATextHasThatNameOnDisk) {
    test_support::TemporaryWorkingFolder folder;
    const std::string name = platform::FileNameFromText(Sjis("集計結果.csv"));
    platform::ReplaceFileAtomically(name, "x");
    // Whatever code page the system gives narrow names, the file is 集計結果.csv, and the
    // listing gives the same name back.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(u8"集計結果.csv")));
    const auto entries = platform::ListWorkingFolder();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, name);
}

}  // namespace

#ifdef _WIN32
namespace {

HANDLE OpenForReading(const char* name, DWORD share) {
    return ::CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

TEST(WindowsPlatform, ReplaceWaitsOutAShortReadByTheTally) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-01.ans", "old");
    // Readers open with read and delete sharing, as ReadWholeFile does; the tally holds a
    // file only for the moment it reads it, and the replace retries meanwhile.
    const HANDLE reader = OpenForReading("PC-01.ans", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader lets go once the replace is under way (its temporary file is there), so the
    // replace meets the held file and must wait it out, however slow the machine.
    std::thread closeSoon([reader] {
        const auto replaceStarted = [] {
            return std::distance(std::filesystem::directory_iterator("."),
                                 std::filesystem::directory_iterator()) > 1;
        };
        for (int poll = 0; poll < 60'000 && !replaceStarted(); ++poll) {
            ::Sleep(1);
        }
        ::CloseHandle(reader);
    });
    EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-01.ans", "new"));
    closeSoon.join();
    EXPECT_EQ(platform::ReadWholeFile("PC-01.ans"), "new");
}

TEST(WindowsPlatform, FileHeldWithoutSharingGivesTheSystemsCode) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("result.csv", "old");
    // A spreadsheet holding the file open without delete sharing blocks the replace.
    const HANDLE holder = OpenForReading("result.csv", FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_THAT([] { platform::ReplaceFileAtomically("result.csv", "new"); },
                Throws<IoError>(Property(&IoError::SystemCode, ::testing::AnyOf(5, 32))));
    ::CloseHandle(holder);
    EXPECT_EQ(platform::ReadWholeFile("result.csv"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WindowsPlatform, ReplaceKeepsTheAttributes) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-01.ans", "old");
    ASSERT_TRUE(::SetFileAttributesA("PC-01.ans", FILE_ATTRIBUTE_HIDDEN));
    platform::ReplaceFileAtomically("PC-01.ans", "new");
    const DWORD attributes = ::GetFileAttributesA("PC-01.ans");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(platform::ReadWholeFile("PC-01.ans"), "new");
}

// The access control list (DACL) of a file, in the system's text form.
std::wstring AccessControlListOf(const wchar_t* fileName) {
    DWORD needed = 0;
    ::GetFileSecurityW(fileName, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<unsigned char> descriptor(needed);
    if (needed == 0 || !::GetFileSecurityW(fileName, DACL_SECURITY_INFORMATION, descriptor.data(),
                                           needed, &needed)) {
        ADD_FAILURE() << "no security descriptor: " << ::GetLastError();
        return {};
    }
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        ADD_FAILURE() << "no text form: " << ::GetLastError();
        return {};
    }
    std::wstring dacl(text);
    ::LocalFree(text);
    return dacl;
}

// The security identifier of the user the process runs as, in the system's text form.
std::wstring ThisUsersSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD needed = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> user(needed);
    std::wstring sid;
    wchar_t* text = nullptr;
    if (needed != 0 && ::GetTokenInformation(token, TokenUser, user.data(), needed, &needed) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
        sid = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}

TEST(WindowsPlatform, ReplaceKeepsTheAccessControlList) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("result.csv", "old");
    platform::ReplaceFileAtomically("fresh.csv", "new");
    // A list of its own, not the one a new file in the folder inherits: the teacher alone.
    const std::wstring user = ThisUsersSid();
    ASSERT_FALSE(user.empty());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        (L"D:P(A;;FA;;;" + user + L")").c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    const BOOL set = ::SetFileSecurityW(L"result.csv", DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
    ASSERT_TRUE(set) << ::GetLastError();
    const std::wstring dacl = AccessControlListOf(L"result.csv");
    ASSERT_TRUE(dacl != AccessControlListOf(L"fresh.csv"));

    platform::ReplaceFileAtomically("result.csv", "new");

    EXPECT_TRUE(AccessControlListOf(L"result.csv") == dacl)
        << std::string(dacl.begin(), dacl.end());
    EXPECT_EQ(platform::ReadWholeFile("result.csv"), "new");
}

// Whether the access control list of a file lets the user this process runs as write and
// delete it, as the system checks an opening.
bool LetsThisUserWriteAndDelete(const wchar_t* fileName) {
    DWORD needed = 0;
    constexpr SECURITY_INFORMATION kParts =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    ::GetFileSecurityW(fileName, kParts, nullptr, 0, &needed);
    std::vector<unsigned char> descriptor(needed);
    HANDLE processToken = nullptr;
    HANDLE token = nullptr;
    if (needed == 0 || !::GetFileSecurityW(fileName, kParts, descriptor.data(), needed, &needed) ||
        !::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &processToken)) {
        ADD_FAILURE() << "no security descriptor or token: " << ::GetLastError();
        return false;
    }
    const BOOL duplicated = ::DuplicateToken(processToken, SecurityImpersonation, &token);
    ::CloseHandle(processToken);
    if (!duplicated) {
        ADD_FAILURE() << "no token to check with: " << ::GetLastError();
        return false;
    }
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const BOOL checked = ::AccessCheck(descriptor.data(), token, FILE_GENERIC_WRITE | DELETE,
                                       &mapping, &privileges, &privilegesSize, &granted, &allowed);
    ::CloseHandle(token);
    EXPECT_TRUE(checked) << ::GetLastError();
    return checked && allowed;
}

// Under wine as root: gives the file to another account (uid 1001) through the host's chown,
// as a file another pupil wrote on a Linux share is; wine then makes up its list from that
// owner and its mode. An empty text when done, else why not.
std::string GiveToAnotherAccountUnderWine(const wchar_t* fileName) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const FARPROC spawnAddress = ::GetProcAddress(ntdll, "__wine_unix_spawnvp");
    const FARPROC unixNameAddress = ::GetProcAddress(kernel32, "wine_get_unix_file_name");
    if (spawnAddress == nullptr || unixNameAddress == nullptr) {
        return "not under wine";
    }
    using Spawn = LONG(__stdcall*)(char* const*, int);
    using UnixName = char*(__stdcall*)(const wchar_t*);
    Spawn spawn = nullptr;
    UnixName unixName = nullptr;
    std::memcpy(&spawn, &spawnAddress, sizeof spawn);
    std::memcpy(&unixName, &unixNameAddress, sizeof unixName);
    wchar_t fullName[MAX_PATH] = {};
    if (::GetFullPathNameW(fileName, MAX_PATH, fullName, nullptr) == 0) {
        return "no full path";
    }
    char* path = unixName(fullName);
    if (path == nullptr) {
        return "no host path";
    }
    char chown[] = "/bin/chown";
    char owner[] = "1001:1001";
    char* arguments[] = {chown, owner, path, nullptr};
    const LONG status = spawn(arguments, TRUE);
    ::HeapFree(::GetProcessHeap(), 0, path);
    return status == 0 ? "" : "the host's chown failed (not root?)";
}

TEST(WindowsPlatform, ACopiedAccessControlListNeverLocksTheWriterOut) {
    // Lists another account's file may show: that account may do anything; everybody, the
    // writer among them, may read and write but not delete, or only read (the read-only
    // attribute cleared, as a share may show it). Wine keeps no such list of its own (it makes
    // one up from the owner and the mode), so there the file is given to another account.
    struct Case {
        const wchar_t* List;  // nullptr: the file given to another account under wine
    };
    const std::vector<Case> cases = {
        {L"D:P(A;;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)(A;;FRFW;;;WD)"},
        {L"D:P(A;;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)(A;;FR;;;WD)"},
        {nullptr},
    };
    for (const Case& test : cases) {
        const std::string shown = test.List == nullptr
                                      ? std::string("another account's file")
                                      : std::string(test.List, test.List + std::wcslen(test.List));
        test_support::TemporaryWorkingFolder folder;
        platform::ReplaceFileAtomically("PC-07.ans", "old");
        if (test.List != nullptr) {
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                test.List, SDDL_REVISION_1, &descriptor, nullptr));
            const BOOL set =
                ::SetFileSecurityW(L"PC-07.ans", DACL_SECURITY_INFORMATION, descriptor);
            ::LocalFree(descriptor);
            ASSERT_TRUE(set) << ::GetLastError();
            ASSERT_TRUE(::SetFileAttributesW(L"PC-07.ans", FILE_ATTRIBUTE_NORMAL));
        } else if (const std::string skipReason = GiveToAnotherAccountUnderWine(L"PC-07.ans");
                   !skipReason.empty()) {
            std::cout << "[ skipped  ] " << shown << ": " << skipReason << std::endl;
            continue;
        }
        ASSERT_FALSE(platform::IsReadOnlyFile("PC-07.ans")) << shown;

        // The list would keep the writer from its own file: the new file keeps the folder's.
        platform::ReplaceFileAtomically("PC-07.ans", "second");
        EXPECT_TRUE(LetsThisUserWriteAndDelete(L"PC-07.ans")) << shown;
        EXPECT_FALSE(platform::IsReadOnlyFile("PC-07.ans")) << shown;
        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "third")) << shown;
        EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "third") << shown;
        const HANDLE file = ::CreateFileW(L"PC-07.ans", GENERIC_WRITE | DELETE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << shown << ": " << ::GetLastError();
        ::CloseHandle(file);
        EXPECT_TRUE(::DeleteFileW(L"PC-07.ans")) << shown << ": " << ::GetLastError();
    }
}

TEST(WindowsPlatform, SystemCodesOfRealFailures) {
    test_support::TemporaryWorkingFolder folder;
    EXPECT_THAT([] { platform::ReadWholeFile("missing.ans"); }, FailsWithCode(2));
    platform::ReplaceFileAtomically("held.ans", "x");
    const HANDLE exclusive = ::CreateFileA("held.ans", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_THAT([] { platform::ReadWholeFile("held.ans"); }, FailsWithCode(32));
    ::CloseHandle(exclusive);
}

}  // namespace
#endif
