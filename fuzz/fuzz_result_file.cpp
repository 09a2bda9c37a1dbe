// Tables made from any bytes: the result file, read as a spreadsheet reads code page 932 CSV
// (characters first, then commas, quotes and line ends), has the same number of columns in
// every row and exactly the cells a small model of the cell rules gives: control bytes left
// out, lone lead bytes repaired to "?", answer texts that start like a formula led by "'".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "tally/core/result_file.h"

namespace {

using Row = std::vector<std::string>;

// Hands out the input piece by piece: texts end at a byte 0xFF, which no CP932 text holds, so
// that they may hold every other byte, NUL included.
class Pieces {
  public:
    explicit Pieces(std::string_view input) : rest_(input) {}
    bool Empty() const { return rest_.empty(); }
    std::string Next() {
        const std::size_t end = std::min(rest_.find('\xff'), rest_.size());
        std::string piece(rest_.substr(0, end));
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        return piece;
    }

  private:
    std::string_view rest_;
};

// The file's rows and cells as a spreadsheet reading code page 932 sees them: NUL bytes are
// dropped on import, then a lead byte and the byte after it are one character, whatever that
// byte is. Nothing when the CSV is broken.
std::optional<std::vector<Row>> SpreadsheetRows(std::string_view file) {
    std::string bytes(file);
    std::erase(bytes, '\0');
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool pair =
            model::IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size();
        characters.emplace_back(bytes.substr(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;
    bool cellStarted = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string& c = characters[i];
        if (quoted) {
            if (c != "\"") {
                cell += c;
            } else if (i + 1 < characters.size() && characters[i + 1] == "\"") {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == "\"" && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (c == ",") {
            row.push_back(cell);
            cell.clear();
            cellStarted = false;
        } else if (c == "\r" && i + 1 < characters.size() && characters[i + 1] == "\n") {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            cellStarted = false;
            ++i;
        } else if (c == "\"" || c == "\r" || c == "\n") {
            return std::nullopt;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted || !row.empty() || !cell.empty()) {
        return std::nullopt;
    }
    return rows;
}

// A cell as written: control bytes (0x00 to 0x1F but TAB, and 0x7F) left out, lone lead bytes
// become "?"; an answer text whose first character is = + - @ or TAB gets a leading "'".
std::string ModelCell(std::string_view text, bool answerText) {
    std::string cell;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            continue;
        }
        if (!model::IsLeadByte(byte)) {
            cell += text[i];
        } else if (i + 1 < text.size() &&
                   model::IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            cell += text.substr(i, 2);
            ++i;
        } else {
            cell += '?';
        }
    }
    if (answerText && !cell.empty() &&
        std::string_view("=+-@\t").find(cell[0]) != std::string_view::npos) {
        cell.insert(0, "'");
    }
    return cell;
}

// Which slots of a row hold what a pupil's computer wrote as text: the names, the free-text
// answers of free-text questions, and any answer slot that is no integer (value lines are).
bool IsAnswerText(const tally::TallyTables& tables, std::size_t slot, const std::string& text) {
    return slot <= 2 ||
           (slot % 5 == 1 &&
            tables.QuestionKinds[slot / 5] == questionnaire::QuestionKind::FreeText) ||
           !model::Integer(text);
}

constexpr std::size_t kQuestions = tally::kMaxQuestions;
constexpr std::size_t kChoices = tally::kMaxChoices;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Pieces pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    tally::TallyTables tables;
    for (std::size_t question = 1; question <= kQuestions; ++question) {
        const std::string kind = pieces.Next();
        tables.QuestionKinds[question] = kind == "T"   ? questionnaire::QuestionKind::FreeText
                                         : kind == "R" ? questionnaire::QuestionKind::SingleChoice
                                                       : questionnaire::QuestionKind::None;
        tables.QuestionTexts[question] = pieces.Next();
        for (std::size_t choice = 1; choice <= kChoices; ++choice) {
            tables.ChoiceTexts[question][choice] = pieces.Next();
        }
    }
    while (!pieces.Empty() && tables.AnswerTable.size() < 20) {
        tally::AnswerRow& row = tables.AnswerTable.emplace_back();
        for (std::string& slot : row) {
            slot = pieces.Next();
        }
    }

    // The cells the file must hold, row by row.
    std::vector<Row> expected(2 + tables.AnswerTable.size());
    expected[0] = {"\x8e\xbf\x96\xe2", ""};                                     // 質問
    expected[1] = {"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x96\xbc",  // コンピュータ名
                   "\x8e\x81\x96\xbc\x93\x99"};                                 // 氏名等
    for (std::size_t f = 0; f < tables.AnswerTable.size(); ++f) {
        for (const std::size_t slot : {1u, 2u}) {
            expected[2 + f].push_back(ModelCell(tables.AnswerTable[f][slot], true));
        }
    }
    for (std::size_t question = 1; question <= kQuestions; ++question) {
        if (tables.QuestionTexts[question].empty()) {
            continue;
        }
        for (std::size_t choice = 1; choice <= kChoices; ++choice) {
            if (choice > 1 && tables.ChoiceTexts[question][choice].empty()) {
                continue;
            }
            expected[0].push_back(
                ModelCell(choice == 1 ? tables.QuestionTexts[question] : "", false));
            expected[1].push_back(ModelCell(tables.ChoiceTexts[question][choice], false));
            const std::size_t slot = 5 * question + choice;
            for (std::size_t f = 0; f < tables.AnswerTable.size(); ++f) {
                const std::string& text = tables.AnswerTable[f][slot];
                expected[2 + f].push_back(ModelCell(text, IsAnswerText(tables, slot, text)));
            }
        }
    }
    for (auto& row : expected) {
        row.push_back("");  // every row ends with a comma
    }

    const auto rows = SpreadsheetRows(tally::FormatResultFile(tables, tables.AnswerTable.size()));
    model::Require(rows.has_value());
    for (const Row& row : *rows) {
        model::Require(row.size() == expected[0].size());
    }
    model::Require(*rows == expected);
    return 0;
}
