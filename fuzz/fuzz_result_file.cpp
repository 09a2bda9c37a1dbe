// Tables made from any bytes: the result file parses back, as a spreadsheet reads it, into
// exactly the cells written, with the same number of columns in every row.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/csv_reader.h"
#include "tally/core/result_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Hands out the input piece by piece: texts end at a 0 byte.
class Pieces {
  public:
    explicit Pieces(std::string_view input) : rest_(input) {}
    bool Empty() const { return rest_.empty(); }
    std::string Next() {
        const std::size_t end = std::min(rest_.find('\0'), rest_.size());
        std::string piece(rest_.substr(0, end));
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        return piece;
    }

  private:
    std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Pieces pieces(std::string_view(reinterpret_cast<const char*>(data), size));
    tally::TallyTables tables;
    for (int question = 1; question <= tally::kMaxQuestions; ++question) {
        tables.QuestionTexts[question] = pieces.Next();
        for (int choice = 1; choice <= tally::kMaxChoices; ++choice) {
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
    std::vector<test_support::CsvRow> expected(2 + tables.AnswerTable.size());
    expected[0] = {"\x8e\xbf\x96\xe2", ""};                                     // 質問
    expected[1] = {"\x83\x52\x83\x93\x83\x73\x83\x85\x81\x5b\x83\x5e\x96\xbc",  // コンピュータ名
                   "\x8e\x81\x96\xbc\x93\x99"};                                 // 氏名等
    for (std::size_t f = 0; f < tables.AnswerTable.size(); ++f) {
        expected[2 + f] = {tables.AnswerTable[f][1], tables.AnswerTable[f][2]};
    }
    for (int question = 1; question <= tally::kMaxQuestions; ++question) {
        if (tables.QuestionTexts[question].empty()) {
            continue;
        }
        for (int choice = 1; choice <= tally::kMaxChoices; ++choice) {
            if (choice > 1 && tables.ChoiceTexts[question][choice].empty()) {
                continue;
            }
            expected[0].push_back(choice == 1 ? tables.QuestionTexts[question] : "");
            expected[1].push_back(tables.ChoiceTexts[question][choice]);
            for (std::size_t f = 0; f < tables.AnswerTable.size(); ++f) {
                expected[2 + f].push_back(
                    tables.AnswerTable[f][tally::AnswerSlot(question, choice)]);
            }
        }
    }
    for (auto& row : expected) {
        row.push_back("");  // every row ends with a comma
    }

    const auto cells =
        test_support::ReadCsv(tally::FormatResultFile(tables, tables.AnswerTable.size()));
    Require(cells.has_value());
    Require(*cells == expected);
    return 0;
}
