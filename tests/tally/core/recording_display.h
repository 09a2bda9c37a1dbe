// A tally display that writes down every call, in order, as readable UTF-8 lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "questionnaire/platform/platform.h"
#include "tally/core/tally_run.h"

namespace tally_test {

class RecordingDisplay : public tally::TallyDisplay {
  public:
    std::vector<std::string> Calls;
    // Runs when the count is shown: after the listing, before any file is read.
    std::function<void()> OnCountShown;

    void PrepareListView() override { Calls.push_back("prepare"); }
    void ShowAnswerFileCount(std::size_t count) override {
        Calls.push_back("count " + std::to_string(count));
        if (OnCountShown) {
            OnCountShown();
        }
    }
    void RefreshQuestion(int question, const tally::ChoiceTotals& totals) override {
        Calls.push_back(Refresh(question, totals));
    }
    void AppendFreeTextAnswer(int question, const std::string& answer) override {
        Calls.push_back(FreeText(question, questionnaire::platform::Cp932ToUtf8(answer)));
    }

    static std::string Refresh(int question, const tally::ChoiceTotals& totals) {
        std::string call = "refresh " + std::to_string(question) + ":";
        for (const auto total : totals) {
            call += " " + std::to_string(total);
        }
        return call;
    }
    static std::string FreeText(int question, const std::string& utf8Answer) {
        return "text " + std::to_string(question) + ": " + utf8Answer;
    }
};

// The calls every run starts with: the view prepared, then every question shown empty.
inline std::vector<std::string> RunStart() {
    std::vector<std::string> calls = {"prepare"};
    for (int q = 1; q <= tally::kMaxQuestions; ++q) {
        calls.push_back(RecordingDisplay::Refresh(q, {}));
    }
    return calls;
}

}  // namespace tally_test
