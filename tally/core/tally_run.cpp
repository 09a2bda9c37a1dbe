#include "tally_run.h"

#include <cstddef>
#include <limits>

#include "answer_listing.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "questionnaire/text_file.h"
#include "result_file.h"

namespace tally {

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value of one digit in the given base, or -1.
constexpr int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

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

}  // namespace

std::int32_t ParseInteger(std::string_view text) {
    // Nearly every value line is "0" or "1".
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        return text[0] - '0';
    }
    const auto fail = [text]() { throw questionnaire::NotAnIntegerError(std::string(text)); };
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) {
        fail();
    }
    // The magnitude may reach 2^31 only for a negative value.
    const std::int64_t limit =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            fail();
        }
        magnitude = magnitude * base + digit;
        if (magnitude > limit) {
            fail();
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void TallyAnswerFile(const questionnaire::ByteSource& source, AnswerRow& row,
                     std::array<ChoiceTotals, kMaxQuestions>& totals, TallyDisplay& display) {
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
            ChoiceTotals& questionTotals = totals[static_cast<std::size_t>(q - 1)];
            nextLine();
            for (int k = 1; k <= kMaxChoices && atLine && !atSectionHeader() &&
                            !StartsWith(reader.Line(), "[END]");
                 ++k, nextLine()) {
                questionTotals[static_cast<std::size_t>(k - 1)] += ParseInteger(reader.Line());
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

void TallyAnswerFile(std::string_view bytes, AnswerRow& row,
                     std::array<ChoiceTotals, kMaxQuestions>& totals, TallyDisplay& display) {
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

    std::array<ChoiceTotals, kMaxQuestions> totals{};
    std::size_t tallied = 0;
    for (std::size_t f = 0; f < count; ++f) {
        // Something put in place of the file since the listing (a FIFO, a link, a folder) is
        // no answer file, as it would not have been listed.
        questionnaire::platform::InputFile file(names[f]);
        if (file.IsPlainFile()) {
            TallyAnswerFile(
                [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); },
                tables.AnswerTable[tallied++], totals, display);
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
