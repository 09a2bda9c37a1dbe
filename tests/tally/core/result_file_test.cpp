#include "tally/core/result_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tally/core/tally_tables.h"

namespace {

using questionnaire::QuestionDefinition;
using questionnaire::QuestionKind;
using test_support::Sjis;

QuestionDefinition Question(QuestionKind kind, const char* text,
                            std::initializer_list<const char*> choices = {}) {
    QuestionDefinition question{kind, Sjis(text), {}};
    for (const char* choice : choices) {
        question.Choices.push_back(Sjis(choice));
    }
    return question;
}

TEST(ResultFile, ColumnsComeFromTheQuestionnaireAndSpecialCellsAreQuoted) {
    tally::TallyTables tables;
    // A longer questionnaire first: nothing of it may survive the second fill.
    questionnaire::QuestionnaireDefinition earlier;
    for (int q = 1; q <= 10; ++q) {
        earlier.Questions.push_back(
            Question(QuestionKind::MultipleChoice, "old", {"a", "b", "c", "d", "e"}));
    }
    tally::FillFromDefinition(tables, earlier);

    questionnaire::QuestionnaireDefinition definition;
    definition.Questions = {
        Question(QuestionKind::SingleChoice, "a,b", {"x", "say \"hi\"", "表"}),
        Question(QuestionKind::FreeText, ""),  // defined, but no text: no columns
        Question(QuestionKind::FreeText, "感想"),
        Question(QuestionKind::SingleChoice, "q4"),  // no choices: still one column
    };
    tally::FillFromDefinition(tables, definition);
    EXPECT_EQ(tables.QuestionKinds[2], QuestionKind::FreeText);
    EXPECT_EQ(tables.QuestionKinds[5], QuestionKind::None);
    EXPECT_EQ(tables.ChoiceTexts[1][4], "");
    EXPECT_EQ(tables.ChoiceTexts[3][1], "");

    tables.AnswerTable.resize(2);
    auto& first = tables.AnswerTable[0];
    first[1] = "PC01";
    first[2] = Sjis("1番");
    first[6] = "1";
    first[7] = "0";
    first[8] = "0";
    first[11] = "not a column";
    first[16] = Sjis("楽しい,また");
    first[21] = "\r";
    auto& second = tables.AnswerTable[1];
    second[1] = "PC02";
    second[2] = "a\"b";
    second[6] = "0";
    second[7] = "1";
    second[16] = "x\ny";
    second[21] = "5";

    EXPECT_EQ(tally::FormatResultFile(tables, 2),
              Sjis("質問,,\"a,b\",,,感想,q4,\r\n"
                   "コンピュータ名,氏名等,x,\"say \"\"hi\"\"\",表,,,\r\n"
                   "PC01,1番,1,0,0,\"楽しい,また\",\"\r\",\r\n"
                   "PC02,\"a\"\"b\",0,1,,\"x\ny\",5,\r\n"));
}

}  // namespace
