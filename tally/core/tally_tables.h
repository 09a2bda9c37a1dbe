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

// Slot j of one answer file's row: 1 computer name, 2 respondent name, kMaxChoices·q + k the
// k-th value of question q (k = 1 also the free-text answer); with 5 choices, 5·q + k.
constexpr int AnswerSlot(int question, int choice) {
    return kMaxChoices * question + choice;
}
inline constexpr int kAnswerSlots = AnswerSlot(kMaxQuestions, kMaxChoices) + 1;  // 0 .. 55
using AnswerRow = std::array<std::string, kAnswerSlots>;

// The question and choice of an answer slot (slots past the two names).
struct SlotPlace {
    int Question;
    int Choice;
};
constexpr SlotPlace PlaceOfSlot(int slot) {
    return {(slot - 1) / kMaxChoices, (slot - 1) % kMaxChoices + 1};
}

// The names' slots come before every answer's, and no two (question, choice) share a slot.
static_assert(AnswerSlot(1, 1) > 2);
static_assert([] {
    for (int slot = AnswerSlot(1, 1); slot < kAnswerSlots; ++slot) {
        const SlotPlace place = PlaceOfSlot(slot);
        if (AnswerSlot(place.Question, place.Choice) != slot) {
            return false;
        }
    }
    return true;
}());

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
