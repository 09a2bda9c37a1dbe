#include "gathered_display.h"

#include <QListWidget>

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
            if (totals_[question]) {
                ShowTotals(question, *totals_[question]);
            }
            if (!answers_[question].isEmpty()) {
                ui_.Question(question).ListBox->addItems(answers_[question]);
            }
        }
    } catch (...) {
        // Out of memory while showing: the list view stays as far as it got.
    }
}

void GatheredDisplay::PrepareListView() {
    for (int question = 1; question <= kMaxQuestions; ++question) {
        const QuestionBoxControls& box = ui_.Question(question);
        for (CaptionLabel* choice : box.Lbl) {
            choice->FixWidth(kTalliedChoiceWidth);
        }
        for (CaptionLabel* count : box.Lbln) {
            count->setVisible(box.RowsSeen());
        }
        box.ListBox->clear();
    }
}

void GatheredDisplay::ShowAnswerFileCount(std::size_t count) {
    ui_.LblSum->SetCaption(QString::number(count) + QStringLiteral("人のデータを集計しました"));
}

void GatheredDisplay::RefreshQuestion(int question, const ChoiceTotals& totals) {
    if (IsQuestion(question)) {
        totals_[question] = totals;
    }
}

void GatheredDisplay::AppendFreeTextAnswer(int question, const std::string& answer) {
    if (IsQuestion(question)) {
        answers_[question].append(window_common::ShownText(answer));
    }
}

void GatheredDisplay::ShowTotals(int question, const ChoiceTotals& totals) {
    // Only rows whose total changed are touched.
    const QuestionBoxControls& box = ui_.Question(question);
    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        const std::int64_t total = totals[choice];
        CaptionLabel* count = box.Lbln[choice];
        CountBar* bar = box.Lblg[choice];
        if (total >= 1) {
            if (bar->Count() != total || count->text().isEmpty()) {
                count->SetCaption(QString::number(total) + QStringLiteral("人"));
                bar->SetCount(total);
                bar->setAccessibleName(count->text());
            }
            count->setVisible(box.RowsSeen());
            bar->setVisible(box.RowsSeen());
        } else {
            count->setVisible(false);
            bar->setVisible(false);
        }
    }
}

}  // namespace tally
