#include "result_file.h"

#include <string_view>
#include <vector>

#include "questionnaire/platform/platform.h"

namespace tally {

namespace {

// Fixed texts in CP932.
constexpr std::string_view kResultFileText =
    "\x8f\x57\x8c\x76\x8c\x8b\x89\xca.csv";                          // 集計結果.csv
constexpr std::string_view kQuestionHeading = "\x8e\xbf\x96\xe2,,";  // 質問,,
constexpr std::string_view kChoiceHeading =  // コンピュータ名,氏名等,
    "\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x96\xbc,\x8e\x81\x96\xbc\x93\x99,";

// One cell and its comma. CP932 trail bytes never fall on these four ASCII bytes, so a
// byte test cannot split a double-byte character.
bool NeedsQuotes(std::string_view text) {
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

void AppendCell(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
    } else {
        out += '"';
        for (const char c : text) {
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
    }
    out += ',';
}

void EndRow(std::string& out) {
    out += "\r\n";
}

}  // namespace

std::string ResultFileName() {
    return questionnaire::platform::FileNameFromText(kResultFileText);
}

std::string FormatResultFile(const TallyTables& tables, std::size_t answerFileCount) {
    // The columns come from the questionnaire alone, so every row has the same ones.
    struct Column {
        std::size_t Question;
        std::size_t Choice;
    };
    std::vector<Column> columns;
    columns.reserve(kMaxQuestions * kMaxChoices);
    for (std::size_t q = 1; q <= kMaxQuestions; ++q) {
        if (tables.QuestionTexts[q].empty()) {
            continue;
        }
        columns.push_back({q, 1});
        for (std::size_t k = 2; k <= kMaxChoices; ++k) {
            if (!tables.ChoiceTexts[q][k].empty()) {
                columns.push_back({q, k});
            }
        }
    }
    std::vector<std::size_t> answerSlots = {1, 2};
    for (const Column& column : columns) {
        answerSlots.push_back(5 * column.Question + column.Choice);
    }

    // A row the table lacks is written as a row of empty slots.
    static const AnswerRow kEmptyRow{};
    const auto answerRow = [&](std::size_t f) -> const AnswerRow& {
        return f < tables.AnswerTable.size() ? tables.AnswerTable[f] : kEmptyRow;
    };

    // Thousands of rows: one allocation of the size the cells need unquoted.
    std::size_t size = 512;
    for (std::size_t f = 0; f < answerFileCount; ++f) {
        const AnswerRow& row = answerRow(f);
        for (const std::size_t slot : answerSlots) {
            size += row[slot].size() + 1;
        }
        size += 2;
    }
    std::string out;
    out.reserve(size);

    out += kQuestionHeading;
    for (const Column& column : columns) {
        AppendCell(out, column.Choice == 1 ? std::string_view(tables.QuestionTexts[column.Question])
                                           : std::string_view());
    }
    EndRow(out);

    out += kChoiceHeading;
    for (const Column& column : columns) {
        AppendCell(out, tables.ChoiceTexts[column.Question][column.Choice]);
    }
    EndRow(out);

    for (std::size_t f = 0; f < answerFileCount; ++f) {
        const AnswerRow& row = answerRow(f);
        for (const std::size_t slot : answerSlots) {
            AppendCell(out, row[slot]);
        }
        EndRow(out);
    }
    return out;
}

void WriteResultFile(const TallyTables& tables, std::size_t answerFileCount) {
    questionnaire::platform::ReplaceFileAtomically(ResultFileName(),
                                                   FormatResultFile(tables, answerFileCount));
}

}  // namespace tally
