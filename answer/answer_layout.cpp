#include "answer_layout.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>
#include <vector>

#include "window_common/background.h"
#include "window_common/check_list.h"
#include "window_common/focus_ring.h"
#include "window_common/fonts.h"
#include "window_common/literal.h"
#include "window_common/push_button.h"
#include "window_common/radio_button.h"
#include "window_common/stacking_order.h"
#include "window_common/tab_order.h"

namespace answer {

namespace {

using window_common::ProportionalGothic;
using Sizing = CaptionLabel::Sizing;

const QColor kMoneyGreen(192, 220, 192);
const QColor kSilver(192, 192, 192);

constexpr int kLayoutWidth = kWindowPlace.ClientWidth;
// Everything above the first question box stays in view.
constexpr int kBandHeight = 112;
constexpr int kQuestionFontHeight = 15;
constexpr int kCheckListItemHeight = 15;

constexpr int kEnameLeft = 64;
constexpr int kEnameWidth = 217;
constexpr int kPromptGap = 8;
// How far the send button moves in from its place to stay inside a narrower window.
constexpr int kSendButtonFurthestShift = 120;

// The inside of a question box. Questions 9 and 10 carry the question in the box caption,
// so their controls sit higher and take a one-line edit for free text.
struct BoxInside {
    bool HasTitleLabel;
    const char* InitialCaption;
    QRect Hint;
    QRect RadioGroup;
    QRect CheckListBox;
    QRect FreeText;
    bool OneLineFreeText;
};

constexpr QRect kTitleLabel(8, 0, 465, 33);

// The radio group, check list and memo cover the same area, which works because only one of them
// is shown at a time. All three end at 121, 8 pixels above the bottom of a box 129 high.
constexpr BoxInside kLargeBox{true,
                              "",
                              QRect(8, 40, 75, 15),
                              QRect(88, 32, 385, 89),
                              QRect(88, 40, 385, 81),
                              QRect(88, 40, 385, 81),
                              false};
// With no title label the controls move up 16 pixels, apart from the one-line edit, which moves up
// 8. The radio group and check list end at 105, again 8 pixels above the bottom of the 113 high
// box.
constexpr BoxInside kSmallBox{false,
                              "GroupBox1",
                              QRect(8, 32, 75, 15),
                              QRect(88, 16, 385, 89),
                              QRect(88, 24, 385, 81),
                              QRect(88, 32, 385, 23),
                              true};

// BuildQuestionBox follows Inside without a check, so each place that is built needs one.
struct QuestionBoxPlace {
    QRect Box;
    const BoxInside* Inside = nullptr;
};

// Boxes 9 and 10 form a fifth row below the four rows of boxes 1 to 8, so they can be seen.
constexpr questionnaire::QuestionTable<QuestionBoxPlace, questionnaire::kMaxQuestions>
    kQuestionBoxPlaces{{
        {QRect(8, 112, 481, 129), &kLargeBox},    // question 1
        {QRect(8, 256, 481, 129), &kLargeBox},    // question 2
        {QRect(8, 400, 481, 129), &kLargeBox},    // question 3
        {QRect(8, 544, 481, 129), &kLargeBox},    // question 4
        {QRect(504, 112, 481, 129), &kLargeBox},  // question 5
        {QRect(504, 256, 481, 129), &kLargeBox},  // question 6
        {QRect(504, 400, 481, 129), &kLargeBox},  // question 7
        {QRect(504, 544, 481, 129), &kLargeBox},  // question 8
        {QRect(8, 688, 481, 113), &kSmallBox},    // question 9
        {QRect(504, 688, 481, 113), &kSmallBox},  // question 10
    }};

QLineEdit* MakeLineEdit(QWidget* parent, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // QLineEdit stops at 32767 characters by default; the largest int lifts that limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
    new window_common::FocusRing(edit, 0);
    return edit;
}

void BuildHeader(AnswerLayout& ui) {
    QWidget* band = ui.Body->Band();
    ui.Label1 =
        window_common::MakeLabel(band, QStringLiteral("Label1"), QStringLiteral("Label1"),
                                 Sizing::Auto, ProportionalGothic(27, true), QRect(16, 8, 81, 27));
    ui.Label2 = window_common::MakeLabel(band, QStringLiteral("Label2"),
                                         QStringLiteral("このアンケートの説明"), Sizing::Auto,
                                         ProportionalGothic(13), QRect(16, 48, 117, 13));
    ui.Label3 =
        window_common::MakeLabel(band, QStringLiteral("Label3"), QStringLiteral("氏名"),
                                 Sizing::Auto, ProportionalGothic(16), QRect(24, 72, 32, 16));
    ui.Ename = MakeLineEdit(band, QStringLiteral("Ename"), QString());
    ui.Ename->setFont(ProportionalGothic(15));
    ui.Ename->setGeometry(kEnameLeft, 72, kEnameWidth, 23);
    ui.Button1 = window_common::MakeButton(band, QStringLiteral("Button1"),
                                           QStringLiteral("入力終了（送信）"),
                                           ProportionalGothic(19, true), QRect(800, 40, 177, 41));
}

// Needs ui.Body to exist already. Object names end in the question number, such as CheckListBox3,
// and the answer areas stay hidden until FillQuestion picks one by the question's kind.
void BuildQuestionBox(AnswerLayout& ui, int question) {
    const QuestionBoxPlace& place = kQuestionBoxPlaces[question];
    const BoxInside& inside = *place.Inside;
    const QString number = QString::number(question);
    QuestionBoxControls& box = ui.Question(question);

    box.GroupBox = new FlatGroupBox(kSilver, ui.Body->Questions());
    box.GroupBox->setObjectName(QStringLiteral("GroupBox") + number);
    box.GroupBox->setTitle(QString::fromLatin1(inside.InitialCaption));
    box.GroupBox->setFont(ProportionalGothic(kQuestionFontHeight));
    // The places count from the top of the window: the first row's 112 equals kBandHeight. The box
    // is handed to the body to be placed, since its parent is the question area and not the
    // window.
    ui.Body->Place(box.GroupBox, place.Box);

    if (inside.HasTitleLabel) {
        // The number is padded to two digits, so question 3 gives lblTitle03. The name also serves
        // as the text until FillQuestion replaces it.
        const QString name = QStringLiteral("lblTitle%1").arg(question, 2, 10, QLatin1Char('0'));
        box.lblTitle = window_common::MakeLabel(box.GroupBox, name, name, Sizing::Fixed,
                                                box.GroupBox->font(), kTitleLabel);
        box.lblTitle->setWordWrap(true);
        // Only whole lines: what does not fit in two lines is cut off, not half shown.
        const int lines = QFontMetrics(box.lblTitle->font()).lineSpacing() * 2;
        // With a line spacing of 15, two lines take 30 of the 33 pixels and the bottom margin
        // becomes 3. With a spacing of 17 they would need 34, and the max keeps the margin at 0
        // instead of -1.
        box.lblTitle->setContentsMargins(0, 0, 0, std::max(kTitleLabel.height() - lines, 0));
        box.lblTitle->setAutoFillBackground(true);
    }

    box.Lbl = window_common::MakeLabel(box.GroupBox, QStringLiteral("Lbl") + number,
                                       QStringLiteral("複数選択可"), Sizing::Fixed,
                                       box.GroupBox->font(), inside.Hint);

    // Qt makes radio buttons with the same parent exclude one another. A group for each question
    // therefore keeps a choice in one question from clearing the choice in another.
    box.RadioGroup = new FlatGroupBox(kSilver, box.GroupBox);
    box.RadioGroup->setObjectName(QStringLiteral("RadioGroup") + number);
    box.RadioGroup->setGeometry(inside.RadioGroup);
    box.RadioGroup->hide();

    box.CheckListBox =
        window_common::MakeCheckList(box.GroupBox, QStringLiteral("CheckListBox") + number,
                                     inside.CheckListBox, kCheckListItemHeight);
    box.CheckListBox->hide();

    // Only one of the two fields is made and the other pointer stays null. FreeText, FillQuestion
    // and Button1Click all tell the two sorts of box apart by that.
    if (inside.OneLineFreeText) {
        box.Edit =
            MakeLineEdit(box.GroupBox, QStringLiteral("Edit") + number, QStringLiteral("Edit1"));
        box.Edit->setGeometry(inside.FreeText);
        box.Edit->hide();
    } else {
        box.Memo = new QPlainTextEdit(
            question == 1 ? QStringLiteral("Memo1") : QStringLiteral("Memo01"), box.GroupBox);
        box.Memo->setObjectName(QStringLiteral("Memo") + number);
        box.Memo->setGeometry(inside.FreeText);
        box.Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // A long run of text without spaces breaks anywhere; with wrapping at words alone it would
        // run out of view, as there is no horizontal scroll bar.
        box.Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of typing a tab character, so the chain made by
        // ApplyTabOrder does not get stuck in a memo.
        box.Memo->setTabChangesFocus(true);
        new window_common::FocusRing(box.Memo, 0);
        box.Memo->hide();
    }
}

}  // namespace

// The two pointer types have no common type for the conditional, so one side is cast to QWidget
// and the other converts to match.
QWidget* QuestionBoxControls::FreeText() const {
    return Memo != nullptr ? static_cast<QWidget*>(Memo) : Edit;
}

AnswerLayout BuildAnswerLayout(QWidget* window) {
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("校内アンケート　回答用紙"));
    window->setFont(ProportionalGothic(12));
    window_common::SetBackground(window, kMoneyGreen);

    AnswerLayout ui;
    ui.Body = new window_common::ScrollingBody(window, kLayoutWidth, kBandHeight);
    BuildHeader(ui);
    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        BuildQuestionBox(ui, question);
    }
    // Lowest first; the three labels were created first and stay beneath everything. The
    // band and the question area do not overlap, so each keeps its own part of the order.
    window_common::StackInOrder({ui.Question(9).GroupBox, ui.Question(10).GroupBox, ui.Ename,
                                 ui.Question(1).GroupBox, ui.Question(2).GroupBox,
                                 ui.Question(3).GroupBox, ui.Question(4).GroupBox,
                                 ui.Question(5).GroupBox, ui.Button1, ui.Question(6).GroupBox,
                                 ui.Question(7).GroupBox, ui.Question(8).GroupBox});

    window->resize(kWindowPlace.ClientSize());
    ui.Body->OpenAt(kWindowPlace);
    ui.Body->KeepAtRightEdge({ui.Button1}, kSendButtonFurthestShift);
    QObject::connect(ui.Body, &window_common::ScrollingBody::BandArranged, window,
                     [ui] { PlaceNameField(ui); });
    return ui;
}

void PlaceNameField(const AnswerLayout& ui) {
    const int promptEnd = ui.Label3->x() + ui.Label3->width() + kPromptGap;
    // The field stays clear of the send button, wherever the window's width puts it.
    const int furthestLeft = std::max(ui.Button1->x() - kEnameWidth - kPromptGap, kEnameLeft);
    ui.Ename->move(std::clamp(promptEnd, kEnameLeft, furthestLeft), ui.Ename->y());
}

void AddRadioButton(FlatGroupBox* radioGroup, const QString& caption) {
    // Qt reads "&" in a button's text as the mark of a shortcut key, so the shown caption goes
    // through Literal. The accessible name has no such rule and takes the caption as it is.
    auto* added = new window_common::RadioButton(window_common::Literal(caption), radioGroup);
    // A screen reader says the question with the choice; the group's name is the question.
    added->setAccessibleName(radioGroup->accessibleName() + QStringLiteral(": ") + caption);
    constexpr int kMargin = 4;
    // Children are found in the order they were added, which is the order of the choices. The new
    // button is already among them, so count is at least 1 and the divisions below hold.
    const QList<QRadioButton*> buttons =
        radioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const int count = static_cast<int>(buttons.size());
    const int usable = radioGroup->height() - 2 * kMargin;
    // In a group 89 high, usable is 81. Five buttons get a step of 16 with 1 pixel left over, so
    // top stays 4 and they start at 4, 20, 36, 52 and 68.
    const int step = usable / count;
    const int top = kMargin + (usable % count) / 2;
    const int width = radioGroup->width() - 2 * kMargin;
    for (int i = 0; i < count; ++i) {
        QRadioButton* button = buttons[i];
        // A button is never lower than its size hint. With a step of 16 and a hint of 20, each
        // button moves up 2 pixels to stay centred on its step, and neighbours overlap by 4.
        const int height = std::max(step, button->sizeHint().height());
        button->setGeometry(kMargin, top + i * step + (step - height) / 2, width, height);
    }
}

// The check list and the free-text field are both listed although at most one is shown, because Qt
// passes over hidden widgets when Tab is pressed.
std::vector<QWidget*> QuestionBoxControls::AnswerControls() const {
    std::vector<QWidget*> controls;
    for (QRadioButton* button :
         RadioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        controls.push_back(button);
    }
    controls.push_back(CheckListBox);
    controls.push_back(FreeText());
    return controls;
}

void ApplyTabOrder(const AnswerLayout& ui) {
    // The radio buttons are collected at the moment of the call, so one added afterwards would not
    // be part of this chain.
    const auto answers = [&ui](int question) { return ui.Question(question).AnswerControls(); };
    window_common::ChainTabOrder({
        ui.Ename,
        answers(1),
        answers(2),
        answers(3),
        answers(4),
        answers(5),
        ui.Button1,
        answers(6),
        answers(7),
        answers(8),
        answers(9),
        answers(10),
    });
}

}  // namespace answer
