#include "tally_layout.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "window_common/background.h"
#include "window_common/fonts.h"
#include "window_common/item_list.h"
#include "window_common/push_button.h"
#include "window_common/stacking_order.h"
#include "window_common/tab_order.h"
#include "window_common/wrapping_list.h"

namespace tally {

namespace {

using window_common::FixedGothic;
using window_common::MakeButton;
using window_common::MakeLabel;
using window_common::ProportionalGothic;
using Sizing = CaptionLabel::Sizing;

// The widest control ends at 986 (Button2).
constexpr int kLayoutWidth = 988;
// Everything above the first question box stays in view.
constexpr int kBandHeight = 96;
// How far the buttons move in from their places to stay inside a narrower window: 前へ stays
// clear of the count of answer files tallied (LblSum).
constexpr int kButtonsFurthestShift = 120;

struct QuestionBoxPlace {
    int Left;
    int Top;
    int Height;
    bool HasQuestionLabel;  // otherwise the box caption shows the question, rows sit higher
};

// Boxes 9 and 10 get a row of their own below the others, reached by scrolling.
constexpr questionnaire::QuestionTable<QuestionBoxPlace, kMaxQuestions> kQuestionBoxPlaces = {{
    {8, 96, 137, true},      // question 1
    {8, 240, 137, true},     // question 2
    {8, 384, 137, true},     // question 3
    {8, 528, 137, true},     // question 4
    {504, 96, 137, true},    // question 5
    {504, 240, 137, true},   // question 6
    {504, 384, 137, true},   // question 7
    {504, 528, 137, true},   // question 8
    {8, 672, 113, false},    // question 9
    {504, 672, 113, false},  // question 10
}};
constexpr int kQuestionBoxWidth = 481;

// Rows of a question box: choice, count and bar side by side, 16 pixels apart.
constexpr int kChoiceLeft = 8;
constexpr int kCountLeft = 96;
constexpr int kBarLeft = 144;
constexpr int kRowPitch = 16;
constexpr int kListCellWidth = 8;  // one half-width character of the 15-pixel fixed font
constexpr int kListBarHeight = 15;

// The same row colours in both views: blue, red, lime, fuchsia, aqua.
constexpr questionnaire::ChoiceTable<QRgb> kBarColours = {
    qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255),
};

// The single-question view's rows.
constexpr questionnaire::ChoiceTable<int> kViewChoiceTops = {112, 206, 300, 394, 488};
constexpr questionnaire::ChoiceTable<int> kViewCountTops = {152, 248, 344, 440, 536};
constexpr int kViewChoiceLeft = 16;
constexpr int kViewCountLeft = 48;
constexpr int kViewBarLeft = 176;
constexpr int kViewCellWidth = 18;  // one half-width character of the 35-pixel fixed font
constexpr int kViewBarHeight = 35;

// The single-question view as laid out, in the window's client area, and what it holds.
constexpr QRect kViewBox(8, 104, 977, 585);
constexpr QRect kViewQuestion(8, 40, 953, 65);
constexpr QRect kViewAnswers(8, 112, 953, 465);
constexpr int kViewTitleHeight = 32;
constexpr int kViewFontHeight = 29;
constexpr int kViewAnswerHeight = 35;
// The window's client area as laid out, less the band: the view's size is for this area.
constexpr QSize kViewArea(994, 695 - kBandHeight);

// Gives the view's box `box` and lays out what it holds at `scale` times its laid-out
// places and fonts: the question and the answers span the box's width.
void SizeSingleQuestionView(const TallyLayout& ui, double scale, QSize box) {
    const auto scaled = [scale](int length) {
        return static_cast<int>(std::lround(length * scale));
    };
    const int rightMargin = kViewBox.width() - kViewQuestion.right() - 1;
    ui.GroupBox11->resize(box);
    ui.GroupBox11->setFont(ProportionalGothic(scaled(kViewTitleHeight)));
    const QFont font = ProportionalGothic(scaled(kViewFontHeight));
    ui.Lbl110->setFont(font);
    ui.Lbl110->setGeometry(scaled(kViewQuestion.x()), scaled(kViewQuestion.y()),
                           box.width() - scaled(kViewQuestion.x()) - scaled(rightMargin),
                           scaled(kViewQuestion.height()));
    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        for (CaptionLabel* label : {ui.Lbl11[choice], ui.Lbln11[choice]}) {
            label->setFont(font);
            label->SetCaption(label->text());
        }
        ui.Lbl11[choice]->move(scaled(kViewChoiceLeft), scaled(kViewChoiceTops[choice]));
        ui.Lbln11[choice]->move(scaled(kViewCountLeft), scaled(kViewCountTops[choice]));
        ui.Lblg11[choice]->move(scaled(kViewBarLeft), scaled(kViewCountTops[choice]));
        ui.Lblg11[choice]->SetCell(scaled(kViewCellWidth), scaled(kViewBarHeight));
    }
    ui.ListBox11->setFont(ProportionalGothic(scaled(kViewAnswerHeight)));
    if (auto* lines =
            qobject_cast<window_common::FixedHeightItemDelegate*>(ui.ListBox11->itemDelegate())) {
        lines->SetItemHeight(scaled(kViewAnswerHeight));
    }
    ui.ListBox11->setGeometry(scaled(kViewAnswers.x()), scaled(kViewAnswers.y()),
                              box.width() - scaled(kViewAnswers.x()) - scaled(rightMargin),
                              box.height() - scaled(kViewAnswers.y()) -
                                  scaled(kViewBox.height() - kViewAnswers.bottom() - 1));
    ui.ListBox11->doItemsLayout();
}

// In a window larger than laid out (in both directions) the view fills the question area, its
// content scaled by as much as both the area's width and its height allow; otherwise it keeps
// its laid-out size, and scrolls where the window is smaller.
void FitSingleQuestionView(const TallyLayout& ui, QSize visible) {
    if (visible.width() < kViewArea.width() || visible.height() < kViewArea.height()) {
        SizeSingleQuestionView(ui, 1.0, kViewBox.size());
        return;
    }
    const double scale = std::min(static_cast<double>(visible.width()) / kViewArea.width(),
                                  static_cast<double>(visible.height()) / kViewArea.height());
    SizeSingleQuestionView(ui, scale, visible - (kViewArea - kViewBox.size()));
}

// The digit that names a question's controls: 0 stands for question 10.
QString QuestionDigit(int question) {
    return QString::number(question % 10);
}

void BuildBand(TallyLayout& ui) {
    QWidget* band = ui.Body->Band();
    ui.Label1 = MakeLabel(band, QStringLiteral("Label1"), QStringLiteral("Label1"), Sizing::Auto,
                          ProportionalGothic(27, true), {8, 0, 81, 27});
    ui.Label2 = MakeLabel(band, QStringLiteral("Label2"), QStringLiteral("このアンケートの説明"),
                          Sizing::Auto, ProportionalGothic(16), {8, 32, 145, 16});
    ui.LblSum = MakeLabel(band, QStringLiteral("LblSum"), QStringLiteral("　　　　　　"),
                          Sizing::Auto, ProportionalGothic(16), {16, 56, 66, 16});
    ui.Button1 = MakeButton(band, QStringLiteral("Button1"), QStringLiteral("アンケート集計"),
                            ProportionalGothic(19, true), {695, 51, 185, 41});
    ui.Button2 = MakeButton(band, QStringLiteral("Button2"), QStringLiteral("データの消去"),
                            band->font(), {903, 51, 83, 41});
    ui.Button3 = MakeButton(band, QStringLiteral("Button3"), QStringLiteral("１問ごと拡大表示"),
                            ProportionalGothic(16), {535, 51, 145, 41});
    ui.Button4 = MakeButton(band, QStringLiteral("Button4"), QStringLiteral("前へ"),
                            ProportionalGothic(16), {375, 51, 65, 41});
    ui.Button5 = MakeButton(band, QStringLiteral("Button5"), QStringLiteral("次へ"),
                            ProportionalGothic(16), {455, 51, 65, 41});
}

void BuildQuestionBox(TallyLayout& ui, int question) {
    const QuestionBoxPlace& place = kQuestionBoxPlaces[question];
    const QString digit = QuestionDigit(question);
    QuestionBoxControls& box = ui.Question(question);

    box.GroupBox = new FlatGroupBox(Qt::white, ui.Body->Questions());
    box.GroupBox->setObjectName(QStringLiteral("GroupBox%1").arg(question));
    ui.Body->Place(box.GroupBox, {place.Left, place.Top, kQuestionBoxWidth, place.Height});
    box.GroupBox->setFont(ProportionalGothic(15));
    if (!place.HasQuestionLabel) {
        box.GroupBox->setTitle(QStringLiteral("GroupBox1"));
    }

    const int firstRowTop = place.HasQuestionLabel ? 48 : 24;
    const int listTop = place.HasQuestionLabel ? 40 : 16;
    if (place.HasQuestionLabel) {
        box.LblQ0 = MakeLabel(box.GroupBox, QStringLiteral("LblQ0%1").arg(question),
                              QStringLiteral("Label Quest"), Sizing::Fixed, box.GroupBox->font(),
                              {8, 8, 465, 33});
        box.LblQ0->setWordWrap(true);
    }
    const QFont rowFont = FixedGothic(15);
    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        const QString suffix = digit + QString::number(choice);
        const int top = firstRowTop + kRowPitch * (choice - 1);
        box.Lbl[choice] = MakeLabel(box.GroupBox, QStringLiteral("Lbl") + suffix,
                                    choice == 1 ? QStringLiteral("Lbl11") : QStringLiteral("Lbl1"),
                                    Sizing::Auto, rowFont, {kChoiceLeft, top, 0, 15});
        box.Lbln[choice] =
            MakeLabel(box.GroupBox, QStringLiteral("Lbln") + suffix, QStringLiteral("Lbl1"),
                      Sizing::Fixed, rowFont, {kCountLeft, top, 49, 17});
        box.Lblg[choice] =
            new CountBar(QColor(kBarColours[choice]), kListCellWidth, kListBarHeight, box.GroupBox);
        box.Lblg[choice]->setObjectName(QStringLiteral("Lblg") + suffix);
        box.Lblg[choice]->move(kBarLeft, top);
    }
    // Created after the rows, so that it lies over them.
    box.ListBox = window_common::MakeList(box.GroupBox, QStringLiteral("ListBox%1").arg(question),
                                          {8, listTop, 465, 89}, 15);
}

void BuildSingleQuestionView(TallyLayout& ui) {
    ui.GroupBox11 = new FlatGroupBox(Qt::white, ui.Body->Questions());
    ui.GroupBox11->setObjectName(QStringLiteral("GroupBox11"));
    ui.Body->Place(ui.GroupBox11, kViewBox);
    ui.GroupBox11->setTitle(QStringLiteral("GroupBox11"));

    ui.Lbl110 = MakeLabel(ui.GroupBox11, QStringLiteral("Lbl110"), QStringLiteral("Lbl110"),
                          Sizing::Fixed, ProportionalGothic(kViewFontHeight), kViewQuestion);
    ui.Lbl110->setWordWrap(true);
    window_common::SetBackground(ui.Lbl110, QColor(240, 240, 240));  // the button face

    for (int choice = 1; choice <= kMaxChoices; ++choice) {
        const QString suffix = QStringLiteral("11%1").arg(choice);
        ui.Lbl11[choice] =
            MakeLabel(ui.GroupBox11, QStringLiteral("Lbl") + suffix, QStringLiteral("Lbl110"),
                      Sizing::Auto, ProportionalGothic(kViewFontHeight),
                      {kViewChoiceLeft, kViewChoiceTops[choice], 81, 29});
        ui.Lbln11[choice] = MakeLabel(
            ui.GroupBox11, QStringLiteral("Lbln") + suffix, QStringLiteral("Lbl110"), Sizing::Auto,
            ProportionalGothic(kViewFontHeight), {kViewCountLeft, kViewCountTops[choice], 81, 29});
        ui.Lblg11[choice] = new CountBar(QColor(kBarColours[choice]), kViewCellWidth,
                                         kViewBarHeight, ui.GroupBox11);
        ui.Lblg11[choice]->setObjectName(QStringLiteral("Lblg") + suffix);
        ui.Lblg11[choice]->move(kViewBarLeft, kViewCountTops[choice]);
    }
    // Long answers wrap, so the projector shows each whole.
    ui.ListBox11 = window_common::MakeWrappingList(ui.GroupBox11, QStringLiteral("ListBox11"),
                                                   kViewAnswers, kViewAnswerHeight);
    SizeSingleQuestionView(ui, 1.0, kViewBox.size());
    QObject::connect(ui.Body, &window_common::ScrollingBody::AreaResized, ui.GroupBox11,
                     [ui](QSize visible) { FitSingleQuestionView(ui, visible); });
}

void ArrangeStackingAndTabOrder(const TallyLayout& ui) {
    // Lowest first: the labels under everything, then boxes and buttons in the window's order.
    // The band and the question area do not overlap, so each keeps its own part of the order.
    window_common::StackInOrder({
        ui.Label1,
        ui.Label2,
        ui.LblSum,
        ui.Question(9).GroupBox,
        ui.Question(10).GroupBox,
        ui.Question(1).GroupBox,
        ui.Button1,
        ui.Question(2).GroupBox,
        ui.Question(3).GroupBox,
        ui.Question(4).GroupBox,
        ui.Question(5).GroupBox,
        ui.Question(6).GroupBox,
        ui.Question(7).GroupBox,
        ui.Question(8).GroupBox,
        ui.Button2,
        ui.Button3,
        ui.Button4,
        ui.Button5,
        ui.GroupBox11,
    });
    window_common::ChainTabOrder({
        ui.Question(1).ListBox,
        ui.Button1,
        ui.Question(2).ListBox,
        ui.Question(3).ListBox,
        ui.Question(4).ListBox,
        ui.Question(5).ListBox,
        ui.Question(6).ListBox,
        ui.Question(7).ListBox,
        ui.Question(8).ListBox,
        ui.Question(9).ListBox,
        ui.Question(10).ListBox,
        ui.Button2,
        ui.ListBox11,
        ui.Button3,
        ui.Button4,
        ui.Button5,
    });
}

}  // namespace

bool QuestionBoxControls::RowsSeen() const {
    return ListBox->isHidden();
}

QString RowDescription(const QString& question, const QString& choice) {
    return question + QStringLiteral(": ") + choice;
}

TallyLayout BuildTallyLayout(QWidget* window) {
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("校内アンケート　Sumvik"));
    window->setFont(ProportionalGothic(12));
    window_common::SetBackground(window, QColor(216, 228, 248));

    TallyLayout ui;
    ui.Body = new window_common::ScrollingBody(window, kLayoutWidth, kBandHeight);
    BuildBand(ui);
    for (int question = 1; question <= kMaxQuestions; ++question) {
        BuildQuestionBox(ui, question);
    }
    BuildSingleQuestionView(ui);
    ArrangeStackingAndTabOrder(ui);

    window->resize(kWindowPlace.ClientSize());
    ui.Body->OpenAt(kWindowPlace);
    ui.Body->KeepAtRightEdge({ui.Button1, ui.Button2, ui.Button3, ui.Button4, ui.Button5},
                             kButtonsFurthestShift);
    return ui;
}

}  // namespace tally
