#include "tally_run.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answer_listing.h"
#include "integer_text.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "questionnaire/platform/retry_rules.h"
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

// The run's waits for what a network share does for a moment while another computer replaces a
// file are the platform's retry rules (questionnaire/platform/retry_rules.h): a listed file
// missing a moment is looked for again, a file stale under its reading is opened again by name
// and read from its start, and the folder is listed twice.
using questionnaire::platform::kListedFileLookAgain;
using questionnaire::platform::kSecondListingAfter;

void OpenListedAnswerFile(std::optional<questionnaire::platform::InputFile>& file,
                          const std::string& name) {
    for (int attempt = 1;; ++attempt) {
        try {
            file.emplace(name);
            return;
        } catch (const questionnaire::IoError& error) {
            if (error.SystemCode() != questionnaire::system_error_code::FileNotFound ||
                attempt >= kListedFileLookAgain.Attempts) {
                throw;
            }
        }
        std::this_thread::sleep_for(kListedFileLookAgain.Pause);
    }
}

// What one reading of an answer file shows, held back until the file is read to its end (or
// fails for good), so that a file read again from its start is shown once.
class HeldBackDisplay : public TallyDisplay {
  public:
    void PrepareListView() override {}
    void ShowAnswerFileCount(std::size_t) override {}
    void RefreshQuestion(int question, const ChoiceTotals& totals) override {
        calls_.push_back({question, totals, {}});
    }
    void AppendFreeTextAnswer(int question, const std::string& answer) override {
        calls_.push_back({question, std::nullopt, answer});
    }
    void ShowOn(TallyDisplay& display) const {
        for (const Call& call : calls_) {
            if (call.Totals) {
                display.RefreshQuestion(call.Question, *call.Totals);
            } else {
                display.AppendFreeTextAnswer(call.Question, call.Answer);
            }
        }
    }

  private:
    struct Call {
        int Question = 0;
        std::optional<ChoiceTotals> Totals;  // a refresh; a free-text answer otherwise
        std::string Answer;
    };
    std::vector<Call> calls_;
};

// Tallies one listed answer file into row and totals; false when the name no longer holds a
// plain file (a FIFO, a link or a folder put in its place since the listing is no answer file,
// as it would not have been listed). A file found stale is opened again by name and read again
// from its start, which reads the send that is there now.
bool TallyListedAnswerFile(const std::string& name, AnswerRow& row, TallyTotals& totals,
                           TallyDisplay& display) {
    for (int attempt = 1;; ++attempt) {
        TallyTotals reading = totals;
        HeldBackDisplay shown;
        try {
            std::optional<questionnaire::platform::InputFile> file;
            OpenListedAnswerFile(file, name);
            if (!file->IsPlainFile()) {
                return false;
            }
            TallyAnswerFile(
                [&file](char* buffer, std::size_t size) { return file->Read(buffer, size); }, row,
                reading, shown);
        } catch (const questionnaire::IoError& error) {
            if (questionnaire::platform::MayLookAgainAfterStale(error, attempt)) {
                continue;
            }
            // What the file gave up to its failure stays shown, as for any failure.
            shown.ShowOn(display);
            throw;
        } catch (...) {
            shown.ShowOn(display);
            throw;
        }
        totals = reading;
        shown.ShowOn(display);
        return true;
    }
}

// The answer files of two listings kSecondListingAfter apart: a pupil whose send was between
// the removal of the old file and the rename of the new one at the first is there at the
// second, and the names are known before any file is read, so rows and free-text answers keep
// the listing's order. Reading 1,000 files on a share takes far longer than the wait.
std::vector<std::string> ListAnswerFilesOfThisRun() {
    const std::vector<std::string> first = ListAnswerFiles();
    std::this_thread::sleep_for(kSecondListingAfter);
    return ListedInEither(first, ListAnswerFiles());
}

// Tallies the listed answer files into the tables and the display; the number tallied.
std::size_t TallyListedAnswerFiles(const std::vector<std::string>& names, TallyTables& tables,
                                   TallyDisplay& display) {
    display.PrepareListView();
    // Bars of an earlier run must not survive for questions this run never refreshes.
    const ChoiceTotals zero{};
    for (int q = 1; q <= kMaxQuestions; ++q) {
        display.RefreshQuestion(q, zero);
    }

    const std::size_t count = names.size();
    tables.AnswerTable.assign(count, AnswerRow{});
    display.ShowAnswerFileCount(count);

    TallyTotals totals;
    std::size_t tallied = 0;
    for (const std::string& name : names) {
        // A failure names its file: among forty, the teacher must know which one to move away.
        try {
            if (TallyListedAnswerFile(name, tables.AnswerTable[tallied], totals, display)) {
                ++tallied;
            }
        } catch (...) {
            questionnaire::RethrowNamingFile(name);
        }
    }
    if (tallied != count) {
        tables.AnswerTable.resize(tallied);
        display.ShowAnswerFileCount(tallied);
    }
    return tallied;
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
    // A listing that fails ends the run before anything is shown or written.
    const std::vector<std::string> names = ListAnswerFilesOfThisRun();
    const std::size_t tallied = TallyListedAnswerFiles(names, tables, display);
    WriteResultFile(tables, tallied);
    return tallied;
}

}  // namespace tally
