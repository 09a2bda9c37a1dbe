#include "single_question_view.h"

#include <QListWidget>

#include "window_common/text_codec.h"

namespace tally {

namespace {

void CopyAnswers(TallyLayout& ui, const QuestionBoxControls& source, const QString& question) {
    ui.ListBox11->setAccessibleName(question);
    ui.ListBox11->show();
    ui.ListBox11->clear();
    for (int item = 0; item < source.ListBox->count(); ++item) {
        ui.ListBox11->addItem(source.ListBox->item(item)->text());
    }
}

// An undefined question's rows hold only their design captions, and a count or bar that the
// list view hides is copied as nothing.
void CopyRows(TallyLayout& ui, const QuestionBoxControls& source, const QString& question,
              bool defined) {
    ui.ListBox11->hide();
    for (std::size_t row = 0; row < kRows; ++row) {
        const CaptionLabel* count = source.Lbln[row];
        const CountBar* bar = source.Lblg[row];
        ui.Lbl11[row]->SetCaption(defined ? source.Lbl[row]->text() : QString());
        ui.Lbln11[row]->SetCaption(defined && !count->isHidden() ? count->text() : QString());
        ui.Lblg11[row]->SetCount(defined && !bar->isHidden() ? bar->Count() : 0);
        const QString description = RowDescription(question, ui.Lbl11[row]->text());
        ui.Lbln11[row]->setAccessibleDescription(description);
        ui.Lblg11[row]->setAccessibleDescription(description);
        ui.Lblg11[row]->setAccessibleName(ui.Lbln11[row]->text());
    }
}

}  // namespace

void ShowSingleQuestion(TallyLayout& ui, const TallyTables& tables) {
    const int question = tables.CurrentQuestion;
    ui.GroupBox11->setTitle(QStringLiteral("第%1問目").arg(question));
    if (question >= 1 && question <= kMaxQuestions) {
        const QString text = window_common::ShownText(tables.QuestionTexts[question]);
        ui.Lbl110->SetCaption(text);
        const QuestionKind kind = tables.QuestionKinds[question];
        if (kind == QuestionKind::FreeText) {
            CopyAnswers(ui, ui.Question(question), text);
        } else {
            CopyRows(ui, ui.Question(question), text, kind != QuestionKind::None);
        }
    }
    // Nothing of the rows shows beside the list: a bar may reach past its right edge.
    const bool rowsShown = ui.ListBox11->isHidden();
    for (std::size_t row = 0; row < kRows; ++row) {
        ui.Lbl11[row]->setVisible(rowsShown);
        ui.Lbln11[row]->setVisible(rowsShown);
        ui.Lblg11[row]->setVisible(rowsShown && !ui.Lbln11[row]->text().isEmpty());
    }
}

}  // namespace tally
