#include "gathered_display.h"

#include "window_common/text_codec.h"

namespace tally {

namespace {

bool IsQuestion(int question) {
    return question >= 1 && question <= kMaxQuestions;
}

}  // namespace

GatheredDisplay::~GatheredDisplay() {
    try {
        for (int question = 1; question <= kMaxQuestions; ++question) {
            const auto index = static_cast<std::size_t>(question);
            if (totals_[index]) {
                shown_.ShowTotals(question, *totals_[index]);
            }
            if (!answers_[index].isEmpty()) {
                shown_.AppendAnswers(question, answers_[index]);
            }
        }
    } catch (...) {
        // Out of memory while showing: the list view stays as far as it got.
    }
}

void GatheredDisplay::RefreshQuestion(int question, const ChoiceTotals& totals) {
    if (IsQuestion(question)) {
        totals_[static_cast<std::size_t>(question)] = totals;
    }
}

void GatheredDisplay::AppendFreeTextAnswer(int question, const std::string& answer) {
    if (IsQuestion(question)) {
        answers_[static_cast<std::size_t>(question)].append(window_common::ShownText(answer));
    }
}

}  // namespace tally
