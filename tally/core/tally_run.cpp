#include "tally_run.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "answer_listing.h"
#include "integer_text.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "questionnaire/text_file.h"
#include "result_file.h"

namespace tally {

namespace {

constexpr bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

bool IsSectionHeader(std::string_view line) {
    return StartsWith(line, "[Q");
}

// What a section header says about its section: "R]" or "C]" anywhere makes it a choice
// section, else "T]" anywhere a free-text section.
struct HeaderKinds {
    bool Choice = false;
    bool FreeText = false;
};

HeaderKinds KindsOfHeader(std::string_view header) {
    HeaderKinds kinds;
    for (std::size_t at = header.find(']'); at != std::string_view::npos;
         at = header.find(']', at + 1)) {
        const char previous = at > 0 ? header[at - 1] : '\0';
        kinds.Choice = kinds.Choice || previous == 'R' || previous == 'C';
        kinds.FreeText = kinds.FreeText || previous == 'T';
    }
    return kinds;
}

// On a network share a file listed a moment ago can be missing for a moment while another
// computer replaces it (seen on Samba through smbnetfs): it is looked for again for about half
// a second before its absence stops the run.
void OpenListedAnswerFile(std::optional<questionnaire::platform::InputFile>& file,
                          const std::string& name) {
    constexpr int kAttempts = 25;
    for (int attempt = 1;; ++attempt) {
        try {
            file.emplace(name);
            return;
        } catch (const questionnaire::IoError& error) {
            if (error.SystemCode() != questionnaire::system_error_code::FileNotFound ||
                attempt >= kAttempts) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void TallyAnswerFile(const questionnaire::ByteSource& source, AnswerRow& row, TallyTotals& totals,
                     TallyDisplay& display) {
    for (std::string& slot : row) {
        slot.clear();
    }
    // One pass, front to back, never past the last line the tally takes or the last section
    // that counts.
    questionnaire::TextLineReader reader(source, kMaxAnswerFileLines);
    bool atLine = reader.NextLine();
    const auto nextLine = [&] { atLine = reader.NextLine(); };
    const auto nextHeaderCandidate = [&] { atLine = reader.NextLineStartingWith('['); };
    const auto atSectionHeader = [&] { return IsSectionHeader(reader.Line()); };
    for (std::size_t slot = 1; slot <= 2 && atLine; ++slot, nextLine()) {
        row[slot] = reader.Line();
    }

    // The respondent's name is free text, never a section header.
    while (atLine && !atSectionHeader()) {
        nextHeaderCandidate();
    }
    // Sections are taken by position: the number written in a header is never read.
    for (int q = 1; q <= kMaxQuestions && atLine; ++q) {
        const HeaderKinds kinds = KindsOfHeader(reader.Line());
        if (kinds.Choice) {
            ChoiceTotals& questionTotals = totals[q];
            nextLine();
            for (int k = 1; k <= kMaxChoices && atLine && !atSectionHeader() &&
                            !StartsWith(reader.Line(), "[END]");
                 ++k, nextLine()) {
                questionTotals[k] += ParseInteger(reader.Line());
                row[static_cast<std::size_t>(AnswerSlot(q, k))] = reader.Line();
            }
            display.RefreshQuestion(q, questionTotals);
        } else if (kinds.FreeText) {
            nextLine();
            std::string& answer = row[static_cast<std::size_t>(AnswerSlot(q, 1))];
            if (atLine) {
                // The answer is taken whatever it holds and never read as a header.
                answer = reader.Line();
                nextLine();
            }
            display.AppendFreeTextAnswer(q, answer);
        } else {
            // An unknown header would stop every later question at the same line.
            break;
        }
        while (q < kMaxQuestions && atLine && !atSectionHeader()) {
            nextHeaderCandidate();
        }
    }
}

void TallyAnswerFile(std::string_view bytes, AnswerRow& row, TallyTotals& totals,
                     TallyDisplay& display) {
    TallyAnswerFile(questionnaire::SourceOfBytes(bytes), row, totals, display);
}

std::size_t RunTally(TallyTables& tables, TallyDisplay& display) {
    display.PrepareListView();
    // Bars of an earlier run must not survive for questions this run never refreshes.
    const ChoiceTotals zero{};
    for (int q = 1; q <= kMaxQuestions; ++q) {
        display.RefreshQuestion(q, zero);
    }

    const std::vector<std::string> names = ListAnswerFiles();
    const std::size_t count = names.size();
    tables.AnswerTable.assign(count, AnswerRow{});
    display.ShowAnswerFileCount(count);

    TallyTotals totals;
    std::size_t tallied = 0;
    for (std::size_t f = 0; f < count; ++f) {
        // A failure names its file: among forty, the teacher must know which one to move away.
        try {
            // Something put in place of the file since the listing (a FIFO, a link, a folder)
            // is no answer file, as it would not have been listed.
            std::optional<questionnaire::platform::InputFile> file;
            OpenListedAnswerFile(file, names[f]);
            if (file->IsPlainFile()) {
                TallyAnswerFile(
                    [&file](char* buffer, std::size_t size) { return file->Read(buffer, size); },
                    tables.AnswerTable[tallied++], totals, display);
            }
        } catch (...) {
            questionnaire::RethrowNamingFile(names[f]);
        }
    }
    if (tallied != count) {
        tables.AnswerTable.resize(tallied);
        display.ShowAnswerFileCount(tallied);
    }

    WriteResultFile(tables, tallied);
    return tallied;
}

}  // namespace tally
