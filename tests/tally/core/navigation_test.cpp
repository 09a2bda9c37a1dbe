#include "tally/core/navigation.h"

#include <gtest/gtest.h>

namespace {

using tally::NextQuestion;
using tally::PreviousQuestion;
using tally::QuestionKind;
using tally::QuestionKindTable;

// Questions 1 to `defined` set, the others empty, as start-up leaves the table.
QuestionKindTable Defined(int defined) {
    QuestionKindTable kinds{};
    for (int question = 1; question <= defined; ++question) {
        kinds[static_cast<std::size_t>(question)] =
            question % 2 == 0 ? QuestionKind::FreeText : QuestionKind::SingleChoice;
    }
    return kinds;
}

TEST(Navigation, NextStepsOnAndStopsAtTheLastDefinedQuestion) {
    const struct {
        int defined;
        int current;
        int next;
    } cases[] = {
        {4, 1, 2}, {4, 3, 4},   {4, 4, 4},     // stays on the last question of the definition
        {6, 6, 6}, {10, 9, 10}, {10, 10, 10},  // never past question 10
        {0, 1, 1},                             // nothing defined: question 1 stays
        {1, 1, 1}, {10, 1, 2},
    };
    for (const auto& step : cases) {
        EXPECT_EQ(NextQuestion(step.current, Defined(step.defined)), step.next)
            << step.defined << " defined, from " << step.current;
    }
}

TEST(Navigation, NextLooksOnlyAtTheQuestionAfterTheCurrentOne) {
    // A gap cannot come from a definition; if one were there, 次へ would not jump over it.
    QuestionKindTable kinds = Defined(5);
    kinds[3] = QuestionKind::None;
    EXPECT_EQ(NextQuestion(2, kinds), 2);
    EXPECT_EQ(NextQuestion(3, kinds), 4);
}

TEST(Navigation, PreviousStepsBackAndStopsAtQuestionOne) {
    const std::pair<int, int> cases[] = {{10, 9}, {4, 3}, {2, 1}, {1, 1}, {0, 1}};
    for (const auto& [current, previous] : cases) {
        EXPECT_EQ(PreviousQuestion(current), previous) << "from " << current;
    }
}

}  // namespace
