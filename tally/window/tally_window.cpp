#include "tally_window.h"

#include <QListWidget>
#include <QPushButton>

#include "gathered_display.h"
#include "presentation_keys.h"
#include "questionnaire/definition.h"
#include "tally/core/answer_listing.h"
#include "tally/core/navigation.h"
#include "window_common/handler_guard.h"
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
    return tables.QuestionKinds[static_cast<std::size_t>(question)];
}

// A box's rows are seen unless its free-text list lies over them. Rows under the list are kept
// hidden: what nobody sees, a screen reader should not read out either.
bool RowsSeen(const QuestionBoxControls& box) {
    return box.ListBox->isHidden();
}

// What a screen reader says of a count or a bar besides its number: its question and choice.
QString RowDescription(const QString& question, const QString& choice) {
    return question + QStringLiteral(": ") + choice;
}

}  // namespace

TForm1::TForm1(window_common::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), messages_(messages), ui_(BuildTallyLayout(this)) {
    setWindowIconText(kApplicationTitle);
    connect(ui_.Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_.Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_.Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui_.Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui_.Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    auto* keys = new PresentationKeys([this] { return SingleQuestionViewShown(); },
                                      [this] { Button4Click(); }, [this] { Button5Click(); }, this);
    for (QObject* watched :
         std::initializer_list<QObject*>{this, ui_.Button1, ui_.Button2, ui_.Button3, ui_.Button4,
                                         ui_.Button5, ui_.ListBox11}) {
        watched->installEventFilter(keys);
    }

    FormCreate();
    for (const QuestionBoxControls& box : ui_.Questions) {
        if (box.GroupBox != nullptr && !RowsSeen(box)) {
            for (CaptionLabel* choice : box.Lbl) {
                choice->hide();
            }
        }
    }
    FitContent();
}

void TForm1::FormCreate() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        for (const QuestionBoxControls& box : ui_.Questions) {
            if (box.GroupBox == nullptr) {
                continue;  // index 0
            }
            for (std::size_t row = 0; row < kRows; ++row) {
                box.Lbln[row]->hide();
                box.Lblg[row]->hide();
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
        FillFromDefinition(tables_, definition);

        const int questionCount = static_cast<int>(definition.Questions.size());
        for (int question = 1; question <= questionCount && question <= kMaxQuestions; ++question) {
            QuestionBoxControls& box = ui_.Question(question);
            for (std::size_t row = 0; row < kRows; ++row) {
                box.Lbln[row]->SetCaption(QString());
                box.Lblg[row]->SetCount(0);
            }
            box.GroupBox->show();
            const QString text =
                ShownText(tables_.QuestionTexts[static_cast<std::size_t>(question)]);
            if (box.LblQ0 != nullptr) {
                box.LblQ0->SetCaption(text);
            } else {
                box.GroupBox->setTitle(window_common::Literal(text));
            }
            const QuestionKind kind = KindOf(tables_, question);
            if (questionnaire::IsChoiceKind(kind)) {
                box.ListBox->hide();
                const auto& choices = tables_.ChoiceTexts[static_cast<std::size_t>(question)];
                for (std::size_t row = 0; row < kRows; ++row) {
                    const QString choice = ShownText(choices[row + 1]);
                    box.Lbl[row]->SetCaption(choice);
                    box.Lbln[row]->setAccessibleDescription(RowDescription(text, choice));
                    box.Lblg[row]->setAccessibleDescription(RowDescription(text, choice));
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

bool TForm1::SingleQuestionViewShown() const {
    return ui_.Button3->text() != kShowSingleQuestionCaption;
}

void TForm1::FitContent() {
    // Only the fifth row of boxes needs scrolling; the single-question view fits the window.
    ui_.Body->FitContent(kClientWidth, kClientHeight,
                         window_common::WidestClientWidth(kWindowLeft));
}

void TForm1::Button1Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        {
            const window_common::WaitCursor wait;
            GatheredDisplay display(*this);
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
            FitContent();
            Button6Click();
        } else {
            ui_.Button3->setText(kShowSingleQuestionCaption);
            ui_.GroupBox11->hide();
            for (int question = 1; question <= kMaxQuestions; ++question) {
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
        tables_.CurrentQuestion = NextQuestion(tables_.CurrentQuestion, tables_.QuestionKinds);
        Button6Click();
    });
}

void TForm1::Button6Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        const int question = tables_.CurrentQuestion;
        ui_.GroupBox11->setTitle(QStringLiteral("第%1問目").arg(question));
        if (question >= 1 && question <= kMaxQuestions) {
            const QuestionBoxControls& source = ui_.Question(question);
            const QString text =
                ShownText(tables_.QuestionTexts[static_cast<std::size_t>(question)]);
            ui_.Lbl110->SetCaption(text);
            const QuestionKind kind = KindOf(tables_, question);
            if (kind == QuestionKind::FreeText) {
                ui_.ListBox11->setAccessibleName(text);
                ui_.ListBox11->show();
                ui_.ListBox11->clear();
                const int count = source.ListBox->count();
                for (int item = 0; item < count; ++item) {
                    ui_.ListBox11->addItem(source.ListBox->item(item)->text());
                }
            } else {
                ui_.ListBox11->hide();
                // An undefined question's rows hold only their design captions: show none.
                const bool defined = kind != QuestionKind::None;
                for (std::size_t row = 0; row < kRows; ++row) {
                    ui_.Lbl11[row]->SetCaption(defined ? source.Lbl[row]->text() : QString());
                }
                // A count or bar that the list view hides is copied as nothing.
                for (std::size_t row = 0; row < kRows; ++row) {
                    const CaptionLabel* count = source.Lbln[row];
                    ui_.Lbln11[row]->SetCaption(defined && !count->isHidden() ? count->text()
                                                                              : QString());
                }
                for (std::size_t row = 0; row < kRows; ++row) {
                    const CountBar* bar = source.Lblg[row];
                    ui_.Lblg11[row]->SetCount(defined && !bar->isHidden() ? bar->Count() : 0);
                    const QString description = RowDescription(text, ui_.Lbl11[row]->text());
                    ui_.Lbln11[row]->setAccessibleDescription(description);
                    ui_.Lblg11[row]->setAccessibleDescription(description);
                    ui_.Lblg11[row]->setAccessibleName(ui_.Lbln11[row]->text());
                }
            }
        }
        // Nothing of the rows shows beside the list: a bar may reach past its right edge.
        const bool rowsShown = ui_.ListBox11->isHidden();
        for (std::size_t row = 0; row < kRows; ++row) {
            ui_.Lbl11[row]->setVisible(rowsShown);
            ui_.Lbln11[row]->setVisible(rowsShown);
            ui_.Lblg11[row]->setVisible(rowsShown && !ui_.Lbln11[row]->text().isEmpty());
        }
    });
}

void TForm1::PrepareListView() {
    for (int question = 1; question <= kMaxQuestions; ++question) {
        for (CaptionLabel* choice : ui_.Question(question).Lbl) {
            choice->FixWidth(kTalliedChoiceWidth);
        }
    }
    for (int question = 1; question <= kMaxQuestions; ++question) {
        const QuestionBoxControls& box = ui_.Question(question);
        for (CaptionLabel* count : box.Lbln) {
            count->setVisible(RowsSeen(box));
        }
    }
    for (int question = 1; question <= kMaxQuestions; ++question) {
        ui_.Question(question).ListBox->clear();
    }
}

void TForm1::ShowAnswerFileCount(std::size_t count) {
    ui_.LblSum->SetCaption(QString::number(count) + QStringLiteral("人のデータを集計しました"));
}

void TForm1::ShowTotals(int question, const ChoiceTotals& totals) {
    // Only rows whose total changed are touched.
    QuestionBoxControls& box = ui_.Question(question);
    for (std::size_t row = 0; row < kRows; ++row) {
        const std::int64_t total = totals[row];
        CaptionLabel* count = box.Lbln[row];
        CountBar* bar = box.Lblg[row];
        if (total >= 1) {
            if (bar->Count() != total || count->text().isEmpty()) {
                count->SetCaption(QString::number(total) + QStringLiteral("人"));
                bar->SetCount(total);
                bar->setAccessibleName(count->text());
            }
            count->setVisible(RowsSeen(box));
            bar->setVisible(RowsSeen(box));
        } else {
            count->setVisible(false);
            bar->setVisible(false);
        }
    }
}

void TForm1::AppendAnswers(int question, const QStringList& answers) {
    ui_.Question(question).ListBox->addItems(answers);
}

}  // namespace tally
