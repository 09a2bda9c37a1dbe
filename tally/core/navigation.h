// Stepping through the questions in the single-question view: 前へ and 次へ.
#pragma once

#include "tally_tables.h"

namespace tally {

using questionnaire::QuestionKindTable;

// The question 前へ shows: one back, and question 1 stays question 1. Kinds are not looked at.
int PreviousQuestion(int current);

// The question 次へ shows: one on, never past question 10, and the current question stays
// when the next one is not defined. Questions have no gaps, so only the next one is looked at.
int NextQuestion(int current, const QuestionKindTable& kinds);

}  // namespace tally
