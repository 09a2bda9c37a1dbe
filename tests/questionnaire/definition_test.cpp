#include "questionnaire/definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

using questionnaire::ParseQuestionnaireDefinition;
using questionnaire::QuestionDefinition;
using questionnaire::QuestionKind;
using test_support::Sjis;
using test_support::SjisTexts;

constexpr auto R = QuestionKind::SingleChoice;
constexpr auto C = QuestionKind::MultipleChoice;
constexpr auto T = QuestionKind::FreeText;

TEST(QuestionnaireDefinition, ReadsTheWorkedExampleFromTheWorkingFolder) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes(
        "data.txt", test_support::ReadBytes(test_support::TestData("worked_example_data.txt")));

    const auto definition = questionnaire::ReadQuestionnaireDefinition();

    EXPECT_EQ(definition.Title, Sjis("クラスの生活アンケート"));
    EXPECT_EQ(definition.Description, Sjis("あてはまるものを選んでください。"));
    EXPECT_EQ(definition.NamePrompt, Sjis("出席番号と名前"));
    const std::vector<QuestionDefinition> expected = {
        {R, Sjis("朝ごはんを毎日食べていますか。"), SjisTexts({"はい", "ときどき", "いいえ"})},
        {C, Sjis("好きな教科はどれですか。（いくつでも）"),
         SjisTexts({"国語", "算数", "理科", "社会", "体育"})},
        {T, Sjis("学級への意見を書いてください。"), {}},
        {R, Sjis("家で勉強する時間は？"), SjisTexts({"1時間より少ない", "1時間以上"})},
    };
    EXPECT_EQ(definition.Questions, expected);
}

TEST(QuestionnaireDefinition, MissingFileFailsWithFileNotFound) {
    test_support::TemporaryWorkingFolder folder;
    EXPECT_THAT([] { questionnaire::ReadQuestionnaireDefinition(); },
                test_support::FailsWithSystemCode(2));
}

struct ReadingCase {
    const char* name;
    std::string bytes;  // lines 1 to 3 are "t", "d", "p" unless the case says otherwise
    std::vector<QuestionDefinition> questions;
};

void PrintTo(const ReadingCase& readingCase, std::ostream* out) {
    *out << readingCase.name;
}

std::string Body(std::string_view questionLines) {
    return "t\nd\np\n" + std::string(questionLines);
}

class DefinitionReading : public testing::TestWithParam<ReadingCase> {};

TEST_P(DefinitionReading, YieldsTheQuestions) {
    const auto definition = ParseQuestionnaireDefinition(GetParam().bytes);
    EXPECT_EQ(definition.Questions, GetParam().questions);
}

std::string ElevenQuestions() {
    std::string lines;
    for (int q = 1; q <= 11; ++q) {
        lines += "[T]q" + std::to_string(q) + "\n";
    }
    return Body(lines);
}

std::vector<QuestionDefinition> TenFreeTextQuestions() {
    std::vector<QuestionDefinition> questions;
    for (int q = 1; q <= 10; ++q) {
        questions.push_back({T, "q" + std::to_string(q), {}});
    }
    return questions;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionReading,
    testing::Values(
        ReadingCase{"OnlyMarker", Body("[R]\n\nx\n"), {{R, "", {}}}},
        ReadingCase{"MarkerInText", Body("[C][C]abc\n"), {{C, "[C]abc", {}}}},
        ReadingCase{"NoMarkersUnderChoice",
                    Body("[R]q\n [R]a\n[r]b\n") + Sjis("［Ｒ］c\n"),
                    {{R, "q", {" [R]a", "[r]b", Sjis("［Ｒ］c")}}}},
        ReadingCase{"NonMarkersElsewhereIgnored", Body("[T]q\n [R]a\n[r]b\n"), {{T, "q", {}}}},
        ReadingCase{"NumberedLinesAreNoQuestions",
                    Body("1. [R]a\nyes\n\n[R]2. b\nyes\n3.[C]c\n"),
                    {{R, "2. b", {"yes", "3.[C]c"}}}},
        ReadingCase{"EmptyLineUnderMarkerLeavesNoChoices",
                    Body("[C]q\n\na\nb\n[R]r\nc\n"),
                    {{C, "q", {}}, {R, "r", {"c"}}}},
        ReadingCase{"MarkersInHeaderLinesAreText", "[R]t\n[C]d\n[T]p\n", {}},
        ReadingCase{"SixthChoiceAndRestIgnored",
                    Body("[R]q\n1\n2\n3\n4\n5\n6\n7\n[T]n\n"),
                    {{R, "q", {"1", "2", "3", "4", "5"}}, {T, "n", {}}}},
        ReadingCase{
            "EmptyLineEndsList", Body("[C]q\na\n\nb\n[R]r\nc"), {{C, "q", {"a"}}, {R, "r", {"c"}}}},
        ReadingCase{"SpacesAreAChoice", Body("[R]q\n  \n"), {{R, "q", {"  "}}}},
        ReadingCase{"MarkerEndsList", Body("[R]q\na\n[C]r\n"), {{R, "q", {"a"}}, {C, "r", {}}}},
        ReadingCase{"EleventhQuestionIgnored", ElevenQuestions(), TenFreeTextQuestions()},
        ReadingCase{"CrLfLikeLf", "t\r\nd\r\np\r\n[R]q\r\na\r\nb\r\n", {{R, "q", {"a", "b"}}}},
        ReadingCase{"LoneCrDisappears", Body("[R]q\ra\nb\r"), {{R, "qa", {"b"}}}},
        ReadingCase{"CtrlZEndsFile", Body("[R]q\na\n\x1a[T]later\n"), {{R, "q", {"a"}}}},
        ReadingCase{"NoLastLineEnd", Body("[R]q\na"), {{R, "q", {"a"}}}},
        ReadingCase{
            "MoreThanHundredLines", Body(std::string(200, '\n') + "[T]late\n"), {{T, "late", {}}}},
        ReadingCase{"EmptyFile", "", {}}, ReadingCase{"ThreeLines", "t\nd\np\n", {}}),
    [](const testing::TestParamInfo<ReadingCase>& caseInfo) { return caseInfo.param.name; });

TEST(QuestionnaireDefinition, AFolderNamedDataTxtIsRefusedAsOnWindows) {
    test_support::TemporaryWorkingFolder folder;
    std::filesystem::create_directory("data.txt");
    EXPECT_THAT([] { questionnaire::ReadQuestionnaireDefinition(); },
                test_support::FailsWithSystemCode(5));
}

TEST(QuestionnaireDefinition, MissingHeaderLinesAreEmpty) {
    const auto definition = ParseQuestionnaireDefinition("only a title\n");
    EXPECT_EQ(definition.Title, "only a title");
    EXPECT_EQ(definition.Description, "");
    EXPECT_EQ(definition.NamePrompt, "");
    EXPECT_EQ(ParseQuestionnaireDefinition(""), questionnaire::QuestionnaireDefinition{});
}

// The worked example's definition, as every encoding of it must read.
questionnaire::QuestionnaireDefinition WorkedExample() {
    return ParseQuestionnaireDefinition(
        test_support::ReadBytes(test_support::TestData("worked_example_data.txt")));
}

std::string WorkedExampleAsUtf8() {
    return questionnaire::platform::Cp932ToUtf8(
        test_support::ReadBytes(test_support::TestData("worked_example_data.txt")));
}

TEST(QuestionnaireDefinition, AFileSavedAsUtf8ReadsAsItsCodePage932Twin) {
    const auto expected = WorkedExample();
    ASSERT_EQ(expected.Questions.size(), 4u);
    EXPECT_EQ(ParseQuestionnaireDefinition(WorkedExampleAsUtf8()), expected);
    EXPECT_EQ(ParseQuestionnaireDefinition("\xEF\xBB\xBF" + WorkedExampleAsUtf8()), expected);

    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("data.txt", "\xEF\xBB\xBF" + WorkedExampleAsUtf8());
    EXPECT_EQ(questionnaire::ReadQuestionnaireDefinition(), expected);
}

TEST(QuestionnaireDefinition, Utf8IsToldFromTheFirst64KiBHoweverTheyAreRead) {
    const auto expected = WorkedExample();
    const std::string utf8 = WorkedExampleAsUtf8();
    const std::size_t questions = utf8.find("\n[");
    ASSERT_NE(questions, std::string::npos);
    for (const std::size_t padding : {4000u, 4090u, 4094u, 60000u}) {
        SCOPED_TRACE(padding);
        // Blank lines before the questions move their characters across the edges of reads.
        const std::string bytes =
            utf8.substr(0, questions) + std::string(padding, '\n') + utf8.substr(questions);
        for (const std::size_t piece : {std::size_t{4096}, std::size_t{1000}, std::size_t{1}}) {
            const auto definition = questionnaire::ReadQuestionnaireDefinition(
                test_support::SourceInPieces(bytes, piece));
            EXPECT_EQ(definition.Questions, expected.Questions) << piece;
        }
    }
    // "é" alone is two half-width kana in code page 932; the "あ" after the last question that
    // is read makes the file UTF-8, and "é" then has no code page 932 form: "?".
    std::string file = "\xC3\xA9\r\nd\r\np\r\n";
    for (int q = 1; q <= 10; ++q) {
        file += "[T]q\r\n";
    }
    for (const std::size_t at : {std::size_t{100}, std::size_t{4095}, std::size_t{65533},
                                 std::size_t{65534}, std::size_t{70000}}) {
        SCOPED_TRACE(at);
        const std::string bytes = file + std::string(at - file.size(), '\n') + "\xE3\x81\x82\r\n";
        const bool startsInTheFirst64KiB = at < 65536;
        EXPECT_EQ(ParseQuestionnaireDefinition(bytes).Title,
                  startsInTheFirst64KiB ? "?" : "\xC3\xA9");
    }
}

TEST(QuestionnaireDefinition, Utf8CharactersWithoutACodePage932FormBecomeQuestionMarks) {
    const auto definition = ParseQuestionnaireDefinition(
        "\xEF\xBB\xBFtitle\n"
        "d\xE2\x99\xA1\n"                                    // d♡: ♡ has no CP932 form
        "\xE5\x90\x8D\xE5\x89\x8D\n"                         // 名前
        "[R]\xE2\x99\xA1 \xF0\x9F\x98\x80 \xE3\x81\x82\r\n"  // ♡ 😀 あ
        "\xEF\xBD\xB1\xE2\x91\xA0\xE9\xAB\x99\n");           // ｱ①髙
    EXPECT_EQ(definition.Title, "title");
    EXPECT_EQ(definition.Description, "d?");
    EXPECT_EQ(definition.NamePrompt, Sjis("名前"));
    ASSERT_EQ(definition.Questions.size(), 1u);
    EXPECT_EQ(definition.Questions[0].Text, "? ? " + Sjis("あ"));
    EXPECT_EQ(definition.Questions[0].Choices, SjisTexts({"ｱ①髙"}));
    // A byte-order mark alone makes a file UTF-8; the title loses it.
    EXPECT_EQ(ParseQuestionnaireDefinition("\xEF\xBB\xBFt\nd\n").Title, "t");
}

// The UTF-16 bytes of a UTF-8 text, with the byte-order mark, as Notepad saves "UTF-16 LE" and
// "UTF-16 BE".
std::string Utf16WithMark(std::string_view utf8, bool bigEndian) {
    std::string bytes;
    const auto unit = [&](char32_t value) {
        const auto high = static_cast<char>(value >> 8);
        const auto low = static_cast<char>(value & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = length == 1 ? char32_t{lead} : char32_t{lead} & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += length;
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return bytes;
}

TEST(QuestionnaireDefinition, AFileSavedAsUtf16WithItsMarkReadsAsItsCodePage932Twin) {
    const auto expected = WorkedExample();
    const std::string utf8 = WorkedExampleAsUtf8();
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const std::string bytes = Utf16WithMark(utf8, bigEndian);
        // Pieces of one byte and of an odd size cut units, and pairs, across reads.
        for (const std::size_t piece : {std::size_t{4096}, std::size_t{999}, std::size_t{1}}) {
            EXPECT_EQ(questionnaire::ReadQuestionnaireDefinition(
                          test_support::SourceInPieces(bytes, piece)),
                      expected)
                << piece;
        }
        test_support::TemporaryWorkingFolder folder;
        test_support::WriteBytes("data.txt", bytes);
        EXPECT_EQ(questionnaire::ReadQuestionnaireDefinition(), expected);
    }
}

TEST(QuestionnaireDefinition, Utf16CharactersAreTheirCodePage932FormsOrQuestionMarks) {
    struct Case {
        std::string Name;
        std::string Bytes;  // little endian, after the mark
        std::string Title;
    };
    const std::vector<Case> cases = {
        {"plain", std::string("t\0i\0\n\0", 6), "ti"},
        {"1〜3 as a Mac writes it",
         std::string("1\0\x1C\x30"
                     "3\0",
                     6),
         "1\x81\x60"
         "3"},
        {"a pair, no CP932 form", std::string("\x3D\xD8\x00\xDE!\0", 6), "?!"},
        {"a lone first half", std::string("\x3D\xD8!\0", 4), "?!"},
        {"a lone second half", std::string("\x00\xDE!\0", 4), "?!"},
        {"a first half at the end", std::string("a\0\x3D\xD8", 4), "a?"},
        {"an odd last byte", std::string("a\0b", 3), "a"},
        {"Ctrl+Z ends the file", std::string("a\0\n\0\x1A\0[\0", 8), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseQuestionnaireDefinition("\xFF\xFE" + c.Bytes).Title, c.Title);
        std::string big = c.Bytes;
        for (std::size_t i = 0; i + 1 < big.size(); i += 2) {
            std::swap(big[i], big[i + 1]);
        }
        EXPECT_EQ(ParseQuestionnaireDefinition("\xFE\xFF" + big).Title, c.Title);
    }
    // Without a mark nothing is UTF-16: the bytes are code page 932 as ever, and a file too short
    // to hold a mark is read as it is.
    EXPECT_EQ(ParseQuestionnaireDefinition(std::string("t\0i\0", 4)).Title,
              std::string("t\0i\0", 4));
    EXPECT_EQ(ParseQuestionnaireDefinition("\xFF").Title, "\xFF");
    EXPECT_EQ(ParseQuestionnaireDefinition("\xFF\xFE").Title, "");
}

// A file of four header-and-question lines all holding the same text.
std::string FileOfOneText(const std::string& cp932) {
    return cp932 + "\r\n" + cp932 + "\r\n" + cp932 + "\r\n[R]" + cp932 + "\r\n" + cp932 + "\r\n";
}

void ExpectReadAsCodePage932(const std::string& cp932) {
    const auto definition = ParseQuestionnaireDefinition(FileOfOneText(cp932));
    EXPECT_EQ(definition.Title, cp932);
    ASSERT_EQ(definition.Questions.size(), 1u);
    EXPECT_EQ(definition.Questions[0].Text, cp932);
    EXPECT_EQ(definition.Questions[0].Choices, std::vector<std::string>{cp932});
}

TEST(QuestionnaireDefinition, CodePage932TextsAreNeverTakenForUtf8) {
    for (const char* utf8 : {"クラスの生活アンケート", "漢字", "かな", "カナ", "①②③", "髙橋",
                             "ｱﾝｹｰﾄ", "ﾃｽ", "ﾃｽﾄｰ", "ｶﾞｯｺｳ", "１年２組", "～", "表示", "ソ能予",
                             "ー", "、。「」", "朝ごはんを毎日食べていますか。"}) {
        SCOPED_TRACE(utf8);
        ExpectReadAsCodePage932(Sjis(utf8));
    }
    for (const char* example :
         {EXAMPLES_DIR "/classroom/data.txt", TEST_DATA_DIR "/worked_example_data.txt"}) {
        SCOPED_TRACE(example);
        const std::string bytes = test_support::ReadBytes(example);
        const auto definition = ParseQuestionnaireDefinition(bytes);
        EXPECT_EQ(definition.Title, questionnaire::SplitTextLines(bytes).front());
    }
}

TEST(QuestionnaireDefinition, NoSingleCodePage932CharacterAndNoPairOfHalfWidthKanaIsUtf8) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string character = {static_cast<char>(lead), static_cast<char>(trail)};
            const auto definition = ParseQuestionnaireDefinition(FileOfOneText(character));
            ASSERT_EQ(definition.Title, character) << lead << " " << trail;
        }
    }
    for (int first = 0xA1; first <= 0xDF; ++first) {
        for (int second = 0xA1; second <= 0xDF; ++second) {
            const std::string kana = {static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(ParseQuestionnaireDefinition(FileOfOneText(kana)).Title, kana)
                << first << " " << second;
        }
    }
}

// A data.txt made on the fly: a header, then as many empty lines as asked, then ten questions,
// then lines without end. Counts the bytes handed out; never holds the file.
class GeneratedDefinition {
  public:
    explicit GeneratedDefinition(std::size_t emptyLines) : emptyLines_(emptyLines) {}

    std::size_t Read(char* buffer, std::size_t size) {
        std::size_t count = 0;
        while (count < size) {
            if (pending_.empty() && !NextPiece()) {
                break;
            }
            const std::size_t n = std::min(size - count, pending_.size());
            std::memcpy(buffer + count, pending_.data(), n);
            pending_.remove_prefix(n);
            count += n;
        }
        handedOut_ += count;
        return count;
    }
    std::size_t HandedOut() const { return handedOut_; }
    std::size_t QuestionBytes() const { return kQuestions.size(); }

  private:
    static constexpr std::string_view kHeader = "t\r\nd\r\np\r\n";
    static constexpr std::string_view kQuestions =
        "[R]1\r\na\r\n[C]2\r\nb\r\n[T]3\r\n[T]4\r\n[T]5\r\n[T]6\r\n[T]7\r\n[T]8\r\n[T]9\r\n"
        "[C]10\r\nc\r\nd\r\n\r\n";
    static constexpr std::string_view kAfter = "[T]never read\r\n";

    bool NextPiece() {
        if (stage_ == 0) {
            pending_ = kHeader;
            stage_ = 1;
        } else if (stage_ == 1 && emptyLines_ > 0) {
            static const std::string kEmptyLines = [] {
                std::string lines;
                for (int i = 0; i < 32768; ++i) {
                    lines += "\r\n";
                }
                return lines;
            }();
            const std::size_t lines = std::min(emptyLines_, kEmptyLines.size() / 2);
            pending_ = std::string_view(kEmptyLines).substr(0, 2 * lines);
            emptyLines_ -= lines;
        } else if (stage_ == 1) {
            pending_ = kQuestions;
            stage_ = 2;
        } else {
            pending_ = kAfter;  // without end: the reader must stop before
        }
        return true;
    }

    std::size_t emptyLines_;
    int stage_ = 0;
    std::string_view pending_;
    std::size_t handedOut_ = 0;
};

TEST(QuestionnaireDefinition, ReadsNoFurtherThanTheTenthQuestionsChoiceList) {
    GeneratedDefinition file(1000);
    const auto definition = questionnaire::ReadQuestionnaireDefinition(
        [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); });
    ASSERT_EQ(definition.Questions.size(), 10u);
    EXPECT_EQ(definition.Questions[9].Choices, (std::vector<std::string>{"c", "d"}));
    // At most one buffer past the line that ends the list.
    EXPECT_LE(file.HandedOut(), 9 + 2000 + file.QuestionBytes() + 65536);
}

TEST(QuestionnaireDefinition, ASparseFileIsReadNoFurtherThanOneLongestLineIntoItsHole) {
    // As a data.txt of gigabytes made with truncate reads: its lines, then zeros without end.
    for (const std::string_view start : {"t\r\nd\r\n", "t\r\nd\r\np\r\n[T]q\r\n", ""}) {
        SCOPED_TRACE(start);
        std::size_t handedOut = 0;
        const auto definition =
            questionnaire::ReadQuestionnaireDefinition([&](char* buffer, std::size_t size) {
                const std::string_view rest = start.substr(std::min(handedOut, start.size()));
                const std::size_t fromStart = std::min(size, rest.size());
                std::memcpy(buffer, rest.data(), fromStart);
                std::memset(buffer + fromStart, 0, size - fromStart);
                handedOut += size;
                return size;
            });
        EXPECT_LE(handedOut, 3 * questionnaire::kMaxLineBytes);
        EXPECT_EQ(definition.Title,
                  start.empty() ? std::string(questionnaire::kMaxLineBytes, '\0') : "t");
        EXPECT_EQ(definition.Questions.size(), start.find("[T]") != start.npos ? 1u : 0u);
    }
}

TEST(QuestionnaireDefinition, MemoryFollowsTheTextsKeptNotTheLinesPassedOver) {
    // 100 MB of empty lines before the questions, as a careless save can make.
    const auto growth = test_support::PeakMemoryGrowth([] {
        GeneratedDefinition file(50'000'000);
        const auto definition = questionnaire::ReadQuestionnaireDefinition(
            [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); });
        if (definition.Questions.size() != 10) {
            throw std::runtime_error("the questions were not read");
        }
    });
    if (!growth) {
        GTEST_SKIP() << test_support::kPeakMemoryNotMeasured;
    }
    EXPECT_LT(*growth, 16u << 20);
}

}  // namespace
