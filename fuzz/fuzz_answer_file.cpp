// Any bytes read as an answer file: the row holds pieces of the input, every choice total is
// exactly the value line kept for it, and the display saw the final totals last.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "questionnaire/errors.h"
#include "tally/core/tally_run.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class LastRefreshDisplay : public tally::TallyDisplay {
  public:
    void PrepareListView() override {}
    void ShowAnswerFileCount(std::size_t) override {}
    void RefreshQuestion(int question, const tally::ChoiceTotals& totals) override {
        Require(question >= 1 && question <= tally::kMaxQuestions);
        LastRefresh[question] = totals;
    }
    void AppendFreeTextAnswer(int question, const std::string& answer) override {
        Require(question >= 1 && question <= tally::kMaxQuestions);
        FreeText[question] = answer;
    }

    std::map<int, tally::ChoiceTotals> LastRefresh;
    std::map<int, std::string> FreeText;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    tally::AnswerRow row;
    std::array<tally::ChoiceTotals, tally::kMaxQuestions> totals{};
    LastRefreshDisplay display;
    bool complete = true;
    try {
        tally::TallyAnswerFile(input, row, totals, display);
    } catch (const questionnaire::NotAnIntegerError&) {
        complete = false;
    }

    std::string withoutCr(input);
    withoutCr.erase(std::remove(withoutCr.begin(), withoutCr.end(), '\r'), withoutCr.end());
    for (const std::string& slot : row) {
        Require(slot.find('\n') == std::string::npos && withoutCr.find(slot) != std::string::npos);
    }
    for (int question = 1; question <= tally::kMaxQuestions; ++question) {
        const auto refreshed = display.LastRefresh.find(question);
        const auto freeText = display.FreeText.find(question);
        Require(refreshed == display.LastRefresh.end() || freeText == display.FreeText.end());
        if (freeText != display.FreeText.end()) {
            Require(row[tally::AnswerSlot(question, 1)] == freeText->second);
        }
        for (int choice = 1; choice <= tally::kMaxChoices; ++choice) {
            const std::string& value = row[tally::AnswerSlot(question, choice)];
            const std::int64_t total = totals[question - 1][choice - 1];
            if (refreshed != display.LastRefresh.end()) {
                // One file: each total is its one accepted value line, or 0 without one.
                Require(total == (value.empty() ? 0 : tally::ParseInteger(value)));
                Require(refreshed->second[choice - 1] == total);
            } else if (complete) {
                Require(total == 0);
            }
        }
    }
    return 0;
}
