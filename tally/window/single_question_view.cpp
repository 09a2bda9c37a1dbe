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
    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        const CaptionLabel* count = source.Lbln[choice];
        const CountBar* bar = source.Lblg[choice];
        ui.Lbl11[choice]->SetCaption(defined ? source.Lbl[choice]->text() : QString());
        ui.Lbln11[choice]->SetCaption(defined && !count->isHidden() ? count->text() : QString());
        ui.Lblg11[choice]->SetCount(defined && !bar->isHidden() ? bar->Count() : 0);
        const QString description = RowDescription(question, ui.Lbl11[choice]->text());
        ui.Lbln11[choice]->setAccessibleDescription(description);
        ui.Lblg11[choice]->setAccessibleDescription(description);
        ui.Lblg11[choice]->setAccessibleName(ui.Lbln11[choice]->text());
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
    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        ui.Lbl11[choice]->setVisible(rowsShown);
        ui.Lbln11[choice]->setVisible(rowsShown);
        ui.Lblg11[choice]->setVisible(rowsShown && !ui.Lbln11[choice]->text().isEmpty());
    }
}

}  // namespace tally
