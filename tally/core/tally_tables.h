// The tally program's program-wide tables, indexed from 1 by question and choice number.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "questionnaire/definition.h"

namespace tally {

using questionnaire::QuestionKind;

inline constexpr int kMaxQuestions = questionnaire::kMaxQuestions;  // 10
inline constexpr int kMaxChoices = questionnaire::kMaxChoices;      // 5

// Slot j of one answer file's row: 1 computer name, 2 respondent name,
// 5·q + k the k-th value of question q (5·q + 1 also the free-text answer).
inline constexpr int kAnswerSlots = 5 * kMaxQuestions + kMaxChoices + 1;  // 0 .. 55
using AnswerRow = std::array<std::string, kAnswerSlots>;

constexpr int AnswerSlot(int question, int choice) {
    return 5 * question + choice;
}

struct TallyTables {
    // Entries 1 to 10 are used (11 and 12 never); None where the definition has no question.
    questionnaire::QuestionKindTable QuestionKinds;
    questionnaire::QuestionTable<std::string> QuestionTexts;
    // [q][k], q 1..10 and k 1..5; empty where a question has fewer choices.
    questionnaire::QuestionTable<questionnaire::ChoiceTable<std::string>> ChoiceTexts;
    // One row per answer file of the last tally run, in listing order.
    std::vector<AnswerRow> AnswerTable;
    // The question the single-question view shows, 1 to 10.
    int CurrentQuestion = 1;
};

// Fills QuestionKinds, QuestionTexts and ChoiceTexts from a definition.
void FillFromDefinition(TallyTables& tables,
                        const questionnaire::QuestionnaireDefinition& definition);

}  // namespace tally
