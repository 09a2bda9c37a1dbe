#include "questionnaire/answer_sheet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

using questionnaire::AnswerSheet;
using questionnaire::QuestionKind;
using test_support::ReadBytes;
using test_support::Sjis;
using test_support::SjisLines;
namespace fs = std::filesystem;

AnswerSheet Pc07Sheet() {
    return {"PC-07",
            Sjis("1年2組5番"),
            {{1, QuestionKind::SingleChoice, {false, true, false}, ""},
             {2, QuestionKind::MultipleChoice, {true, false, false, true}, ""},
             {3, QuestionKind::FreeText, {}, Sjis("楽しみです。晴れるといいな。")}}};
}

TEST(AnswerFile, FormatsTheSheetLineByLine) {
    EXPECT_EQ(questionnaire::FormatAnswerFile(Pc07Sheet()),
              SjisLines({"PC-07", "1年2組5番", "[Q1R]", "0", "1", "0", "[Q2C]", "1", "0", "0", "1",
                         "[Q3T]", "楽しみです。晴れるといいな。", "[END]"}));
}

TEST(AnswerFile, EdgeShapes) {
    EXPECT_EQ(questionnaire::FormatAnswerFile({"", "", {}}), "\r\n\r\n[END]\r\n");
    const AnswerSheet tenth{"pc",
                            "[Q1R]",
                            {{10, QuestionKind::FreeText, {}, "[END]"},
                             {10, QuestionKind::SingleChoice, {}, ""},
                             {10, QuestionKind::MultipleChoice, {false}, ""}}};
    EXPECT_EQ(questionnaire::FormatAnswerFile(tenth),
              "pc\r\n[Q1R]\r\n[Q10T]\r\n[END]\r\n[Q10R]\r\n[Q10C]\r\n0\r\n[END]\r\n");
}

TEST(AnswerFile, NameAndFreeTextStayOneLineEach) {
    // Line breaks typed into a multi-line field, or handed in by any caller: the file keeps its
    // shape, the text's lines joined with nothing between them. A pasted Ctrl+Z would end the
    // file for the tally at the start of a line: it is left out like the line breaks.
    const AnswerSheet sheet{
        "PC-07",
        Sjis("\x1a"
             "1年\r\n2組\n5番\r"),
        {{1, QuestionKind::FreeText, {}, Sjis("楽しみです。\r\n晴れるといいな。")},
         {2, QuestionKind::FreeText, {}, "a\rb\n\nc"},
         {3, QuestionKind::FreeText, {}, "\r\n"},
         {4, QuestionKind::FreeText, {}, "\x1a[END]\x1a"}}};
    const std::string bytes = questionnaire::FormatAnswerFile(sheet);
    EXPECT_EQ(bytes, SjisLines({"PC-07", "1年2組5番", "[Q1T]", "楽しみです。晴れるといいな。",
                                "[Q2T]", "abc", "[Q3T]", "", "[Q4T]", "[END]", "[END]"}));
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
}

TEST(AnswerFile, ComputerNameNeverActsAsAPath) {
    EXPECT_EQ(questionnaire::FileSafeComputerName("PC-07"), "PC-07");
    EXPECT_EQ(questionnaire::FileSafeComputerName("../a/b\\c:d\x01"), ".._a_b_c_d_");
    // The trail byte of ソ is 0x5C, the byte of '\'; the character stays whole.
    EXPECT_EQ(questionnaire::FileSafeComputerName(Sjis("ソ\\")), Sjis("ソ_"));
}

// The answer file's computer name for a computer the system names utf8Name.
std::string AnswerNameOf(std::string_view utf8Name) {
    return questionnaire::AnswerComputerName(
        questionnaire::platform::ComputerNameFromSystemName(utf8Name));
}

TEST(AnswerFile, ComputerNamesThatMustChangeStayApart) {
    // Names that become one file-safe name (no CP932 form for ä, ö, é; ':' and '*' forbidden in
    // file names): each keeps a file of its own, the file-safe name followed by "~" and eight
    // lowercase hexadecimal digits.
    const std::vector<std::pair<std::string, std::vector<std::string>>> alike = {
        {"pc-_", {"pc-ä", "pc-ö", "pc-é"}},
        {"PC_07", {"PC:07", "PC*07"}},
    };
    std::set<std::string> names;
    for (const auto& [safe, group] : alike) {
        for (const std::string& system : group) {
            const std::string name = AnswerNameOf(system);
            ASSERT_EQ(name.size(), safe.size() + 9) << system << " gave " << name;
            EXPECT_EQ(name.substr(0, safe.size() + 1), safe + "~") << system;
            EXPECT_EQ(name.find_first_not_of("0123456789abcdef", safe.size() + 1),
                      std::string::npos)
                << system << " gave " << name;
            EXPECT_TRUE(names.insert(name).second) << system << " shares " << name;
        }
    }
    // Names that need no change stay exactly as they are, PC_07 among them.
    for (const std::string_view system : {"PC_07", "PC-07", "パソコン01", ""}) {
        const std::string name = AnswerNameOf(system);
        EXPECT_EQ(name, Sjis(system));
        EXPECT_TRUE(names.insert(name).second) << system << " shares " << name;
    }
    // Only the name before the first dot counts, for the tag as well.
    EXPECT_EQ(AnswerNameOf("pc-ä.school.example"), AnswerNameOf("pc-ä"));

    // Each name is a file name of its own, and line 1 of its answer file is its base name.
    test_support::TemporaryWorkingFolder folder;
    for (const std::string& name : names) {
        questionnaire::WriteAnswerFile({name, "", {}});
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(names.size()));
    for (const std::string& name : names) {
        EXPECT_EQ(ReadBytes(test_support::FilePath(questionnaire::AnswerFileName(name))),
                  name + "\r\n\r\n[END]\r\n");
    }
}

TEST(AnswerFile, ComputerNamesOfWindowsDevicesAreNeverFileNames) {
    // A computer named after a device (any letter case) would write a file that Windows opens
    // as the device: such a name gets its tag, as any name that cannot stand as it is.
    std::set<std::string> names;
    for (const std::string_view system :
         {"con", "CON", "Con", "prn", "aux", "nul", "NUL", "com0", "COM1", "com9", "lpt0", "LPT1",
          "lpt9", "con.school.example", "CON ", "conin$", "CONIN$", "conout$"}) {
        const std::string name = AnswerNameOf(system);
        const std::string_view shortName = system.substr(0, system.find('.'));
        ASSERT_EQ(name.size(), shortName.size() + 9) << system << " gave " << name;
        EXPECT_EQ(name.substr(0, shortName.size() + 1), std::string(shortName) + "~") << system;
        EXPECT_FALSE(
            questionnaire::platform::IsWindowsDeviceName(questionnaire::AnswerFileName(name)))
            << system << " gave " << name;
        names.insert(name);
    }
    // "con" and "con.school.example" are one computer name.
    EXPECT_EQ(names.size(), 17u);
    // Names that only look like one stay as they are.
    for (const std::string_view system :
         {"console", "com10", "lpt", "com", "xcon", "pc-con", "nul1", "auxiliary", "conin",
          "conout", "conin$1", "xconout$"}) {
        EXPECT_EQ(AnswerNameOf(system), system);
    }
}

TEST(AnswerFile, WritesAndReplacesTheComputersFile) {
    test_support::TemporaryWorkingFolder folder;
    AnswerSheet sheet = Pc07Sheet();
    questionnaire::WriteAnswerFile(sheet);
    sheet.Sections = {};
    questionnaire::WriteAnswerFile(sheet);

    EXPECT_EQ(ReadBytes("PC-07.ans"), "PC-07\r\n" + Sjis("1年2組5番") + "\r\n[END]\r\n");
    // Only the answer file is left: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(AnswerFile, ReadOnlyAnswerFileIsRefusedAndKept) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC-07.ans", "old");
    test_support::MakeReadOnly("PC-07.ans");
    EXPECT_THAT([] { questionnaire::WriteAnswerFile(Pc07Sheet()); },
                test_support::FailsWithSystemCode(5));
    EXPECT_EQ(ReadBytes("PC-07.ans"), "old");
}

TEST(AnswerFile, FullDiskKeepsThePreviousFile) {
    test_support::SmallDiskWorkingFolder disk(64 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.SkipReason();
    }
    questionnaire::WriteAnswerFile(Pc07Sheet());
    const std::string previous = ReadBytes("PC-07.ans");
    disk.FillUp();

    AnswerSheet larger = Pc07Sheet();
    larger.RespondentName = std::string(100000, 'x');
    EXPECT_THAT([&] { questionnaire::WriteAnswerFile(larger); },
                test_support::FailsWithSystemCode(112));
    EXPECT_EQ(ReadBytes("PC-07.ans"), previous);
    fs::remove("filler");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace
