#include "tally_window.h"

#include <QListWidget>
#include <QPushButton>

#include "gathered_display.h"
#include "presentation_keys.h"
#include "questionnaire/definition.h"
#include "single_question_view.h"
#include "tally/core/answer_listing.h"
#include "tally/core/navigation.h"
#include "window_common/handler_guard.h"
#include "window_common/literal.h"
#include "window_common/message_boxes.h"
#include "window_common/text_codec.h"
#include "window_common/wait_cursor.h"

namespace tally {

namespace {

using window_common::ShownText;

const QString kApplicationTitle = QStringLiteral("Sumvik");
// The caption of Button3 is the view mode: this one while the list view is shown.
const QString kShowSingleQuestionCaption = QStringLiteral("１問ごと拡大表示");
const QString kShowListCaption = QStringLiteral("一覧表示");

QuestionKind KindOf(const TallyTables& tables, int question) {
    return tables.QuestionKinds[question];
}

}  // namespace

// `messages_` is kept as a reference, so the message boxes must outlive the window.
TForm1::TForm1(window_common::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), ui_(BuildTallyLayout(this)) {
    setWindowIconText(kApplicationTitle);
    connect(ui_.Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_.Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_.Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui_.Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui_.Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    // The callbacks are the buttons' own handlers, so a step asked for by key passes through the
    // same guard and refresh as a click. The view is asked for at the time of the call, not
    // stored.
    auto* keys = new PresentationKeys([this] { return SingleQuestionViewShown(); },
                                      [this] { Button4Click(); }, [this] { Button5Click(); }, this);
    // A key event goes first to the widget with the focus, and a filter sees only the objects it
    // is installed on. Watching the window alone would miss keys that a focused button or list
    // takes.
    for (QObject* watched :
         std::initializer_list<QObject*>{this, ui_.Button1, ui_.Button2, ui_.Button3, ui_.Button4,
                                         ui_.Button5, ui_.ListBox11}) {
        watched->installEventFilter(keys);
    }

    // Comes before the loop below, because it decides which boxes show their free-text list, and
    // RowsSeen depends on that.
    FormCreate();
    for (const QuestionBoxControls& box : ui_.Questions) {
        if (!box.RowsSeen()) {
            for (CaptionLabel* choice : box.Lbl) {
                choice->hide();
            }
        }
    }
    FitContent();
}

void TForm1::FormCreate() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        // All this is done before the definition is read. If reading throws, the rest of the body
        // is skipped, and the counts, the step buttons and the single-question view are already
        // hidden.
        for (const QuestionBoxControls& box : ui_.Questions) {
            for (int choice = 1; choice <= kMaxChoices; ++choice) {
                box.Lbln[choice]->hide();
                box.Lblg[choice]->hide();
            }
        }
        ui_.Button4->hide();
        ui_.Button5->hide();
        ui_.GroupBox11->hide();
        tables_.CurrentQuestion = 1;
        ui_.Question(1).GroupBox->hide();

        const questionnaire::QuestionnaireDefinition definition =
            questionnaire::ReadQuestionnaireDefinition();
        ui_.Label1->SetCaption(ShownText(definition.Title));
        ui_.Label2->SetCaption(ShownText(definition.Description));
        // The loop below takes texts and kinds from `tables_`, not from `definition`, so the
        // tables must be filled first.
        FillFromDefinition(tables_, definition);

        const int questionCount = static_cast<int>(definition.Questions.size());
        for (int question = 1; question <= questionCount && question <= kMaxQuestions; ++question) {
            QuestionBoxControls& box = ui_.Question(question);
            for (int choice = 1; choice <= kMaxChoices; ++choice) {
                box.Lbln[choice]->SetCaption(QString());
                box.Lblg[choice]->SetCount(0);
            }
            box.GroupBox->show();
            const QString text = ShownText(tables_.QuestionTexts[question]);
            if (box.LblQ0 != nullptr) {
                box.LblQ0->SetCaption(text);
            } else {
                // A group box title treats "&" as the mark of a shortcut key, so the question goes
                // through Literal; the caption label above takes it as it is.
                box.GroupBox->setTitle(window_common::Literal(text));
            }
            const QuestionKind kind = KindOf(tables_, question);
            if (questionnaire::IsChoiceKind(kind)) {
                box.ListBox->hide();
                for (int choice = 1; choice <= kMaxChoices; ++choice) {
                    const QString caption = ShownText(tables_.ChoiceTexts[question][choice]);
                    box.Lbl[choice]->SetCaption(caption);
                    box.Lbln[choice]->setAccessibleDescription(RowDescription(text, caption));
                    box.Lblg[choice]->setAccessibleDescription(RowDescription(text, caption));
                }
            } else if (kind == QuestionKind::FreeText) {
                box.ListBox->show();
                box.ListBox->setAccessibleName(text);
            }
        }
        for (int question = 1; question <= kMaxQuestions; ++question) {
            if (KindOf(tables_, question) == QuestionKind::None) {
                ui_.Question(question).GroupBox->hide();
            }
        }
    });
}

// The mode is read from the caption, so any caption but this one counts as the single-question
// view. Whoever changes the button's text changes the mode.
bool TForm1::SingleQuestionViewShown() const {
    return ui_.Button3->text() != kShowSingleQuestionCaption;
}

void TForm1::FitContent() {
    // Only the fifth row of boxes needs scrolling; the single-question view fits the window.
    ui_.Body->FitContent(kWindowPlace);
}

void TForm1::Button1Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        {
            // The block ends before the refresh. The display is destroyed first and the wait
            // cursor after it, so work done as the display goes away still falls under the wait
            // cursor.
            const window_common::WaitCursor wait;
            GatheredDisplay display(ui_);
            RunTally(tables_, display);
        }
        if (SingleQuestionViewShown()) {
            Button6Click();
        }
    });
}

void TForm1::Button2Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        // A lone carriage return breaks the line in the box.
        const QString question = QStringLiteral("個人データファイルを消去しますか？") +
                                 QLatin1Char('\r') + QStringLiteral("（集計結果.csvは残します)");
        if (messages_.Confirm(QStringLiteral("確認"), question)) {
            // Set only after a yes, so the question itself is asked under the ordinary cursor. The
            // tables and the counts on screen are left alone.
            const window_common::WaitCursor wait;
            DeleteAnswerFiles();
        }
    });
}

void TForm1::Button3Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        if (!SingleQuestionViewShown()) {
            ui_.Button3->setText(kShowListCaption);
            for (int question = 1; question <= kMaxQuestions; ++question) {
                ui_.Question(question).GroupBox->hide();
            }
            ui_.GroupBox11->show();
            ui_.Button4->show();
            ui_.Button5->show();
            // Fitted once the boxes are hidden and the single view is shown, since the content to
            // fit differs between the views.
            FitContent();
            Button6Click();
        } else {
            ui_.Button3->setText(kShowSingleQuestionCaption);
            ui_.GroupBox11->hide();
            for (int question = 1; question <= kMaxQuestions; ++question) {
                // Boxes without a question stay hidden, as FormCreate left them; showing all of
                // them would bring up empty boxes.
                if (KindOf(tables_, question) != QuestionKind::None) {
                    ui_.Question(question).GroupBox->show();
                }
            }
            ui_.Button4->hide();
            ui_.Button5->hide();
            FitContent();
        }
    });
}

void TForm1::Button4Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        tables_.CurrentQuestion = PreviousQuestion(tables_.CurrentQuestion);
        Button6Click();
    });
}

void TForm1::Button5Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        // Stepping forward needs the kinds as well as the number, because where the defined
        // questions end depends on the questionnaire.
        tables_.CurrentQuestion = NextQuestion(tables_.CurrentQuestion, tables_.QuestionKinds);
        Button6Click();
    });
}

// Has a guard of its own although the callers are already guarded, so a failure while drawing
// meets this guard first.
void TForm1::Button6Click() {
    window_common::RunGuarded(messages_, kApplicationTitle,
                              [this] { ShowSingleQuestion(ui_, tables_); });
}

}  // namespace tally
