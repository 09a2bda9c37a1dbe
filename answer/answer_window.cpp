#include "answer_window.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "window_common/handler_guard.h"
#include "window_common/literal.h"
#include "window_common/scrolling_body.h"
#include "window_common/text_codec.h"
#include "window_common/wait_cursor.h"

namespace {

using questionnaire::QuestionKind;
using window_common::ShownText;
using window_common::ToCp932;

QString ApplicationTitle() {
    return QStringLiteral("回答用紙");
}

// One flag for each choice, in the order the choices were added: the third of five gives 0, 0, 1,
// 0, 0. A question left unanswered gives only false flags, not an empty list.
std::vector<bool> SelectedFlags(const QWidget& radioGroup) {
    std::vector<bool> flags;
    for (const QRadioButton* button :
         radioGroup.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        flags.push_back(button->isChecked());
    }
    return flags;
}

std::vector<bool> CheckedFlags(const QListWidget& list) {
    std::vector<bool> flags;
    for (int row = 0; row < list.count(); ++row) {
        flags.push_back(list.item(row)->checkState() == Qt::Checked);
    }
    return flags;
}

}  // namespace

// The window keeps a reference to messages, so the message boxes have to outlive it.
TForm1::TForm1(window_common::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), ui_(answer::BuildAnswerLayout(this)) {
    setWindowIconText(ApplicationTitle());
    window_common::RunGuarded(messages_, ApplicationTitle(), [this] { FormCreate(); });
    // A screen reader names the name field by the prompt beside it.
    ui_.Ename->setAccessibleName(ui_.Label3->text());
    ui_.Body->FitContent(answer::kWindowPlace);
    answer::ApplyTabOrder(ui_);

    connect(ui_.Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::FormCreate() {
    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        // All boxes are hidden before the definition is read and shown only after the last
        // question is filled, so an error on the way leaves no half-filled box in view.
        ui_.Question(question).GroupBox->hide();
    }

    const questionnaire::QuestionnaireDefinition definition =
        questionnaire::ReadQuestionnaireDefinition();

    ui_.Label1->SetCaption(ShownText(definition.Title));
    ui_.Label2->SetCaption(ShownText(definition.Description));
    // Without a prompt the questionnaire asks for no name. The hidden field still holds its empty
    // text, which Button1Click reads as the name.
    if (!definition.NamePrompt.empty()) {
        ui_.Label3->SetCaption(ShownText(definition.NamePrompt));
        // A prompt longer than the space before the field pushes the field to its right,
        // so the pupil can read the whole prompt.
        answer::PlaceNameField(ui_);
        ui_.Ename->show();
    } else {
        ui_.Label3->SetCaption(QString());
        ui_.Ename->hide();
    }

    // The window has ten boxes, so of twelve defined questions the first ten are filled and the
    // other two are left out without a message.
    const std::size_t defined = std::min(definition.Questions.size(),
                                         static_cast<std::size_t>(questionnaire::kMaxQuestions));
    for (std::size_t i = 0; i < defined; ++i) {
        FillQuestion(static_cast<int>(i) + 1, definition.Questions[i]);
    }

    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        // A question of kind None leaves its box hidden but keeps its number, so the questions
        // after it do not move up.
        if (questionKinds_[question] != QuestionKind::None) {
            ui_.Question(question).GroupBox->show();
        }
    }
}

void TForm1::FillQuestion(int question, const questionnaire::QuestionDefinition& definition) {
    answer::QuestionBoxControls& box = ui_.Question(question);
    // The box itself is still hidden here. These calls only settle which area appears with it when
    // FormCreate shows the box.
    box.RadioGroup->setVisible(definition.Kind == QuestionKind::SingleChoice);
    box.CheckListBox->setVisible(definition.Kind == QuestionKind::MultipleChoice);
    box.FreeText()->setVisible(definition.Kind == QuestionKind::FreeText);

    // A screen reader names each answer control by its question (radio buttons and check items
    // also by their choice).
    const QString text = ShownText(definition.Text);
    // This has to come before the switch, because AddRadioButton puts the group's accessible name
    // in front of each choice.
    box.RadioGroup->setAccessibleName(text);
    box.CheckListBox->setAccessibleName(text);
    box.FreeText()->setAccessibleName(text);

    switch (definition.Kind) {
        case QuestionKind::SingleChoice:
            box.Lbl->setText(QStringLiteral("一つ選択"));
            for (const std::string& choice : definition.Choices) {
                answer::AddRadioButton(box.RadioGroup, ShownText(choice));
            }
            break;
        case QuestionKind::MultipleChoice:
            box.Lbl->setText(QStringLiteral("複数選択可"));
            for (const std::string& choice : definition.Choices) {
                // Making the item with the list as its parent also appends it, so the rows keep
                // the order of the choices, as CheckedFlags needs.
                auto* item = new QListWidgetItem(ShownText(choice), box.CheckListBox);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Qt draws a check box only for an item that has a check state, so the state is
                // set even though it is unchecked.
                item->setCheckState(Qt::Unchecked);
            }
            break;
        case QuestionKind::FreeText:
            box.Lbl->setText(QStringLiteral("ここに入力"));
            // The fields start with a text such as "Memo01" or "Edit1", which would otherwise be
            // sent as the pupil's answer.
            if (box.Memo != nullptr) {
                box.Memo->clear();
            } else {
                box.Edit->clear();
            }
            break;
        case QuestionKind::None:
            // Returning here leaves the recorded kind at None, so the box is neither shown nor
            // read when the answers are sent.
            return;
    }
    questionKinds_[question] = definition.Kind;

    if (box.lblTitle != nullptr) {
        box.lblTitle->setText(text);
    } else {
        box.GroupBox->setTitle(window_common::Literal(text));
    }
}

// Returns true without asking when all the text fits. Otherwise one box lists the characters from
// the name and the free texts together, so the pupil is asked at most once for each press of the
// button.
bool TForm1::MaySendUnsendableCharacters(const QString& typed) {
    const QString missing = window_common::CharactersWithoutCp932Form(typed);
    if (missing.isEmpty()) {
        return true;
    }
    const QString question =
        QStringLiteral("次の文字は送信できないため、「?」として送信されます。") +
        QLatin1Char('\r') + window_common::Bounded(missing) + QLatin1Char('\r') +
        QStringLiteral("このまま送信しますか？");
    return messages_.Confirm(ApplicationTitle(), question);
}

// Everything is gathered before anything is written, so a pupil who declines the question loses no
// input and no file is touched. An error while writing leaves the lambda early and skips the
// message that the answers were sent.
void TForm1::Button1Click() {
    window_common::RunGuarded(messages_, ApplicationTitle(), [this] {
        questionnaire::AnswerSheet sheet;
        // The answer file keeps the name and each free text to one line itself.
        const QString name = ui_.Ename->text();
        // Joined only to look for characters that cannot be sent; the sheet takes the name and
        // each text separately.
        QString typed = name;
        for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
            const answer::QuestionBoxControls& box = ui_.Question(question);
            const QuestionKind kind = questionKinds_[question];
            switch (kind) {
                case QuestionKind::SingleChoice:
                    sheet.Sections.push_back({question, kind, SelectedFlags(*box.RadioGroup), {}});
                    break;
                case QuestionKind::MultipleChoice:
                    sheet.Sections.push_back({question, kind, CheckedFlags(*box.CheckListBox), {}});
                    break;
                case QuestionKind::FreeText: {
                    const QString text =
                        box.Memo != nullptr ? box.Memo->toPlainText() : box.Edit->text();
                    typed += text;
                    sheet.Sections.push_back({question, kind, {}, ToCp932(text)});
                    break;
                }
                case QuestionKind::None:
                    break;
            }
        }
        if (!MaySendUnsendableCharacters(typed)) {
            return;
        }
        sheet.RespondentName = ToCp932(name);
        {
            // From the system's first answer on: a share that stalls may hold any call.
            const window_common::WaitCursor wait;
            sheet.ComputerName = questionnaire::ComputerName();
            questionnaire::WriteAnswerFile(sheet);
        }
        // The inner block has ended, so the wait cursor is gone before this box waits for the
        // pupil.
        messages_.ShowMessage(ApplicationTitle(), QStringLiteral("送信しました"));
    });
}
