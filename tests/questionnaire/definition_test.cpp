#include "questionnaire/definition.h"

#include <gtest/gtest.h>

#include "questionnaire/errors.h"
#include "support/test_support.h"

namespace {

using questionnaire::ParseQuestionnaireDefinition;
using questionnaire::QuestionDefinition;
using questionnaire::QuestionKind;
using test_support::Sjis;

constexpr auto R = QuestionKind::SingleChoice;
constexpr auto C = QuestionKind::MultipleChoice;
constexpr auto T = QuestionKind::FreeText;

std::vector<std::string> SjisList(std::initializer_list<const char*> texts) {
    std::vector<std::string> result;
    for (const char* text : texts) {
        result.push_back(Sjis(text));
    }
    return result;
}

TEST(QuestionnaireDefinition, ReadsTheWorkedExampleFromTheWorkingFolder) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes(
        "data.txt", test_support::ReadBytes(test_support::TestData("worked_example_data.txt")));

    const auto definition = questionnaire::ReadQuestionnaireDefinition();

    EXPECT_EQ(definition.Title, Sjis("クラスの生活アンケート"));
    EXPECT_EQ(definition.Description, Sjis("あてはまるものを選んでください。"));
    EXPECT_EQ(definition.NamePrompt, Sjis("出席番号と名前"));
    const std::vector<QuestionDefinition> expected = {
        {R, Sjis("朝ごはんを毎日食べていますか。"), SjisList({"はい", "ときどき", "いいえ"})},
        {C, Sjis("好きな教科はどれですか。（いくつでも）"),
         SjisList({"国語", "算数", "理科", "社会", "体育"})},
        {T, Sjis("学級への意見を書いてください。"), {}},
        {R, Sjis("家で勉強する時間は？"), SjisList({"1時間より少ない", "1時間以上"})},
    };
    EXPECT_EQ(definition.Questions, expected);
}

TEST(QuestionnaireDefinition, MissingFileFailsWithFileNotFound) {
    test_support::TemporaryWorkingFolder folder;
    try {
        questionnaire::ReadQuestionnaireDefinition();
        FAIL() << "no error";
    } catch (const questionnaire::IoError& error) {
        EXPECT_EQ(error.SystemCode(), 2);
    }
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
    [](const testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

TEST(QuestionnaireDefinition, MissingHeaderLinesAreEmpty) {
    const auto definition = ParseQuestionnaireDefinition("only a title\n");
    EXPECT_EQ(definition.Title, "only a title");
    EXPECT_EQ(definition.Description, "");
    EXPECT_EQ(definition.NamePrompt, "");
    EXPECT_EQ(ParseQuestionnaireDefinition(""), questionnaire::QuestionnaireDefinition{});
}

}  // namespace
