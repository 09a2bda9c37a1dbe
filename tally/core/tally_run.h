// The tally run over every answer file of the working folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "integer_text.h"
#include "questionnaire/text_file.h"
#include "tally_tables.h"

namespace tally {

// Running totals of one question's five choices, by choice number. 64-bit, so no sum of 32-bit
// values overflows.
using ChoiceTotals = questionnaire::ChoiceTable<std::int64_t>;
// The running totals of every question, by question number.
using TallyTotals = questionnaire::QuestionTable<ChoiceTotals, kMaxQuestions>;

// What the run shows while it goes: the window implements it, tests record it.
class TallyDisplay {
  public:
    virtual ~TallyDisplay() = default;
    // Once at the start of a run: choice labels to their tally width, count labels
    // shown, free-text lists emptied.
    virtual void PrepareListView() = 0;
    // Once, before any answer file is read.
    virtual void ShowAnswerFileCount(std::size_t count) = 0;
    // After every choice section counted (and once per question with zero totals at the
    // start of a run): counts and bars of the question's five rows.
    virtual void RefreshQuestion(int question, const ChoiceTotals& totals) = 0;
    // One free-text answer, appended to the question's list.
    virtual void AppendFreeTextAnswer(int question, const std::string& answer) = 0;
};

// The most lines of an answer file the tally reads; the rest of a longer file is not read.
// Every answer file written by the answer program has at most 63.
inline constexpr std::size_t kMaxAnswerFileLines = 201;

// Reads one answer file into its row of the answer table, adding its choice values to totals
// and reporting to the display as it goes. Holds no more of the file
// than the lines its row keeps, and reads no further than the last section that counts.
void TallyAnswerFile(const questionnaire::ByteSource& source, AnswerRow& row, TallyTotals& totals,
                     TallyDisplay& display);
void TallyAnswerFile(std::string_view bytes, AnswerRow& row, TallyTotals& totals,
                     TallyDisplay& display);

// The whole run: list, prepare, count, read every file, write the result file. The folder is
// listed twice a moment apart and every name either listing holds is read, so that a pupil whose
// send replaces the file as the folder is listed is counted; a file replaced under the run as
// it reads it is read again from the send that is there. A listing that fails ends the run
// before anything is shown or written.
// Throws IoError or NotAnIntegerError at the point of failure, as InFile<...> naming the answer
// file when it came from one; what was shown stays shown.
// Returns the number of answer files.
std::size_t RunTally(TallyTables& tables, TallyDisplay& display);

}  // namespace tally
