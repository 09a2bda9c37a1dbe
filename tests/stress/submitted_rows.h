// The row of the tally's answer table that a submitted sheet gives.
#pragma once

#include <cstddef>

#include "questionnaire/answer_sheet.h"
#include "tally/core/tally_tables.h"

namespace stress {

inline tally::AnswerRow RowOf(const questionnaire::AnswerSheet& sheet) {
    tally::AnswerRow row;
    row[1] = sheet.ComputerName;
    row[2] = sheet.RespondentName;
    for (const questionnaire::AnswerSection& section : sheet.Sections) {
        if (section.Kind == questionnaire::QuestionKind::FreeText) {
            row[static_cast<std::size_t>(tally::AnswerSlot(section.Question, 1))] = section.Text;
        }
        for (std::size_t k = 0; k < section.Flags.size(); ++k) {
            const int slot = tally::AnswerSlot(section.Question, static_cast<int>(k) + 1);
            row[static_cast<std::size_t>(slot)] = section.Flags[k] ? "1" : "0";
        }
    }
    return row;
}

}  // namespace stress
