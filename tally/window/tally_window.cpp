#include "tally_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

#include "controls.h"
#include "questionnaire/definition.h"
#include "tally/core/answer_listing.h"
#include "window_common/background.h"
#include "window_common/fonts.h"
#include "window_common/handler_guard.h"
#include "window_common/message_boxes.h"
#include "window_common/text_codec.h"

namespace tally {

namespace {

using window_common::FixedGothic;
using window_common::FromCp932;
using window_common::ProportionalGothic;

const QString kApplicationTitle = QStringLiteral("Sumvik");
// The caption of Button3 is the view mode: this one while the list view is shown.
const QString kShowSingleQuestionCaption = QStringLiteral("１問ごと拡大表示");
const QString kShowListCaption = QStringLiteral("一覧表示");

constexpr int kClientWidth = 994;
constexpr int kClientHeight = 695;

struct QuestionBoxPlace {
    int Left;
    int Top;
    int Height;
    bool HasQuestionLabel;  // otherwise the box caption shows the question, rows sit higher
};

// Boxes 9 and 10 get a row of their own below the others, reached by scrolling.
constexpr std::array<QuestionBoxPlace, kMaxQuestions> kQuestionBoxPlaces = {{
    {8, 96, 137, true},
    {8, 240, 137, true},
    {8, 384, 137, true},
    {8, 528, 137, true},
    {504, 96, 137, true},
    {504, 240, 137, true},
    {504, 384, 137, true},
    {504, 528, 137, true},
    {8, 672, 113, false},
    {504, 672, 113, false},
}};
constexpr int kQuestionBoxWidth = 481;
constexpr int kFifthRowBottom = 672 + 113 + 8;

// Rows of a question box: choice, count and bar side by side, 16 pixels apart.
constexpr int kChoiceLeft = 8;
constexpr int kCountLeft = 96;
constexpr int kBarLeft = 144;
constexpr int kRowPitch = 16;
constexpr int kListCellWidth = 8;  // one half-width character of the 15-pixel fixed font
constexpr int kListBarHeight = 15;
constexpr int kTalliedChoiceWidth = 80;

// The same row colours in both views: blue, red, lime, fuchsia, aqua.
constexpr std::array<QRgb, kMaxChoices> kBarColours = {
    qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255),
};

// The single-question view's rows.
constexpr std::array<int, kMaxChoices> kViewChoiceTops = {112, 206, 300, 394, 488};
constexpr std::array<int, kMaxChoices> kViewCountTops = {152, 248, 344, 440, 536};
constexpr int kViewChoiceLeft = 16;
constexpr int kViewCountLeft = 48;
constexpr int kViewBarLeft = 176;
constexpr int kViewCellWidth = 18;  // one half-width character of the 35-pixel fixed font
constexpr int kViewBarHeight = 35;

// Every list item the same height, as the system's list boxes draw them.
class FixedHeightItems : public QStyledItemDelegate {
  public:
    FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

  private:
    int height_;
};

QListWidget* MakeList(const QString& name, const QRect& place, int itemHeight, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(place);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedHeightItems(itemHeight, list));
    // The rows of its question lie beneath it; a style that leaves part of the frame
    // unpainted (the Windows one does) would let their captions show through at the edge.
    list->setAutoFillBackground(true);
    return list;
}

QPushButton* MakeButton(const QString& name, const QString& caption, const QRect& place,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

Label* MakeLabel(const QString& name, const QString& caption, Label::Sizing sizing,
                 const QFont& font, const QRect& place, QWidget* parent) {
    auto* label = new Label(QString(), sizing, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(place);
    label->SetCaption(caption);
    return label;
}

// The digit that names a question's controls: 0 stands for question 10.
QString QuestionDigit(int question) {
    return QString::number(question % 10);
}

}  // namespace

TForm1::TForm1(window_common::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("校内アンケート　Sumvik"));
    setFont(ProportionalGothic(12));
    window_common::SetBackground(this, QColor(216, 228, 248));
    resize(kClientWidth, kClientHeight);
    move(6, 4);

    BuildControls();
    FormCreate();
    FitContentHeight();
    // With a fifth row the list view scrolls: the scroll bar gets room of its own instead of
    // covering the right column.
    if (content_->height() > kClientHeight) {
        resize(kClientWidth + scrollArea_->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
               kClientHeight);
    }
}

void TForm1::BuildControls() {
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);

    content_ = new QWidget;
    content_->resize(kClientWidth, kClientHeight);
    scrollArea_->setWidget(content_);

    using Sizing = Label::Sizing;
    Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("Label1"), Sizing::Auto,
                       ProportionalGothic(27, true), {8, 0, 81, 27}, content_);
    Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("このアンケートの説明"),
                       Sizing::Auto, ProportionalGothic(16), {8, 32, 145, 16}, content_);
    LblSum = MakeLabel(QStringLiteral("LblSum"), QStringLiteral("　　　　　　"), Sizing::Auto,
                       ProportionalGothic(16), {16, 56, 66, 16}, content_);

    Button1 = MakeButton(QStringLiteral("Button1"), QStringLiteral("アンケート集計"),
                         {695, 51, 185, 41}, content_);
    Button1->setFont(ProportionalGothic(19, true));
    Button2 = MakeButton(QStringLiteral("Button2"), QStringLiteral("データの消去"),
                         {903, 51, 83, 41}, content_);
    Button3 = MakeButton(QStringLiteral("Button3"), kShowSingleQuestionCaption, {535, 51, 145, 41},
                         content_);
    Button4 =
        MakeButton(QStringLiteral("Button4"), QStringLiteral("前へ"), {375, 51, 65, 41}, content_);
    Button5 =
        MakeButton(QStringLiteral("Button5"), QStringLiteral("次へ"), {455, 51, 65, 41}, content_);
    for (QPushButton* button : {Button3, Button4, Button5}) {
        button->setFont(ProportionalGothic(16));
    }
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);

    for (int question = 1; question <= kMaxQuestions; ++question) {
        BuildQuestionBox(question);
    }
    BuildSingleQuestionView();
    ArrangeStackingAndTabOrder();

    // Presentation remotes send arrow and page keys to whatever control has the focus.
    for (QObject* watched : std::initializer_list<QObject*>{this, Button1, Button2, Button3,
                                                            Button4, Button5, ListBox11}) {
        watched->installEventFilter(this);
    }
}

void TForm1::BuildQuestionBox(int question) {
    const QuestionBoxPlace& place = kQuestionBoxPlaces[question - 1];
    const QString digit = QuestionDigit(question);
    QuestionControls& controls = questions_[question];

    controls.Box = new WhiteBox(content_);
    controls.Box->setObjectName(QStringLiteral("GroupBox%1").arg(question));
    controls.Box->setGeometry(place.Left, place.Top, kQuestionBoxWidth, place.Height);
    controls.Box->setFont(ProportionalGothic(15));
    if (!place.HasQuestionLabel) {
        controls.Box->setTitle(QStringLiteral("GroupBox1"));
    }

    const int firstRowTop = place.HasQuestionLabel ? 48 : 24;
    const int listTop = place.HasQuestionLabel ? 40 : 16;
    if (place.HasQuestionLabel) {
        controls.QuestionLabel =
            MakeLabel(QStringLiteral("LblQ0%1").arg(question), QStringLiteral("Label Quest"),
                      Label::Sizing::Fixed, controls.Box->font(), {8, 8, 465, 33}, controls.Box);
        controls.QuestionLabel->setWordWrap(true);
    }
    const QFont rowFont = FixedGothic(15);
    for (int row = 0; row < kRows; ++row) {
        const QString suffix = digit + QString::number(row + 1);
        const int top = firstRowTop + kRowPitch * row;
        controls.Choices[row] =
            MakeLabel(QStringLiteral("Lbl") + suffix,
                      row == 0 ? QStringLiteral("Lbl11") : QStringLiteral("Lbl1"),
                      Label::Sizing::Auto, rowFont, {kChoiceLeft, top, 0, 15}, controls.Box);
        controls.Counts[row] =
            MakeLabel(QStringLiteral("Lbln") + suffix, QStringLiteral("Lbl1"), Label::Sizing::Fixed,
                      rowFont, {kCountLeft, top, 49, 17}, controls.Box);
        controls.Bars[row] =
            new BarLabel(QColor(kBarColours[row]), kListCellWidth, kListBarHeight, controls.Box);
        controls.Bars[row]->setObjectName(QStringLiteral("Lblg") + suffix);
        controls.Bars[row]->move(kBarLeft, top);
    }
    // Created after the rows, so that it lies over them.
    controls.List = MakeList(QStringLiteral("ListBox%1").arg(question), {8, listTop, 465, 89}, 15,
                             controls.Box);
}

void TForm1::BuildSingleQuestionView() {
    GroupBox11 = new WhiteBox(content_);
    GroupBox11->setObjectName(QStringLiteral("GroupBox11"));
    GroupBox11->setGeometry(8, 104, 977, 585);
    GroupBox11->setFont(ProportionalGothic(32));
    GroupBox11->setTitle(QStringLiteral("GroupBox11"));

    const QFont viewFont = ProportionalGothic(29);
    Lbl110 = MakeLabel(QStringLiteral("Lbl110"), QStringLiteral("Lbl110"), Label::Sizing::Fixed,
                       viewFont, {8, 40, 953, 65}, GroupBox11);
    Lbl110->setWordWrap(true);
    window_common::SetBackground(Lbl110, QColor(240, 240, 240));  // the button face

    for (int row = 0; row < kRows; ++row) {
        const QString suffix = QStringLiteral("11%1").arg(row + 1);
        viewChoices_[row] =
            MakeLabel(QStringLiteral("Lbl") + suffix, QStringLiteral("Lbl110"), Label::Sizing::Auto,
                      viewFont, {kViewChoiceLeft, kViewChoiceTops[row], 81, 29}, GroupBox11);
        viewCounts_[row] = MakeLabel(QStringLiteral("Lbln") + suffix, QStringLiteral("Lbl110"),
                                     Label::Sizing::Auto, viewFont,
                                     {kViewCountLeft, kViewCountTops[row], 81, 29}, GroupBox11);
        viewBars_[row] =
            new BarLabel(QColor(kBarColours[row]), kViewCellWidth, kViewBarHeight, GroupBox11);
        viewBars_[row]->setObjectName(QStringLiteral("Lblg") + suffix);
        viewBars_[row]->move(kViewBarLeft, kViewCountTops[row]);
    }
    ListBox11 = MakeList(QStringLiteral("ListBox11"), {8, 112, 953, 465}, 35, GroupBox11);
    ListBox11->setFont(ProportionalGothic(35));
}

void TForm1::ArrangeStackingAndTabOrder() {
    // Lowest first: the labels under everything, then boxes and buttons in the window's order.
    const std::initializer_list<QWidget*> stacking = {
        Label1,
        Label2,
        LblSum,
        questions_[9].Box,
        questions_[10].Box,
        questions_[1].Box,
        Button1,
        questions_[2].Box,
        questions_[3].Box,
        questions_[4].Box,
        questions_[5].Box,
        questions_[6].Box,
        questions_[7].Box,
        questions_[8].Box,
        Button2,
        Button3,
        Button4,
        Button5,
        GroupBox11,
    };
    for (QWidget* widget : stacking) {
        widget->raise();
    }

    const std::initializer_list<QWidget*> tabOrder = {
        questions_[1].List,
        Button1,
        questions_[2].List,
        questions_[3].List,
        questions_[4].List,
        questions_[5].List,
        questions_[6].List,
        questions_[7].List,
        questions_[8].List,
        questions_[9].List,
        questions_[10].List,
        Button2,
        ListBox11,
        Button3,
        Button4,
        Button5,
    };
    QWidget* previous = nullptr;
    for (QWidget* widget : tabOrder) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

void TForm1::FormCreate() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        for (int question = 1; question <= kMaxQuestions; ++question) {
            for (int row = 0; row < kRows; ++row) {
                questions_[question].Counts[row]->hide();
                questions_[question].Bars[row]->hide();
            }
        }
        Button4->hide();
        Button5->hide();
        GroupBox11->hide();
        tables_.CurrentQuestion = 1;
        questions_[1].Box->hide();

        const questionnaire::QuestionnaireDefinition definition =
            questionnaire::ReadQuestionnaireDefinition();
        Label1->SetCaption(FromCp932(definition.Title));
        Label2->SetCaption(FromCp932(definition.Description));
        FillFromDefinition(tables_, definition);

        const int questionCount = static_cast<int>(definition.Questions.size());
        for (int question = 1; question <= questionCount && question <= kMaxQuestions; ++question) {
            QuestionControls& controls = questions_[question];
            for (int row = 0; row < kRows; ++row) {
                controls.Counts[row]->SetCaption(QString());
                controls.Bars[row]->SetCount(0);
            }
            controls.Box->show();
            const QString text = FromCp932(tables_.QuestionTexts[question]);
            if (controls.QuestionLabel != nullptr) {
                controls.QuestionLabel->SetCaption(text);
            } else {
                controls.Box->setTitle(text);
            }
            const QuestionKind kind = tables_.QuestionKinds[question];
            if (questionnaire::IsChoiceKind(kind)) {
                controls.List->hide();
                for (int row = 0; row < kRows; ++row) {
                    controls.Choices[row]->SetCaption(
                        FromCp932(tables_.ChoiceTexts[question][row + 1]));
                }
            } else if (kind == QuestionKind::FreeText) {
                controls.List->show();
            }
        }
        for (int question = 1; question <= kMaxQuestions; ++question) {
            if (tables_.QuestionKinds[question] == QuestionKind::None) {
                questions_[question].Box->hide();
            }
        }
    });
}

bool TForm1::SingleQuestionViewShown() const {
    return Button3->text() != kShowSingleQuestionCaption;
}

void TForm1::FitContentHeight() {
    // Only the fifth row of boxes needs scrolling; the single-question view fits the window.
    const bool fifthRowShown = !questions_[9].Box->isHidden() || !questions_[10].Box->isHidden();
    content_->resize(kClientWidth, fifthRowShown ? kFifthRowBottom : kClientHeight);
}

// Gathers the refreshes of one tally run and shows them when it ends, also when it ends
// with an error: the error box then finds the list view as far as the run got.
class TForm1::GatheredRefreshes {
  public:
    explicit GatheredRefreshes(TForm1& form) : form_(form) { form_.pending_.Gathering = true; }
    GatheredRefreshes(const GatheredRefreshes&) = delete;
    GatheredRefreshes& operator=(const GatheredRefreshes&) = delete;
    ~GatheredRefreshes() { form_.ShowPendingRefreshes(); }

  private:
    TForm1& form_;
};

void TForm1::Button1Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        {
            const GatheredRefreshes gathered(*this);
            RunTally(tables_, *this);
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
            DeleteAnswerFiles();
        }
    });
}

void TForm1::Button3Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        if (!SingleQuestionViewShown()) {
            Button3->setText(kShowListCaption);
            for (int question = 1; question <= kMaxQuestions; ++question) {
                questions_[question].Box->hide();
            }
            GroupBox11->show();
            Button4->show();
            Button5->show();
            FitContentHeight();
            Button6Click();
        } else {
            Button3->setText(kShowSingleQuestionCaption);
            GroupBox11->hide();
            for (int question = 1; question <= kMaxQuestions; ++question) {
                if (tables_.QuestionKinds[question] != QuestionKind::None) {
                    questions_[question].Box->show();
                }
            }
            Button4->hide();
            Button5->hide();
            FitContentHeight();
        }
    });
}

void TForm1::Button4Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        tables_.CurrentQuestion = std::max(tables_.CurrentQuestion - 1, 1);
        Button6Click();
    });
}

void TForm1::Button5Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        int& current = tables_.CurrentQuestion;
        current = std::min(current + 1, kMaxQuestions);
        // Only the question after the current one is looked at: questions have no gaps.
        if (tables_.QuestionKinds[current] == QuestionKind::None) {
            --current;
        }
        Button6Click();
    });
}

void TForm1::Button6Click() {
    window_common::RunGuarded(messages_, kApplicationTitle, [this] {
        const int question = tables_.CurrentQuestion;
        GroupBox11->setTitle(QStringLiteral("第%1問目").arg(question));
        if (question >= 1 && question <= kMaxQuestions) {
            const QuestionControls& source = questions_[question];
            Lbl110->SetCaption(FromCp932(tables_.QuestionTexts[question]));
            const QuestionKind kind = tables_.QuestionKinds[question];
            if (kind == QuestionKind::FreeText) {
                ListBox11->show();
                ListBox11->clear();
                const int count = source.List->count();
                for (int item = 0; item < count; ++item) {
                    ListBox11->addItem(source.List->item(item)->text());
                }
            } else {
                ListBox11->hide();
                // An undefined question's rows hold only their design captions: show none.
                const bool defined = kind != QuestionKind::None;
                for (int row = 0; row < kRows; ++row) {
                    viewChoices_[row]->SetCaption(defined ? source.Choices[row]->text()
                                                          : QString());
                }
                // A count or bar that the list view hides is copied as nothing.
                for (int row = 0; row < kRows; ++row) {
                    const Label* count = source.Counts[row];
                    viewCounts_[row]->SetCaption(defined && !count->isHidden() ? count->text()
                                                                               : QString());
                }
                for (int row = 0; row < kRows; ++row) {
                    const BarLabel* bar = source.Bars[row];
                    viewBars_[row]->SetCount(defined && !bar->isHidden() ? bar->Count() : 0);
                }
            }
        }
        for (int row = 0; row < kRows; ++row) {
            viewBars_[row]->setVisible(!viewCounts_[row]->text().isEmpty());
        }
    });
}

void TForm1::PrepareListView() {
    for (int question = 1; question <= kMaxQuestions; ++question) {
        for (Label* choice : questions_[question].Choices) {
            choice->FixWidth(kTalliedChoiceWidth);
        }
    }
    for (int question = 1; question <= kMaxQuestions; ++question) {
        for (Label* count : questions_[question].Counts) {
            count->show();
        }
    }
    for (int question = 1; question <= kMaxQuestions; ++question) {
        questions_[question].List->clear();
    }
}

void TForm1::ShowAnswerFileCount(std::size_t count) {
    LblSum->SetCaption(QString::number(count) + QStringLiteral("人のデータを集計しました"));
}

void TForm1::RefreshQuestion(int question, const ChoiceTotals& totals) {
    if (question < 1 || question > kMaxQuestions) {
        return;
    }
    if (pending_.Gathering) {
        pending_.Totals[question] = totals;
    } else {
        ShowTotals(question, totals);
    }
}

void TForm1::ShowTotals(int question, const ChoiceTotals& totals) {
    // Only rows whose total changed are touched.
    QuestionControls& controls = questions_[question];
    for (int row = 0; row < kRows; ++row) {
        const std::int64_t total = totals[row];
        Label* count = controls.Counts[row];
        BarLabel* bar = controls.Bars[row];
        if (total >= 1) {
            if (bar->Count() != total || count->text().isEmpty()) {
                count->SetCaption(QString::number(total) + QStringLiteral("人"));
                bar->SetCount(total);
            }
            count->setVisible(true);
            bar->setVisible(true);
        } else {
            count->setVisible(false);
            bar->setVisible(false);
        }
    }
}

void TForm1::AppendFreeTextAnswer(int question, const std::string& answer) {
    if (question < 1 || question > kMaxQuestions) {
        return;
    }
    if (pending_.Gathering) {
        pending_.Answers[question].append(FromCp932(answer));
    } else {
        questions_[question].List->addItem(FromCp932(answer));
    }
}

void TForm1::ShowPendingRefreshes() noexcept {
    PendingRefreshes pending = std::exchange(pending_, PendingRefreshes{});
    for (int question = 1; question <= kMaxQuestions; ++question) {
        if (pending.Totals[question]) {
            ShowTotals(question, *pending.Totals[question]);
        }
        if (!pending.Answers[question].isEmpty()) {
            questions_[question].List->addItems(pending.Answers[question]);
        }
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && SingleQuestionViewShown()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_Left:
                case Qt::Key_PageUp:
                    Button4Click();
                    return true;
                case Qt::Key_Right:
                case Qt::Key_PageDown:
                    Button5Click();
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tally
