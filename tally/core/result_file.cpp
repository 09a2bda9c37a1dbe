#include "result_file.h"

#include <optional>
#include <string_view>
#include <vector>

#include "integer_text.h"
#include "questionnaire/cp932.h"
#include "questionnaire/platform/platform.h"

namespace tally {

namespace {

// Fixed texts in CP932.
constexpr std::string_view kResultFileText =
    "\x8f\x57\x8c\x76\x8c\x8b\x89\xca.csv";                          // 集計結果.csv
constexpr std::string_view kQuestionHeading = "\x8e\xbf\x96\xe2,,";  // 質問,,
constexpr std::string_view kChoiceHeading =  // コンピュータ名,氏名等,
    "\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x96\xbc,\x8e\x81\x96\xbc\x93\x99,";

// Whether a lead byte at i has no trail byte after it.
bool IsLoneLeadByte(std::string_view text, std::size_t i) {
    return questionnaire::IsCp932LeadByte(static_cast<unsigned char>(text[i])) &&
           (i + 1 == text.size() ||
            !questionnaire::IsCp932TrailByte(static_cast<unsigned char>(text[i + 1])));
}

// Control bytes other than TAB: a spreadsheet drops some of them on import (NUL), so what it
// shows would start elsewhere than what the formula guard looked at.
bool IsControlByte(unsigned char byte) {
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// The cell's bytes as a spreadsheet must see them; nothing when the cell needs no repair:
// control bytes left out, and every lead byte that has no trail byte after it turned into "?"
// (it would take the following comma or quote as its trail byte, and a spreadsheet reading
// code page 932 would shift the row's columns). Neither kind of byte is ever a trail byte.
std::optional<std::string> CellCharacters(std::string_view text) {
    std::optional<std::string> repaired;
    const auto repair = [&](std::size_t i) -> std::string& {
        if (!repaired) {
            repaired.emplace(text.substr(0, i));
        }
        return *repaired;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (IsControlByte(byte)) {
            repair(i);
        } else if (IsLoneLeadByte(text, i)) {
            repair(i) += '?';
        } else {
            const std::size_t length = questionnaire::IsCp932LeadByte(byte) ? 2 : 1;
            if (repaired) {
                *repaired += text.substr(i, length);
            }
            i += length - 1;
        }
    }
    return repaired;
}

// A spreadsheet takes a cell starting with one of these for a formula.
bool StartsLikeAFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t").find(text.front()) != std::string_view::npos;
}

// Whether a cell holds what a pupil's computer wrote as text (computer name, name, free-text
// answer), which must never act as a formula. Value lines of choice sections are integers (a
// run with any other value line writes no file), so a text in an answer slot that is no integer
// came from a free-text section too, whatever the questionnaire says about the question.
bool IsAnswerText(const TallyTables& tables, std::size_t slot, std::string_view text) {
    if (slot <= 2) {
        return true;
    }
    const SlotPlace place = PlaceOfSlot(static_cast<int>(slot));
    if (place.Choice == 1 && tables.QuestionKinds[place.Question] == QuestionKind::FreeText) {
        return true;
    }
    return !IsInteger(text);
}

// CP932 trail bytes never fall on these ASCII bytes, so a byte test cannot split a double-byte
// character. Line breaks never reach a cell.
bool NeedsQuotes(std::string_view text) {
    return text.find_first_of(",\"") != std::string_view::npos;
}

// One cell and its comma: whole characters only and no control bytes, answer texts never as
// formulas, quoted where a comma or quote would end the cell.
void AppendCell(std::string& out, std::string_view text, bool answerText = false) {
    const std::optional<std::string> repaired = CellCharacters(text);
    if (repaired) {
        text = *repaired;
    }
    const bool quoted = NeedsQuotes(text);
    if (quoted) {
        out += '"';
    }
    if (answerText && StartsLikeAFormula(text)) {
        out += '\'';
    }
    if (!quoted) {
        out += text;
    } else {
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
        answerSlots.push_back(static_cast<std::size_t>(
            AnswerSlot(static_cast<int>(column.Question), static_cast<int>(column.Choice))));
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
            AppendCell(out, row[slot], IsAnswerText(tables, slot, row[slot]));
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
