// The private working folder of the teachers' guide on Linux, tried by three users: two pupils
// and their teacher, each a process of a user id of its own (no account needed):
//   folder        owner the teacher, group "teachers" (the teacher's, no pupil's), mode 3773
//                 (drwxrws-wt): pupils, neither owner nor in the group, may pass through and
//                 create files but not list them; the sticky bit lets only a file's owner (and
//                 the folder's) rename or delete it; the set-group-ID bit gives every new file
//                 the group "teachers";
//   umask 027     on every computer, so a new answer file is rw-r-----: its writer and the
//                 teachers;
//   data.txt      mode 644, for everyone to read;
//   集計結果.csv  made by the teacher beforehand with mode 640: a rewrite keeps the mode, and no
//                 pupil can put a file of that name (and mode) there first.
// Switching users needs root: the test is skipped with the reason otherwise.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/errno_codes.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "submitted_rows.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/recording_display.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"

namespace {

namespace platform = questionnaire::platform;

struct User {
    std::string Name;  // for messages
    uid_t Uid;
    gid_t Gid;
};

constexpr gid_t kTeachers = 61000;
constexpr gid_t kPupils = 61001;  // both pupils are in it: it must give them nothing
const User kTeacher{"the teacher", 61010, kTeachers};
const User kPupil1{"pupil PC-01", 61011, kPupils};
const User kPupil2{"pupil PC-02", 61012, kPupils};
constexpr std::uint64_t kSeed = 15;

const std::string kDone = "done";
const std::string kAccessDenied =
    "error " + std::to_string(questionnaire::system_error_code::AccessDenied);

// Runs body in a child process that has become the user, with umask 027, and returns what
// body returned (a failure to become the user, or a child that ends otherwise, as a text too).
std::string AsUser(const User& user, const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string report;
        const gid_t groups[] = {user.Gid};
        if (::setgroups(1, groups) != 0 || ::setresgid(user.Gid, user.Gid, user.Gid) != 0 ||
            ::setresuid(user.Uid, user.Uid, user.Uid) != 0) {
            report = "cannot become " + user.Name + ": " + std::strerror(errno);
        } else {
            ::umask(027);
            try {
                report = body();
            } catch (const std::exception& error) {
                report = std::string("failed: ") + error.what();
            }
        }
        std::string_view rest = report;
        while (!rest.empty()) {
            const ssize_t written = ::write(ends[1], rest.data(), rest.size());
            if (written <= 0) {
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count > 0) {
            report.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the process of " + user.Name + " ended abnormally";
    }
    return report;
}

// "done", or the system code (Windows numbering) of the failure.
std::string Outcome(const std::function<void()>& action) {
    try {
        action();
        return kDone;
    } catch (const questionnaire::IoError& error) {
        return "error " + std::to_string(error.SystemCode());
    }
}

std::string Sjis(const std::string& utf8) {
    return platform::Utf8ToCp932(utf8);
}

// The sheet a pupil's computer sends at its submit-th press.
questionnaire::AnswerSheet SheetOf(const std::string& computer, int submit) {
    return stress::SubmittedSheet(
        questionnaire::ParseQuestionnaireDefinition(stress::DefinitionFileBytes()), Sjis(computer),
        submit, kSeed);
}

// What Dovrel's send button does: the questionnaire read from data.txt, the computer's answer
// file written. Only the computer name is the test's, so that two pupils can share this host.
std::string Submit(const std::string& computer, int submit) {
    return Outcome([&] {
        questionnaire::WriteAnswerFile(stress::SubmittedSheet(
            questionnaire::ReadQuestionnaireDefinition(), Sjis(computer), submit, kSeed));
    });
}

std::string AnswerFile(const std::string& computer) {
    return questionnaire::AnswerFileName(Sjis(computer));
}

// The names in the folder, as its owner lists them.
std::string ListingOf() {
    std::set<std::string> names;
    for (const platform::FolderEntry& entry : platform::ListWorkingFolder()) {
        names.insert(entry.Name);
    }
    std::string listing;
    for (const std::string& name : names) {
        listing += name + " ";
    }
    return listing;
}

std::string ListingOf(const std::vector<std::string>& names) {
    std::set<std::string> sorted(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : sorted) {
        listing += name + " ";
    }
    return listing;
}

// Owner, group and permission bits of a file, as the teacher sees them.
std::string Permissions(const std::string& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
        return "missing";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %04o", static_cast<unsigned>(status.st_uid),
                  static_cast<unsigned>(status.st_gid), status.st_mode & 07777u);
    return text;
}

std::string PermissionsOf(const User& owner, unsigned mode) {
    char text[64];
    std::snprintf(text, sizeof text, "%u:%u %04o", static_cast<unsigned>(owner.Uid),
                  static_cast<unsigned>(kTeachers), mode);
    return text;
}

// A tally run by the teacher: the number of answer files and every row, as text.
std::string TallyText() {
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ReadQuestionnaireDefinition());
    tally_test::RecordingDisplay display;
    const std::size_t count = tally::RunTally(tables, display);
    std::string text = std::to_string(count) + " files";
    for (const tally::AnswerRow& row : tables.AnswerTable) {
        for (const std::string& slot : row) {
            text += "|" + platform::Cp932ToUtf8(slot);
        }
    }
    return text;
}

std::string ExpectedTallyText(const std::vector<questionnaire::AnswerSheet>& sheets) {
    std::string text = std::to_string(sheets.size()) + " files";
    for (const questionnaire::AnswerSheet& sheet : sheets) {
        for (const std::string& slot : stress::RowOf(sheet)) {
            text += "|" + platform::Cp932ToUtf8(slot);
        }
    }
    return text;
}

TEST(PrivateFolder, PupilsWriteTheirOwnAnswersOnlyAndTheTeacherTalliesAndDeletesThemAll) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "switching to the users of a pupil and a teacher needs root";
    }
    test_support::TemporaryWorkingFolder folder;
    // The folder as the guide sets it up (chown teacher:teachers; chmod 3773).
    ASSERT_EQ(::chown(".", kTeacher.Uid, kTeachers), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(".", 03773), 0) << std::strerror(errno);
    const std::string resultFile = tally::ResultFileName();
    ASSERT_EQ(AsUser(kTeacher,
                     [&] {
                         test_support::WriteBytes("data.txt", stress::DefinitionFileBytes());
                         const int made = ::open(resultFile.c_str(),
                                                 O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
                         if (::chmod("data.txt", 0644) != 0 || made < 0 || ::close(made) != 0) {
                             return std::string(std::strerror(errno));
                         }
                         return kDone;
                     }),
              kDone);

    // Each pupil sends, and sends again: the second answers replace the first.
    struct Pupil {
        const User& Who;
        std::string Computer;
        std::string Other;  // the other pupil's computer
    };
    const Pupil pupils[] = {{kPupil1, "PC-01", "PC-02"}, {kPupil2, "PC-02", "PC-01"}};
    for (int submit = 0; submit < 2; ++submit) {
        for (const Pupil& pupil : pupils) {
            EXPECT_EQ(AsUser(pupil.Who, [&] { return Submit(pupil.Computer, submit); }), kDone)
                << pupil.Who.Name << ", submit " << submit + 1;
        }
    }
    const std::vector<questionnaire::AnswerSheet> sent = {SheetOf("PC-01", 1), SheetOf("PC-02", 1)};
    const std::string expectedTally = ExpectedTallyText(sent);
    EXPECT_EQ(AsUser(kTeacher, TallyText), expectedTally);

    // What one pupil may and may not do to the other's file, the result file and data.txt.
    struct Attempt {
        const char* What;
        std::function<std::string(const Pupil&)> Run;
        std::string Expected;
    };
    const auto read = [](const std::string& name) {
        return Outcome([&] { platform::ReadWholeFile(name); });
    };
    const auto replace = [](const std::string& name) {
        return Outcome([&] { platform::ReplaceFileAtomically(name, "forged\r\n"); });
    };
    // What any program may try, a file manager or a text editor: the system call itself.
    const auto remove = [](const std::string& name) {
        if (::unlink(name.c_str()) != 0) {
            return "error " + std::to_string(platform::WindowsCodeFromErrno(errno));
        }
        return kDone;
    };
    const Attempt attempts[] = {
        {"list the folder",
         [](const Pupil&) {
             DIR* listing = ::opendir(".");
             if (listing == nullptr) {
                 return "error " + std::to_string(platform::WindowsCodeFromErrno(errno));
             }
             ::closedir(listing);
             return kDone;
         },
         kAccessDenied},
        // A listing refused is an error, never an empty folder.
        {"list the answer files",
         [](const Pupil&) { return Outcome([] { tally::ListAnswerFiles(); }); }, kAccessDenied},
        {"read data.txt", [&](const Pupil&) { return read("data.txt"); }, kDone},
        {"read its own answers", [&](const Pupil& p) { return read(AnswerFile(p.Computer)); },
         kDone},
        {"read the other's answers", [&](const Pupil& p) { return read(AnswerFile(p.Other)); },
         kAccessDenied},
        {"replace the other's answers",
         [&](const Pupil& p) { return replace(AnswerFile(p.Other)); }, kAccessDenied},
        {"delete the other's answers", [&](const Pupil& p) { return remove(AnswerFile(p.Other)); },
         kAccessDenied},
        {"read the result file", [&](const Pupil&) { return read(resultFile); }, kAccessDenied},
        {"replace the result file", [&](const Pupil&) { return replace(resultFile); },
         kAccessDenied},
        {"delete the result file", [&](const Pupil&) { return remove(resultFile); }, kAccessDenied},
        {"replace data.txt", [&](const Pupil&) { return replace("data.txt"); }, kAccessDenied},
        {"delete data.txt", [&](const Pupil&) { return remove("data.txt"); }, kAccessDenied},
        {"delete all answer files", [](const Pupil&) { return Outcome(tally::DeleteAnswerFiles); },
         kAccessDenied},
    };
    for (const Pupil& pupil : pupils) {
        for (const Attempt& attempt : attempts) {
            EXPECT_EQ(AsUser(pupil.Who, [&] { return attempt.Run(pupil); }), attempt.Expected)
                << pupil.Who.Name << ": " << attempt.What;
        }
    }

    // Nothing changed: both answers as sent, no temporary file left, each answer file readable
    // by its writer and the teachers only, the result file still the teachers' only.
    const std::string answers1 = AnswerFile("PC-01");
    const std::string answers2 = AnswerFile("PC-02");
    EXPECT_EQ(AsUser(kTeacher,
                     [&] {
                         return ListingOf() + "| " + platform::ReadWholeFile(answers1) + "| " +
                                platform::ReadWholeFile(answers2) + "| " +
                                platform::ReadWholeFile("data.txt");
                     }),
              ListingOf({"data.txt", resultFile, answers1, answers2}) + "| " +
                  questionnaire::FormatAnswerFile(sent[0]) + "| " +
                  questionnaire::FormatAnswerFile(sent[1]) + "| " + stress::DefinitionFileBytes());
    EXPECT_EQ(Permissions(answers1), PermissionsOf(kPupil1, 0640));
    EXPECT_EQ(Permissions(answers2), PermissionsOf(kPupil2, 0640));
    EXPECT_EQ(Permissions(resultFile), PermissionsOf(kTeacher, 0640));

    // The teacher's tally still counts both; the teacher's deletion removes both.
    EXPECT_EQ(AsUser(kTeacher, TallyText), expectedTally);
    EXPECT_EQ(AsUser(kTeacher,
                     [] {
                         tally::DeleteAnswerFiles();
                         return ListingOf();
                     }),
              ListingOf({"data.txt", resultFile}));
}

}  // namespace
