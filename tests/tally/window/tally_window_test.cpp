#include "tally/window/tally_window.h"

#include "tally/window/tally_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "questionnaire/platform/platform.h"
#include "support/control_point_checks.h"
#include "support/focus_indicator.h"
#include "support/held_open_elsewhere.h"
#include "support/screen_fit.h"
#include "support/test_screens.h"
#include "support/test_support.h"
#include "support/window_test_fixture.h"
#include "support/window_test_support.h"
#include "window_common/focus_ring.h"
#include "window_common/push_button.h"

namespace {

using test_support::Accessible;
using test_support::ShownMessage;
using test_support::Sjis;

// Narrow literals with Japanese text go through here, because the expected strings are written as
// UTF-8 while the data files are Shift-JIS. Comparing a QString with the result keeps the two
// encodings apart.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

using test_support::SjisLines;

// The buttons, by what they do.
const QString kTallyButton = QStringLiteral("Button1");
const QString kDeleteButton = QStringLiteral("Button2");
// One button leads both ways: its text names the view it would switch to, so it reads 一覧表示 while a
// single question is shown. Two clicks bring a test back to where it began.
const QString kSwitchViewButton = QStringLiteral("Button3");
const QString kPreviousButton = QStringLiteral("Button4");
const QString kNextButton = QStringLiteral("Button5");

// Four questions: single choice with three choices, multiple choice with five, free text,
// single choice with two.
const std::string kFourQuestions = SjisLines({
    "クラスの生活アンケート",
    "あてはまるものを選んでください。",
    "出席番号と名前",
    "[R]朝ごはんを毎日食べていますか。",
    "はい",
    "ときどき",
    "いいえ",
    "[C]好きな教科はどれですか。",
    "国語",
    "算数",
    "理科",
    "社会",
    "体育",
    "[T]学級への意見を書いてください。",
    "[R]家で勉強する時間は？",
    "1時間より少ない",
    "1時間以上",
});

// One respondent's file: computer, person, then a section per question with one number for each
// choice, or one line of text for a free-text question. With kSecondAnswer the sums are easy to
// follow: question 1 gives 2, 0, 0, question 2 gives 1, 0, 2, 0, 1 and question 4 gives 0, 2.
const std::string kFirstAnswer =
    SjisLines({"PC-01", "1番 青木", "[Q1R]", "1", "0", "0", "[Q2C]", "1", "0", "1", "0", "1",
               "[Q3T]", "席がえをしたいです。", "[Q4R]", "0", "1", "[END]"});
// The free-text answer is left empty on purpose. It still has to appear as an item of the list, so
// the tests expect two items from the two files.
const std::string kSecondAnswer =
    SjisLines({"PC-02", "2番 井上", "[Q1R]", "1", "0", "0", "[Q2C]", "0", "0", "1", "0", "0",
               "[Q3T]", "", "[Q4R]", "0", "1", "[END]"});

// A definition of the given number of single-choice questions with two choices each.
std::string ChoiceQuestions(int count) {
    // The empty third line stands where kFourQuestions has 出席番号と名前; questions start on the fourth
    // line. Dropping it would shift each question up by one line.
    std::string bytes = SjisLines({"題", "説明", ""});
    for (int question = 1; question <= count; ++question) {
        // The pieces can be joined like this because SjisLines ends its last line as well.
        // ChoiceQuestions(2) therefore gives three heading lines and then two groups of three
        // lines.
        bytes +=
            Sjis("[R]質問" + std::to_string(question)) + "\r\n" + SjisLines({"はい", "いいえ"});
    }
    return bytes;
}

// The result file as the test's own file calls take it: made from UTF-8, so that it is the
// same file whatever code page a Windows system gives narrow names.
std::filesystem::path ResultFilePath() {
    return std::filesystem::path(std::u8string(u8"集計結果.csv"));
}

// Binds the general window fixture to the tally form. Get, Text, Shown, Click and the recorded
// messages come from the base; this class adds what the tally tests share, namely the definition
// file, the caption of the single-question view, list contents and keys sent to a chosen control.
class TallyWindow : public test_support::WindowTest<tally::TForm1> {
  protected:
    // Writes data.txt (unless null) and opens the window on the working folder; on the given
    // screen, or the primary.
    tally::TForm1& Open(const std::string* definition, QScreen* screen = nullptr) {
        // A null definition leaves data.txt unwritten, which is how the missing-definition case is
        // set up. An empty string would be something else: a file that exists but has no lines.
        if (definition != nullptr) {
            test_support::WriteBytes("data.txt", *definition);
        }
        // The base class has to be named, as the Open declared here hides the inherited one. An
        // unqualified call with a QScreen pointer would not compile, since this overload wants a
        // string pointer first.
        return WindowTest::Open(screen);
    }

    QString SingleViewCaption() const { return Get<QGroupBox>("GroupBox11")->title(); }
    // Copies the item texts from top to bottom, so a whole list can be compared in one
    // expectation, order included. An empty list gives an empty vector, and an item with empty
    // text still counts as an entry.
    std::vector<QString> Items(const QString& listName) const {
        const auto* list = Get<QListWidget>(listName);
        std::vector<QString> items;
        for (int row = 0; row < list->count(); ++row) {
            items.push_back(list->item(row)->text());
        }
        return items;
    }

    // A key pressed once Tab has brought the focus to the named control. For the window's own
    // name, the key pressed with no control focused, when the window itself takes it: no key or
    // click leads there, so the focus is taken away here.
    [[nodiscard]] ::testing::AssertionResult PressKeyOn(const QString& name, Qt::Key key) {
        // PressKey takes no target, so the focus decides who receives the key. Both branches exist
        // only to settle the focus before the press at the end.
        if (name == Opened().objectName()) {
            if (QWidget* focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
        } else if (const ::testing::AssertionResult tabbed = TabTo(name); !tabbed) {
            // The failure is handed on unchanged, so that the caller's ASSERT_TRUE prints why Tab
            // did not reach the control, and no key is pressed on the wrong one.
            return tabbed;
        }
        return PressKey(key);
    }

    // Lets the scroll area finish laying out after a view change, as the event loop would.
    bool VerticalScrollBarShown() const {
        QApplication::processEvents();
        // The search by type finds the area that holds the questions: the free-text lists scroll
        // too, but a QListWidget is not a QScrollArea and does not match. Visibility is asked of
        // the bar itself, after the pending layout events have run.
        return Opened().findChild<QScrollArea*>()->verticalScrollBar()->isVisible();
    }
};

// Pins down the state before any tally: fixed geometry, the texts of the definition, which of the
// ten boxes are shown, and that counts and bars are still hidden. Later tests build on this as
// their starting point.
TEST_F(TallyWindow, StartUpShowsEachDefinedQuestionWithItsChoices) {
    const tally::TForm1& window = Open(&kFourQuestions);

    EXPECT_EQ(window.objectName(), "Form1");
    EXPECT_EQ(window.windowTitle(), U("校内アンケート　Sumvik"));
    EXPECT_EQ(window.size(), QSize(994, 695));
    EXPECT_EQ(Text("Label1"), U("クラスの生活アンケート"));
    EXPECT_EQ(Text("Label2"), U("あてはまるものを選んでください。"));
    // Until the first tally the label holds full-width spaces rather than an empty text. The same
    // string serves further down as proof that no tally has run.
    EXPECT_EQ(Text("LblSum"), U("　　　　　　"));
    for (int question = 1; question <= 10; ++question) {
        EXPECT_EQ(Shown(QStringLiteral("GroupBox%1").arg(question)), question <= 4) << question;
    }
    // Box 5 is hidden here, since only four questions are defined, yet its place can be checked: a
    // hidden widget keeps its geometry. It stands at x 504, the same column as box 10.
    EXPECT_EQ(PlaceInWindow("GroupBox5"), QRect(504, 96, 481, 137));
    EXPECT_EQ(Text("LblQ01"), U("朝ごはんを毎日食べていますか。"));
    EXPECT_EQ(Text("LblQ03"), U("学級への意見を書いてください。"));

    // Rows without a choice are empty; counts and bars wait for the first tally.
    const std::vector<std::pair<const char*, const char*>> choices = {
        {"Lbl11", "はい"}, {"Lbl13", "いいえ"},          {"Lbl14", ""},          {"Lbl15", ""},
        {"Lbl25", "体育"}, {"Lbl41", "1時間より少ない"}, {"Lbl42", "1時間以上"}, {"Lbl43", ""},
    };
    for (const auto& [name, caption] : choices) {
        EXPECT_EQ(Text(name), U(caption)) << name;
    }
    EXPECT_EQ(Get("Lbl21")->pos(), QPoint(8, 48));
    // The columns of a row: the caption begins at x 8, the count at 96 and the bar at 144. In a
    // box 481 wide that leaves 337 pixels for the bar, the limit that the bar test further down
    // relies on.
    EXPECT_EQ(Get("Lbln21")->geometry(), QRect(96, 48, 49, 17));
    EXPECT_EQ(Get("Lblg21")->pos(), QPoint(144, 48));
    // ときどき has four characters and はい two, so labels that fit their text must differ in width.
    // This holds only before the first tally, which sets choice labels to one fixed width.
    EXPECT_GT(Get("Lbl12")->width(), Get("Lbl11")->width()) << "choice labels fit their text";
    for (const char* count : {"Lbln11", "Lbln25", "Lbln41"}) {
        EXPECT_EQ(Text(count), "") << count;
        EXPECT_FALSE(Shown(count)) << count;
        // The bar of a row has the name of its count with Lbln replaced by Lblg, so Lbln25 belongs
        // to Lblg25. Other tests derive bar names in the same way.
        EXPECT_FALSE(Shown(QString(count).replace("Lbln", "Lblg"))) << count;
    }
    // A question box has a list as well as choice rows, and the kind of question decides which is
    // seen. Question 1 is a choice question and hides its list; question 3 is free text and shows
    // its list even while it is empty.
    EXPECT_FALSE(Shown("ListBox1"));
    EXPECT_TRUE(Shown("ListBox3"));
    EXPECT_EQ(Get<QListWidget>("ListBox3")->count(), 0);

    EXPECT_EQ(Get<QPushButton>(kSwitchViewButton)->text(), U("１問ごと拡大表示"));
    for (const QString& name : {kPreviousButton, kNextButton, QStringLiteral("GroupBox11")}) {
        EXPECT_FALSE(Shown(name)) << name.toStdString();
    }
    EXPECT_EQ(window.Tables().CurrentQuestion, 1);
    for (int question = 5; question <= 10; ++question) {
        // The table is indexed by question number, 1 to 10, not from zero. The cast only avoids a
        // comparison between signed and unsigned index types.
        EXPECT_EQ(window.Tables().QuestionKinds[static_cast<std::size_t>(question)],
                  questionnaire::QuestionKind::None);
    }
    EXPECT_FALSE(VerticalScrollBarShown());
    EXPECT_TRUE(messages.Shown.empty());
}

// A style that paints no frames yet keeps room for a wide one, as the Windows style leaves
// part of a list's frame to the widget.
class UnpaintedFrames : public QProxyStyle {
  public:
    // Shared with the test below, which examines a strip of this width. If the two differed, the
    // test would look at the wrong pixels and pass without having seen the frame.
    static constexpr int kFrameWidth = 3;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        return metric == PM_DefaultFrameWidth ? kFrameWidth
                                              : QProxyStyle::pixelMetric(metric, option, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Leaving out only the frame means that its three pixels show whatever was painted before,
        // while everything else in the list is drawn by the base style. Together with the width
        // reported above, this gives a gap through which the rows underneath could show.
        if (element != PE_Frame) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};

TEST_F(TallyWindow, FreeTextListHidesTheRowsBeneathItWhateverTheStyleLeavesUnpainted) {
    Open(&kFourQuestions);
    UnpaintedFrames style;
    auto* list = Get<QListWidget>("ListBox3");
    // setStyle does not take ownership. The style is a local of this test while the window belongs
    // to the fixture and outlives it, so the list is put back on the application's style at the
    // end.
    list->setStyle(&style);
    // The rows under the list are hidden; one is shown here as something dark beneath it.
    Get("Lbl31")->show();
    ASSERT_TRUE(Shown("Lbl31"));

    // The whole box is grabbed, not the list alone, because what lies under the list must be
    // painted too. The list's coordinates are relative to this box and can be used directly as
    // pixel positions.
    const QImage box = Get("GroupBox3")->grab().toImage();
    int darkPixels = 0;
    // Only the left edge of the frame is scanned, over the full height of the list. The captions
    // of the choices start at the left, so this is where a label underneath would show through.
    for (int x = list->x(); x < list->x() + UnpaintedFrames::kFrameWidth; ++x) {
        for (int y = list->y(); y < list->y() + list->height(); ++y) {
            // Grey runs from 0 for black to 255 for white. The threshold of 160 also catches the
            // softened edges of letters, while the white of box and list stays far above it.
            darkPixels += qGray(box.pixel(x, y)) < 160 ? 1 : 0;
        }
    }
    EXPECT_EQ(darkPixels, 0) << "the choice labels under the list show through its frame";
    list->setStyle(nullptr);
}

// Boxes 9 and 10 differ from the first eight: they start at y 672 and end at 785, below the 695
// pixels of the window, and they carry the question in the box title instead of a label of its
// own.
TEST_F(TallyWindow, QuestionsNineAndTenHaveAFifthRowReachedByScrolling) {
    const std::string definition = ChoiceQuestions(10);
    const tally::TForm1& window = Open(&definition);

    EXPECT_EQ(PlaceInWindow("GroupBox9"), QRect(8, 672, 481, 113));
    EXPECT_EQ(PlaceInWindow("GroupBox10"), QRect(504, 672, 481, 113));
    EXPECT_EQ(Get<QGroupBox>("GroupBox9")->title(), U("質問9"));
    EXPECT_EQ(Get<QGroupBox>("GroupBox10")->title(), U("質問10"));
    // The digit for question 10 is 0 in the object names, so Lbl01 is the first choice of question
    // 10 and Lbln05 the count of its fifth.
    EXPECT_EQ(Text("Lbl01"), U("はい"));
    EXPECT_EQ(Get("Lbl91")->pos(), QPoint(8, 24));
    // Rows are 16 pixels apart and begin at y 24, so the fifth lies at 24 + 4 * 16 = 88, still
    // inside a box 113 high.
    EXPECT_EQ(Get("Lbln05")->pos(), QPoint(96, 88));
    EXPECT_EQ(Get("ListBox9")->geometry(), QRect(8, 16, 465, 89));
    EXPECT_EQ(window.findChild<QLabel*>("LblQ09"), nullptr);
    EXPECT_TRUE(VerticalScrollBarShown());
    // The scroll bar has room of its own: the boxes keep their full width in view, and the
    // window with its frame (16 pixels) still fits a 1024 pixels wide screen.
    const auto* scrollArea = window.findChild<QScrollArea*>();
    // Box 10 ends at 504 + 481 = 985, so a viewport of 986 shows the right-hand column whole.
    // Without room of its own the vertical bar would cover that edge or bring up a horizontal bar.
    EXPECT_GE(scrollArea->viewport()->width(), 986);
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_LE(window.x() + window.width() + 16, 1024);

    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_FALSE(VerticalScrollBarShown()) << "the single-question view fits the window";
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_TRUE(VerticalScrollBarShown());
}

TEST_F(TallyWindow, TallyShowsCountsBarsAnswersAndTheFileCount) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);

    ASSERT_TRUE(Click(kTallyButton));

    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(Text("LblSum"), U("2人のデータを集計しました"));
    // Question 2: choices 1, 3 and 5 were chosen, 2 and 4 by nobody.
    struct Row {
        const char* count;
        const char* caption;  // empty: neither count nor bar is shown
        int barWidth;
        QColor colour;
    };
    // Each width is the count times 8 pixels: question 1, choice 1 was chosen in both files, so 2
    // * 8 = 16. The colour goes with the position of the choice, not with the count, which is why
    // both a single and a double count in the first row of a question are blue.
    const Row rows[] = {
        {"Lbln11", "2人", 16, QColor(0, 0, 255)},
        {"Lbln12", "", 0, {}},
        {"Lbln13", "", 0, {}},
        {"Lbln21", "1人", 8, QColor(0, 0, 255)},
        {"Lbln22", "", 0, {}},
        {"Lbln23", "2人", 16, QColor(0, 255, 0)},
        {"Lbln24", "", 0, {}},
        {"Lbln25", "1人", 8, QColor(0, 255, 255)},
        {"Lbln42", "2人", 16, QColor(255, 0, 0)},
        {"Lbln43", "", 0, {}},
    };
    for (const Row& row : rows) {
        const QString bar = QString(row.count).replace("Lbln", "Lblg");
        // One flag drives both visibility checks, because count and bar appear and vanish together
        // in the list view. Width and colour are looked at only for a bar that is shown.
        const bool shown = *row.caption != '\0';
        EXPECT_EQ(Shown(row.count), shown) << row.count;
        EXPECT_EQ(Shown(bar), shown) << row.count;
        if (shown) {
            EXPECT_EQ(Text(row.count), U(row.caption)) << row.count;
            EXPECT_EQ(Get(bar)->width(), row.barWidth) << row.count;
            // The bar is grabbed by itself, so pixel 0, 0 is its own corner. This checks the
            // colour actually painted, which a stylesheet or palette entry would not prove.
            EXPECT_EQ(Get(bar)->grab().toImage().pixelColor(0, 0), row.colour) << row.count;
        }
    }
    // Answers follow the order of the files, PC-01 before PC-02, and the empty answer of the
    // second is kept as an empty item.
    EXPECT_EQ(Items("ListBox3"), (std::vector<QString>{U("席がえをしたいです。"), ""}));
    // From the first tally on every choice label is 80 pixels wide, cut off beyond.
    EXPECT_EQ(Get("Lbl11")->width(), 80);
    EXPECT_EQ(Get("Lbl41")->width(), 80);
    EXPECT_TRUE(std::filesystem::exists(ResultFilePath()));

    // A second run over the same folder shows the same.
    ASSERT_TRUE(Click(kTallyButton));
    // Still 2 and not 4: each run starts counting from zero, and the list is filled afresh rather
    // than added to.
    EXPECT_EQ(Text("Lbln11"), U("2人"));
    EXPECT_EQ(Items("ListBox3"), (std::vector<QString>{U("席がえをしたいです。"), ""}));
}

TEST_F(TallyWindow, BarsGrowOneCellPerRespondentAndStopAtTheBoxEdge) {
    Open(&kFourQuestions);
    // The number of a choice in an answer file is added as it stands, so one file can stand for
    // any number of respondents. At 42 the list bar is 42 * 8 = 336, just within 337; at 43 it
    // would be 344 and is cut. In the single view 43 * 18 = 774 still fits and 50 * 18 = 900 is
    // cut to 801. With 2000000000 the product no longer fits a 32-bit int, so the limit has to
    // hold there as well.
    const struct {
        const char* total;
        int listWidth;    // 8 per cell, at most 481 - 144
        int singleWidth;  // 18 per cell, at most 977 - 176
    } cases[] = {
        {"1", 8, 18},     {"42", 336, 756},         {"43", 337, 774},
        {"50", 337, 801}, {"2000000000", 337, 801},
    };
    for (const auto& tallyCase : cases) {
        SCOPED_TRACE(tallyCase.total);
        // The same file is overwritten in each pass, so there is one respondent file throughout
        // and the count is exactly the number in the table. The file stops after question 1; that
        // the later sections are absent raises no message, as the last expectation shows.
        test_support::WriteBytes("PC-01.ans",
                                 SjisLines({"PC-01", "", "[Q1R]", tallyCase.total, "0", "0"}));
        ASSERT_TRUE(Click(kTallyButton));
        EXPECT_EQ(Text("Lbln11"), QString::fromUtf8(tallyCase.total) + U("人"));
        EXPECT_EQ(Get("Lblg11")->width(), tallyCase.listWidth);

        ASSERT_TRUE(Click(kSwitchViewButton));
        EXPECT_EQ(Text("Lbln111"), QString::fromUtf8(tallyCase.total) + U("人"));
        EXPECT_EQ(Get("Lblg111")->width(), tallyCase.singleWidth);
        // Goes back to the list view, because the next pass clicks the same button to enter the
        // single view. Without this the passes would alternate between the two views.
        ASSERT_TRUE(Click(kSwitchViewButton));
    }
    EXPECT_TRUE(messages.Shown.empty());
}

// Walks forward through all four questions, tries to step past both ends, and returns to the list
// view. The single view has one set of widgets, numbered like an eleventh question, which is
// refilled at each step; Lbl110 takes the question text and Lbl111 onward the choices.
TEST_F(TallyWindow, SwitchingViewsAndSteppingThroughTheQuestions) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);
    ASSERT_TRUE(Click(kTallyButton));

    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(Get<QPushButton>(kSwitchViewButton)->text(), U("一覧表示"));
    for (int question = 1; question <= 10; ++question) {
        EXPECT_FALSE(Shown(QStringLiteral("GroupBox%1").arg(question))) << question;
    }
    for (const QString& name : {QStringLiteral("GroupBox11"), kPreviousButton, kNextButton}) {
        EXPECT_TRUE(Shown(name)) << name.toStdString();
    }
    EXPECT_EQ(SingleViewCaption(), U("第1問目"));
    EXPECT_EQ(Text("Lbl110"), U("朝ごはんを毎日食べていますか。"));
    EXPECT_EQ(Text("Lbl111"), U("はい"));
    EXPECT_EQ(Text("Lbln111"), U("2人"));
    EXPECT_TRUE(Shown("Lblg111"));
    EXPECT_EQ(Text("Lbl113"), U("いいえ"));
    // An unchosen choice loses its bar but keeps its caption, and here the count is checked for
    // being empty, not hidden. The list view hides the count label instead.
    EXPECT_EQ(Text("Lbln113"), "");
    EXPECT_FALSE(Shown("Lblg113"));
    EXPECT_FALSE(Shown("ListBox11"));

    ASSERT_TRUE(Click(kPreviousButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目")) << "no wrap-around at the first question";

    ASSERT_TRUE(Click(kNextButton));
    ASSERT_TRUE(Click(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第3問目"));
    EXPECT_TRUE(Shown("ListBox11"));
    EXPECT_EQ(Items("ListBox11"), (std::vector<QString>{U("席がえをしたいです。"), ""}));

    ASSERT_TRUE(Click(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第4問目"));
    EXPECT_FALSE(Shown("ListBox11"));
    EXPECT_EQ(Text("Lbl111"), U("1時間より少ない"));
    EXPECT_EQ(Text("Lbln112"), U("2人"));
    // Question 4 has only two choices. The third row held いいえ at question 1, so an empty text here
    // shows that stepping clears the rows a question does not use.
    EXPECT_EQ(Text("Lbl113"), "");
    EXPECT_FALSE(Shown("Lblg111"));
    EXPECT_FALSE(Shown("Lblg113"));

    ASSERT_TRUE(Click(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第4問目")) << "次へ stays on the last defined question";

    // Back in the list view only the defined questions' boxes return; the question is kept.
    ASSERT_TRUE(Click(kSwitchViewButton));
    for (int question = 1; question <= 10; ++question) {
        // Returning must not simply show all ten boxes: those of undefined questions stay hidden,
        // just as after opening.
        EXPECT_EQ(Shown(QStringLiteral("GroupBox%1").arg(question)), question <= 4) << question;
    }
    for (const QString& name : {QStringLiteral("GroupBox11"), kPreviousButton, kNextButton}) {
        EXPECT_FALSE(Shown(name)) << name.toStdString();
    }
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(SingleViewCaption(), U("第4問目"));
}

TEST_F(TallyWindow, ArrowAndPageKeysStepOnlyInTheSingleQuestionView) {
    Open(&kFourQuestions);

    // Two different keys are pressed, one on a button and one with nothing focused, and the view
    // is switched only afterwards. Had either press stepped, the caption would name a later
    // question.
    ASSERT_TRUE(PressKeyOn(kTallyButton, Qt::Key_Right));
    ASSERT_TRUE(PressKeyOn("Form1", Qt::Key_PageDown));
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目")) << "keys do not step in the list view";

    // The entries form one walk, each starting from the question the previous one reached, so they
    // cannot be reordered. Both entries for ListBox11 need question 3 to be current. Right at
    // question 4, and Left and PageUp at question 1, test that keys stop at the ends as the
    // buttons do.
    const struct {
        QString focus;
        Qt::Key key;
        const char* caption;
    } presses[] = {
        // The free-text list is shown, and reached with Tab, at the free-text question only.
        {kPreviousButton, Qt::Key_Right, "第2問目"},
        {kSwitchViewButton, Qt::Key_PageDown, "第3問目"},
        {"ListBox11", Qt::Key_PageDown, "第4問目"},
        {"Form1", Qt::Key_Right, "第4問目"},
        {kDeleteButton, Qt::Key_Left, "第3問目"},
        {"ListBox11", Qt::Key_Left, "第2問目"},
        {kTallyButton, Qt::Key_PageUp, "第1問目"},
        {"Form1", Qt::Key_Left, "第1問目"},
        {kNextButton, Qt::Key_PageUp, "第1問目"},
    };
    for (const auto& press : presses) {
        ASSERT_TRUE(PressKeyOn(press.focus, press.key));
        EXPECT_EQ(SingleViewCaption(), U(press.caption))
            << press.focus.toStdString() << " " << press.key;
    }
}

TEST_F(TallyWindow, DefinitionWithoutQuestionsShowsAnEmptyFirstQuestion) {
    // Only the three heading lines, so the file is valid but defines nothing. Unlike a missing
    // file this gives no design contents: all ten boxes are hidden from the start.
    const std::string definition = SjisLines({"題", "説明", ""});
    Open(&definition);
    for (int question = 1; question <= 10; ++question) {
        EXPECT_FALSE(Shown(QStringLiteral("GroupBox%1").arg(question))) << question;
    }

    ASSERT_TRUE(Click(kSwitchViewButton));
    // With no defined question there is nothing to step to in either direction. The view stays at
    // question 1 and shows blank rows.
    ASSERT_TRUE(Click(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目"));
    ASSERT_TRUE(Click(kPreviousButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目"));
    EXPECT_EQ(Text("Lbl110"), "");
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(Text(QStringLiteral("Lbl11%1").arg(row)), "") << row;
        EXPECT_EQ(Text(QStringLiteral("Lbln11%1").arg(row)), "") << row;
        EXPECT_FALSE(Shown(QStringLiteral("Lblg11%1").arg(row))) << row;
    }
    EXPECT_FALSE(Shown("ListBox11"));
}

TEST_F(TallyWindow, TallyInTheSingleQuestionViewRefreshesIt) {
    Open(&kFourQuestions);
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(Text("Lbl111"), U("はい"));
    EXPECT_EQ(Text("Lbln111"), "") << "no counts before the first tally";
    EXPECT_FALSE(Shown("Lblg111"));

    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    EXPECT_TRUE(Shown("GroupBox11"));
    EXPECT_EQ(Get<QPushButton>(kSwitchViewButton)->text(), U("一覧表示"));
    EXPECT_EQ(Text("Lbln111"), U("2人"));
    EXPECT_TRUE(Shown("Lblg111"));
    // Two respondents at 18 pixels each, the cell width of the single view; the list view would
    // draw 16 for the same count.
    EXPECT_EQ(Get("Lblg111")->width(), 36);

    // Nobody chooses choice 1 any more: its count and bar go.
    std::filesystem::remove("PC-01.ans");
    // With PC-01 removed and this file rewritten, question 1 goes from 2, 0, 0 to 0, 1, 0. A tally
    // that only added, or refreshed only rows with a count, would leave the old 2人 and its bar
    // standing.
    test_support::WriteBytes("PC-02.ans",
                             SjisLines({"PC-02", "", "[Q1R]", "0", "1", "0", "[END]"}));
    ASSERT_TRUE(Click(kTallyButton));
    EXPECT_EQ(Text("Lbln111"), "");
    EXPECT_FALSE(Shown("Lblg111"));
    EXPECT_EQ(Text("Lbln112"), U("1人"));
    EXPECT_TRUE(Shown("Lblg112"));
    EXPECT_TRUE(messages.Shown.empty());
}

// Two failures at different stages against one good result file. First an answer that is not a
// number stops the reading; then, with that file gone, the reading succeeds and the
// write-protected result file stops the writing. In both cases the earlier bytes have to survive.
TEST_F(TallyWindow, FailingTallyShowsTheErrorAndKeepsThePreviousResultFile) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    const std::filesystem::path resultFile = ResultFilePath();
    const std::string previousResult = test_support::ReadBytes(resultFile);

    test_support::WriteBytes("PC-02.ans", SjisLines({"PC-02", "", "[Q1R]", "abc"}));
    ASSERT_TRUE(Click(kTallyButton));
    // Removing the broken file first is what lets the next run get as far as writing the result.
    // Otherwise the same parsing error would be reported twice.
    std::filesystem::remove("PC-02.ans");
    test_support::MakeReadOnly(resultFile);
    ASSERT_TRUE(Click(kTallyButton));

    ASSERT_EQ(messages.Shown.size(), 2u);
    // The boxes are recorded in the order they came up. Only the error about an answer names a
    // file on a second line; the one about the result file consists of its message alone.
    const QString expected[] = {U("'abc' は整数ではありません.\nPC-02.ans"),
                                U("ファイルへのアクセスが拒否されました.")};
    for (std::size_t shown = 0; shown < 2; ++shown) {
        EXPECT_EQ(messages.Shown[shown].BoxKind, ShownMessage::Kind::Error);
        EXPECT_EQ(messages.Shown[shown].Title, "Sumvik");
        EXPECT_EQ(messages.Shown[shown].Text, expected[shown]);
    }
    EXPECT_EQ(test_support::ReadBytes(resultFile), previousResult);
    EXPECT_EQ(Text("LblSum"), U("1人のデータを集計しました"));
    EXPECT_EQ(Text("Lbln11"), U("1人"));
}

// The box says what it always said, and on a second line which file of the class stopped the
// tally, as the teacher sees its name in the folder; the run stops where it did.
TEST_F(TallyWindow, AnAnswerFileThatStopsTheTallyIsNamedInTheBox) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    const QString pupilsFileName = U("出席番号00.ans");  // listed after PC-01.ans
    const std::filesystem::path pupilsFile(std::u8string(u8"出席番号00.ans"));
    test_support::WriteBytes(pupilsFile, SjisLines({"PC-00", "", "[Q1R]", "abc"}));
    ASSERT_TRUE(Click(kTallyButton));
    // The contents are now valid, so the second failure can only come from the file being
    // unreadable, not from what it holds.
    test_support::WriteBytes(pupilsFile, kSecondAnswer);
    {
        // The block limits how long the file stays unreadable: the destructor ends it after the
        // click, before the rest of the test runs.
        const test_support::UnreadableFile unreadable(pupilsFile);
        ASSERT_TRUE(Click(kTallyButton));
    }

#ifdef _WIN32
    const QString refused = U("I/O エラー (32)");  // held by a program that shares it with nobody
#else
    const QString refused = U("ファイルへのアクセスが拒否されました.");
#endif
    const QString firstLines[] = {U("'abc' は整数ではありません."), refused};
    ASSERT_EQ(messages.Shown.size(), 2u);
    for (std::size_t shown = 0; shown < 2; ++shown) {
        EXPECT_EQ(messages.Shown[shown].BoxKind, ShownMessage::Kind::Error);
        EXPECT_EQ(messages.Shown[shown].Title, "Sumvik");
        // Comparing the split text with a list of exactly two entries also rules out a third line
        // or a missing second one.
        EXPECT_EQ(messages.Shown[shown].Text.split(QLatin1Char('\n')),
                  QStringList({firstLines[shown], pupilsFileName}));
    }
    // The two numbers differ on purpose. The label includes the file that stopped the run, while
    // the counts hold only what was added before it, the 1 from PC-01.ans.
    EXPECT_EQ(Text("LblSum"), U("2人のデータを集計しました"));
    EXPECT_EQ(Text("Lbln11"), U("1人")) << "PC-01.ans, read before, stays counted";
    // Neither run reached its end, and this test had no successful tally before them, so there
    // must be no result file, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(ResultFilePath()));
}

#ifdef _WIN32
TEST_F(TallyWindow, AResultFileOpenInASpreadsheetIsReportedAsHeldOpenAndKept) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    const std::string previousResult = test_support::ReadBytes(ResultFilePath());
    // The second answer file would change the result if it could be written. Equal bytes
    // afterwards therefore mean the old file was kept, not that the same contents were written
    // again.
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);
    {
        // Holds the file open only for the one click. The block has to end before ReadBytes below,
        // which opens the same file.
        const test_support::HeldOpenElsewhere spreadsheet(ResultFilePath());
        ASSERT_TRUE(Click(kTallyButton));
    }

    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].BoxKind, ShownMessage::Kind::Error);
    EXPECT_EQ(messages.Shown[0].Title, "Sumvik");
    EXPECT_EQ(messages.Shown[0].Text, U("I/O エラー (32)"));
    EXPECT_EQ(test_support::ReadBytes(ResultFilePath()), previousResult);
}
#endif

TEST_F(TallyWindow, FullDiskIsReportedAndThePreviousResultFileKept) {
    // Has to come before Open, because the window and all later file calls use the working folder,
    // which this places on a disk of 64 KiB. Where such a disk cannot be set up, the test is
    // skipped rather than failed.
    test_support::SmallDiskWorkingFolder disk(64 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.SkipReason();
    }
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    const std::string previousResult = test_support::ReadBytes(ResultFilePath());
    // Filled only after the first tally, so that there is a previous result to lose. The second
    // click then finds no room for a new one.
    disk.FillUp();

    ASSERT_TRUE(Click(kTallyButton));

    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, U("I/O エラー (112)"));
    EXPECT_EQ(test_support::ReadBytes(ResultFilePath()), previousResult);
}

TEST_F(TallyWindow, DeletingAsksFirstAndKeepsEverythingButTheAnswerFiles) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    const std::filesystem::path resultFile = ResultFilePath();

    // Sets the answer that the next confirmation box receives. The refusal is tried first, since
    // after a confirmed deletion there would be no files left to show that No keeps them.
    messages.NextConfirmation = false;
    ASSERT_TRUE(Click(kDeleteButton));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].BoxKind, ShownMessage::Kind::Confirmation);
    EXPECT_EQ(messages.Shown[0].Title, U("確認"));
    EXPECT_EQ(messages.Shown[0].Text,
              U("個人データファイルを消去しますか？\r（集計結果.csvは残します)"));
    EXPECT_TRUE(std::filesystem::exists("PC-01.ans"));
    EXPECT_TRUE(std::filesystem::exists("PC-02.ans"));

    messages.NextConfirmation = true;
    ASSERT_TRUE(Click(kDeleteButton));
    // The list of messages is never cleared here: one entry is the refused question, the second
    // the confirmed one. A report after deleting would have made it three.
    EXPECT_EQ(messages.Shown.size(), 2u) << "nothing is reported after deleting";
    EXPECT_FALSE(std::filesystem::exists("PC-01.ans"));
    EXPECT_FALSE(std::filesystem::exists("PC-02.ans"));
    EXPECT_TRUE(std::filesystem::exists("data.txt"));
    EXPECT_TRUE(std::filesystem::exists(resultFile));
    // Deleting touches the files only. The window goes on showing the last tally, so label, counts
    // and answers stay until the tally button is pressed again.
    EXPECT_EQ(Text("LblSum"), U("2人のデータを集計しました"));
    EXPECT_EQ(Text("Lbln11"), U("2人"));
    EXPECT_EQ(Items("ListBox3").size(), 2u);
}

TEST_F(TallyWindow, AfterDeletingTheNextTallyShowsNobodyAndNothingOfTheLastTally) {
    Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    test_support::WriteBytes("PC-02.ans", kSecondAnswer);
    ASSERT_TRUE(Click(kTallyButton));
    messages.NextConfirmation = true;
    ASSERT_TRUE(Click(kDeleteButton));
    ASSERT_EQ(Text("LblSum"), U("2人のデータを集計しました")) << "the deletion changes no result";

    ASSERT_TRUE(Click(kTallyButton));

    EXPECT_EQ(Text("LblSum"), U("0人のデータを集計しました"));
    for (const char* count : {"Lbln11", "Lbln21", "Lbln23", "Lbln25", "Lbln42"}) {
        EXPECT_FALSE(Shown(count)) << count;
        EXPECT_FALSE(Shown(QString(count).replace("Lbln", "Lblg"))) << count;
    }
    EXPECT_TRUE(Items("ListBox3").empty());
}

TEST_F(TallyWindow, MissingDefinitionReportsAndOpensWithTheDesignContents) {
    const tally::TForm1& window = Open(nullptr);

    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].BoxKind, ShownMessage::Kind::Error);
    EXPECT_EQ(messages.Shown[0].Title, "Sumvik");
    EXPECT_EQ(messages.Shown[0].Text,
              U("ファイルが見つかりません.\n") + test_support::DefinitionFileInWorkingFolder());
    EXPECT_EQ(Text("Label1"), "Label1");
    EXPECT_EQ(Text("Label2"), U("このアンケートの説明"));
    EXPECT_FALSE(Shown("GroupBox1"));
    for (int question = 2; question <= 10; ++question) {
        EXPECT_TRUE(Shown(QStringLiteral("GroupBox%1").arg(question))) << question;
        EXPECT_TRUE(Shown(QStringLiteral("ListBox%1").arg(question))) << question;
        EXPECT_FALSE(Shown(QStringLiteral("Lbln%1%2").arg(question % 10).arg(1))) << question;
        EXPECT_FALSE(Shown(QStringLiteral("Lblg%1%2").arg(question % 10).arg(1))) << question;
    }
    EXPECT_EQ(Text("LblQ02"), "Label Quest");
    EXPECT_EQ(Get<QGroupBox>("GroupBox9")->title(), "GroupBox1");
    EXPECT_FALSE(Shown("GroupBox11"));
    for (int question = 1; question <= 10; ++question) {
        EXPECT_EQ(window.Tables().QuestionKinds[static_cast<std::size_t>(question)],
                  questionnaire::QuestionKind::None);
    }

    // The buttons work as usual; back in the list view no box is shown.
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目"));
    ASSERT_TRUE(Click(kSwitchViewButton));
    for (int question = 1; question <= 10; ++question) {
        EXPECT_FALSE(Shown(QStringLiteral("GroupBox%1").arg(question))) << question;
    }
}

TEST_F(TallyWindow, AmpersandsInBoxCaptionsAreShownAndNoShortcut) {
    // Eight plain questions come first so that the two with an ampersand land in boxes 9 and 10.
    // Those are the ones whose question is a group box title, where Qt would take a single & as
    // the mark of a shortcut key.
    std::string definition = ChoiceQuestions(8);
    definition += Sjis("[T]A&B") + "\r\n" + Sjis("[R]C&D") + "\r\n";
    Open(&definition);

    for (const char* box : {"GroupBox9", "GroupBox10"}) {
        const QString title = Get<QGroupBox>(box)->title();
        EXPECT_TRUE(QKeySequence::mnemonic(title).isEmpty()) << box << " " << title.toStdString();
    }
    // In a title && stands for one visible ampersand, so A&B has to be stored as A&&B. Undoing the
    // doubling gives the text a user reads.
    EXPECT_EQ(Get<QGroupBox>("GroupBox9")->title().replace("&&", "&"), "A&B");
}

TEST_F(TallyWindow, BoxesAreExactlyWhiteAndTheFixedPitchFontsInstalled) {
    Open(&kFourQuestions);
    // The sampled points lie low in each box, away from captions, counts and bars, so the pixel is
    // plain background. Exact white matters, as a style may tint a group box slightly.
    EXPECT_EQ(test_support::PixelAt(*Get("GroupBox1"), QPoint(300, 130)), QColor(Qt::white));
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(test_support::PixelAt(*Get("GroupBox11"), QPoint(600, 560)), QColor(Qt::white));

    // One face this system has, alone: Qt then looks for fallback faces only for a character
    // that face lacks. A system with none of the faces gets the whole list, for Qt's own
    // substitution.
    const QStringList installed = QFontDatabase::families();
    for (const char* label : {"Lbl11", "Lbl110", "Label1"}) {
        const QStringList families = Get(label)->font().families();
        // Counts how many of the label's families this system has, ignoring case. The two
        // permitted outcomes follow: none installed, with the list left whole, or exactly one
        // installed and nothing else in the list. One installed face among absent ones would fail.
        const auto found = std::count_if(families.begin(), families.end(), [&](const QString& f) {
            return installed.contains(f, Qt::CaseInsensitive);
        });
        EXPECT_TRUE(found == 0 || (found == 1 && families.size() == 1))
            << label << ": " << families.join(", ").toStdString();
#ifndef _WIN32
        // The Japanese Gothic faces are a dependency of the programs here.
        EXPECT_EQ(found, 1) << label;
#endif
    }
}

TEST_F(TallyWindow, TaskBarEntryIsNamedAfterTheApplication) {
    const tally::TForm1& window = Open(&kFourQuestions);
    // The application is named after the window has opened, and the window title must not change
    // with it. Qt can add an application's display name to the title the system shows, so the
    // title on screen is checked as well as the property.
    NameTallyApplication();
    EXPECT_EQ(window.windowIconText(), "Sumvik");
    EXPECT_EQ(window.windowTitle(), U("校内アンケート　Sumvik"));
    EXPECT_EQ(test_support::TitleOnScreen(window), U("校内アンケート　Sumvik"));
}

TEST_F(TallyWindow, NothingOfTheRowsShowsBesideTheFreeTextList) {
    Open(&kFourQuestions);
    // A bar that reaches past the list's right edge (x 961 in GroupBox11).
    test_support::WriteBytes("PC-01.ans", SjisLines({"PC-01", "", "[Q1R]", "0", "0", "0", "[Q2C]",
                                                     "50", "0", "0", "0", "0"}));
    ASSERT_TRUE(Click(kTallyButton));
    ASSERT_TRUE(Click(kSwitchViewButton));
    ASSERT_TRUE(Click(kNextButton));
    const QPoint besideTheList(970, 152 + 17);
    // An assertion, because the test means nothing unless the bar really is blue at this point
    // while question 2 is shown. One step later the same point must be white.
    ASSERT_EQ(test_support::PixelAt(*Get("GroupBox11"), besideTheList), QColor(0, 0, 255));

    ASSERT_TRUE(Click(kNextButton));
    ASSERT_TRUE(Shown("ListBox11"));
    EXPECT_EQ(test_support::PixelAt(*Get("GroupBox11"), besideTheList), QColor(Qt::white));

    ASSERT_TRUE(Click(kNextButton));  // back to a choice question: its rows are seen again
    EXPECT_TRUE(Shown("Lbl111"));
    // The file has no answer to question 4, so this count is empty, yet its label is expected to
    // be shown. The single view brings back whole rows and leaves an unused count blank.
    EXPECT_TRUE(Shown("Lbln112"));
}

TEST_F(TallyWindow, LongAnswersWrapWithinTheSingleQuestionListAndALineSeparatesThem) {
    Open(&kFourQuestions);
    std::string longAnswer;
    // Twelve repetitions of 15 characters make 180, far more than one line of the list can hold.
    // Both respondents give the same text, so the two items are laid out alike.
    for (int i = 0; i < 12; ++i) {
        longAnswer += "とても長い自由記述の答えです。";
    }
    for (const char* computer : {"PC-01", "PC-02"}) {
        test_support::WriteBytes(std::string(computer) + ".ans",
                                 SjisLines({computer, "", "[Q1R]", "1", "0", "0", "[Q2C]", "0", "0",
                                            "0", "0", "0", "[Q3T]", longAnswer, "[END]"}));
    }
    ASSERT_TRUE(Click(kTallyButton));
    ASSERT_TRUE(Click(kSwitchViewButton));
    ASSERT_TRUE(Click(kNextButton));
    ASSERT_TRUE(Click(kNextButton));

    auto* list = Get<QListWidget>("ListBox11");
    // Wrapping depends on the final width of the list. Pending layout events have to run before
    // item rectangles are measured, or the heights could still be those of an earlier width.
    QApplication::processEvents();
    const QRect first = list->visualItemRect(list->item(0));
    const QRect second = list->visualItemRect(list->item(1));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(first.right(), list->viewport()->width());
    // A line of text is 35 pixels high here, so 105 pixels are the least that three wrapped lines
    // need.
    EXPECT_GE(first.height(), 3 * 35) << "the answer runs over several lines of the list";
    // QRect::bottom() is the last row inside the rectangle, so the next item begins one below it.
    // There is no spacing between items; the gap and the separating line are part of the first
    // item's height.
    EXPECT_EQ(second.top(), first.bottom() + 1);

    // Between the two answers a line runs across the list, in a colour of its own, below the
    // first answer's last line of text.
    const QImage shown = list->viewport()->grab().toImage();
    const QColor background = list->palette().color(QPalette::Base);
    // The integer division drops what does not fill a whole line: an item 190 high would hold 190
    // / 35 = 5 lines, whose text ends 175 below its top. What remains is the place for the gap and
    // the line.
    const int lastTextLineEnd = first.top() + first.height() / 35 * 35;
    std::vector<int> lines;
    // The scan goes one text line into the second item, so a line drawn at the top of that item
    // would be found as well and counted.
    for (int y = first.top(); y < second.top() + 35; ++y) {
        const QColor colour = shown.pixelColor(4, y);
        // A pixel row counts as a line only if it has one colour, different from the background,
        // from x 4 to 4 pixels before the right edge. Rows of text do not pass, because background
        // shows between and inside the characters.
        bool across = colour != background;
        for (int x = 4; across && x < list->viewport()->width() - 4; ++x) {
            across = shown.pixelColor(x, y) == colour;
        }
        if (across) {
            lines.push_back(y);
        }
    }
    ASSERT_EQ(lines.size(), 1u) << "one separating line";
    EXPECT_GT(lines[0], lastTextLineEnd) << "a gap between the text and the line";
    EXPECT_LT(lines[0], second.top()) << "the line belongs to the first answer's place";
}

TEST_F(TallyWindow, TheTopBandStaysWhileTheQuestionsScroll) {
    const std::string definition = ChoiceQuestions(10);
    tally::TForm1& window = Open(&definition);
    auto* scrollArea = window.findChild<QScrollArea*>();
    // Scrolls the questions down with the wheel; the next expectation confirms that they moved.
    // Without it the band would keep its place trivially.
    ASSERT_TRUE(TurnWheelOverQuestions(10));
    EXPECT_GT(scrollArea->verticalScrollBar()->value(), 0);
    EXPECT_EQ(PlaceInWindow(kTallyButton), QRect(695, 51, 185, 41));
    EXPECT_EQ(PlaceInWindow("LblSum").topLeft(), QPoint(16, 56));

    // A small window: the buttons on the right are reached by scrolling sideways, and the band
    // moves with the questions.
    window.resize(600, 400);
    QApplication::processEvents();
    ASSERT_TRUE(scrollArea->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(TurnWheelOverQuestions(10, Qt::Horizontal));
    const QRect deleteButton = PlaceInWindow(kDeleteButton);
    const QRect box10 = PlaceInWindow("GroupBox10");
    EXPECT_TRUE(window.rect().contains(deleteButton));
    // The button is laid out at x 903 and box 10 at 504, so they are 399 apart. The same distance
    // after scrolling sideways shows that band and questions moved together, whatever the amount.
    EXPECT_EQ(deleteButton.left() - box10.left(), 903 - 504);
    // The vertical place is unchanged at 51: sideways scrolling moves the band, downward scrolling
    // does not.
    EXPECT_EQ(deleteButton.top(), 51);
}

// Uses two sizes for two paths. An answer of 60,000 characters is accepted, cut for display and
// kept whole in the result file; a line of ten million is refused as a number, and the message
// that quotes it has to be cut too.
TEST_F(TallyWindow, HugeTextsAreShownCutAndTheFileKeepsThem) {
    Open(&kFourQuestions);
    const std::string huge(10 * 1000 * 1000, '7');
    // Long, yet within the longest line a reader takes: the result file keeps it whole.
    const std::string longAnswer(60 * 1000, 'a');
    test_support::WriteBytes("PC-01.ans", SjisLines({"PC-01", "", "[Q1R]", "1", "0", "0", "[Q2C]",
                                                     "0", "0", "0", "0", "0", "[Q3T]"}) +
                                              longAnswer + "\r\n");
    ASSERT_TRUE(Click(kTallyButton));
    ASSERT_EQ(Items("ListBox3").size(), 1u);
    // The item holds the first 2000 characters followed by an ellipsis, U+2026, so 2001 in all.
    // The cut is made in the item text itself, not merely when it is painted.
    EXPECT_EQ(Items("ListBox3")[0], QString(2000, 'a') + QChar(0x2026));
    EXPECT_NE(test_support::ReadBytes(ResultFilePath()).find(longAnswer), std::string::npos);

    // Written as raw bytes, which works because the contents are plain ASCII and so the same in
    // Shift-JIS. The leading x makes the line fail as a number whatever its length.
    test_support::WriteBytes("PC-02.ans", "PC-02\r\n\r\n[Q1R]\r\nx" + huge + "\r\n");
    ASSERT_TRUE(Click(kTallyButton));
    ASSERT_EQ(messages.Shown.size(), 1u);
    const QStringList lines = messages.Shown[0].Text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "PC-02.ans");
    const QString& text = lines[0];
    // The first line has to stay short although the quoted value has 10,000,001 characters. Start
    // and end are checked separately: the opening quote and first digits, then the ellipsis before
    // the closing quote and the usual wording.
    EXPECT_LE(text.size(), 2100);
    EXPECT_TRUE(text.startsWith("'x777")) << text.left(20).toStdString();
    EXPECT_TRUE(text.endsWith(QChar(0x2026) + U("' は整数ではありません.")))
        << text.right(20).toStdString();
}

// Ten questions of every kind: free text at 3 and 9.
const std::string kTenQuestions = SjisLines({
    "十問のアンケート",
    "説明",
    "",
    "[R]質問一",
    "はい",
    "いいえ",
    "どちらでもない",
    "[C]質問二",
    "国語",
    "算数",
    "[T]質問三",
    "[R]質問四",
    "A",
    "B",
    "[C]質問五",
    "一",
    "[R]質問六",
    "はい",
    "いいえ",
    "[R]質問七",
    "はい",
    "いいえ",
    "[C]質問八",
    "x",
    "y",
    "z",
    "[T]質問九",
    "[R]質問十",
    "はい",
    "いいえ",
});
// Each choice question has at least one choice with a 1. The screen reader test depends on that,
// as it requires a shown count or bar for each of them.
const std::string kTenAnswers = SjisLines({
    "PC-01", "",  "[Q1R]", "1",     "0",     "0",     "[Q2C]",  "1", "1",     "[Q3T]", "意見",
    "[Q4R]", "0", "1",     "[Q5C]", "1",     "[Q6R]", "1",      "0", "[Q7R]", "0",     "1",
    "[Q8C]", "1", "0",     "1",     "[Q9T]", "九",    "[Q10R]", "0", "1",     "[END]",
});

// Every node of the accessibility tree under `node` that a screen reader is told is visible.
void CollectVisible(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& visible) {
    // An invisible node ends the descent, so its children are left out even if their own state
    // does not say invisible. A visible node is recorded before its children. The pointers are
    // borrowed from Qt's accessibility layer and must not be deleted.
    if (node->state().invisible) {
        return;
    }
    visible.push_back(node);
    for (int child = 0; child < node->childCount(); ++child) {
        CollectVisible(node->child(child), visible);
    }
}

TEST_F(TallyWindow, AScreenReaderHearsEachCountBarAndListWithItsQuestionAndChoice) {
    tally::TForm1& window = Open(&kTenQuestions);
    test_support::WriteBytes("PC-01.ans", kTenAnswers);
    ASSERT_TRUE(Click(kTallyButton));

    const auto digit = [](int question) { return QString::number(question % 10); };
    // Holds only the questions with choices. A number that is absent, 3 or 9, is taken by the loop
    // below as free text and checked through its list instead.
    const std::map<int, QStringList> choices = {
        {1, {"はい", "いいえ", "どちらでもない"}},
        {2, {"国語", "算数"}},
        {4, {"A", "B"}},
        {5, {"一"}},
        {6, {"はい", "いいえ"}},
        {7, {"はい", "いいえ"}},
        {8, {"x", "y", "z"}},
        {10, {"はい", "いいえ"}},
    };
    const QString questionNames[] = {"質問一", "質問二", "質問三", "質問四", "質問五",
                                     "質問六", "質問七", "質問八", "質問九", "質問十"};
    for (int question = 1; question <= 10; ++question) {
        SCOPED_TRACE(question);
        const QString text = questionNames[question - 1];
        const auto found = choices.find(question);
        if (found == choices.end()) {
            QAccessibleInterface* list = Accessible(Get(QStringLiteral("ListBox%1").arg(question)));
            EXPECT_EQ(list->text(QAccessible::Name), text);
            EXPECT_FALSE(list->state().invisible);
            continue;
        }
        int shownRows = 0;
        for (int row = 1; row <= found->second.size(); ++row) {
            const QString suffix = digit(question) + QString::number(row);
            for (const QString& name : {"Lbln" + suffix, "Lblg" + suffix}) {
                // Rows nobody chose have neither count nor bar, so there is nothing to read out
                // for them. The counter makes sure this does not skip a whole question unnoticed.
                if (!Shown(name)) {
                    continue;
                }
                ++shownRows;
                QAccessibleInterface* shown = Accessible(Get(name));
                // Name and description are joined because a screen reader speaks both, and it does
                // not matter which of them carries the question and choice. For the first row of
                // question 1 the text must contain 質問一: はい and the count 1人, for the bar as for
                // the count.
                const QString said =
                    shown->text(QAccessible::Name) + " " + shown->text(QAccessible::Description);
                EXPECT_TRUE(said.contains(text + ": " + found->second[row - 1]))
                    << name.toStdString() << ": " << said.toStdString();
                EXPECT_TRUE(said.contains(Text("Lbln" + suffix))) << name.toStdString();
            }
        }
        EXPECT_GT(shownRows, 0);
    }

    // What nobody sees is hidden from a screen reader too: no placeholder caption of the
    // window's design, such as the rows under a free-text list, is read out.
    std::vector<QAccessibleInterface*> visible;
    // The tree is walked from the window in the list view, after the tally, so a leftover design
    // caption in a hidden box or row would turn up here if it were exposed.
    CollectVisible(Accessible(&window), visible);
    for (QAccessibleInterface* node : visible) {
        const QString name = node->text(QAccessible::Name);
        for (const char* placeholder : {"Lbl11", "Lbl1", "Lbl110", "Label Quest", "GroupBox1"}) {
            EXPECT_NE(name, placeholder) << node->object()->objectName().toStdString();
        }
    }
    EXPECT_TRUE(Accessible(Get("Lbl31"))->state().invisible) << "a row under the list";

    // The single-question view says the same of its counts, bars and list.
    ASSERT_TRUE(Click(kSwitchViewButton));
    QAccessibleInterface* count = Accessible(Get("Lbln111"));
    EXPECT_EQ(count->text(QAccessible::Name), U("1人"));
    EXPECT_EQ(count->text(QAccessible::Description), U("質問一: はい"));
    QAccessibleInterface* bar = Accessible(Get("Lblg111"));
    EXPECT_EQ(bar->text(QAccessible::Name) + " " + bar->text(QAccessible::Description),
              U("1人 質問一: はい"));
    ASSERT_TRUE(Click(kNextButton));
    ASSERT_TRUE(Click(kNextButton));
    EXPECT_EQ(Accessible(Get("ListBox11"))->text(QAccessible::Name), U("質問三"));
}

// The tests click as a person does: a button that is hidden, disabled or covered is not
// pressed, and the click says why.
TEST_F(TallyWindow, AClickPressesNoButtonAPersonCannotPress) {
    const tally::TForm1& window = Open(&kFourQuestions);
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    Get(kTallyButton)->setEnabled(false);
    // A child of the same parent as the button, created later and therefore above it, with the
    // same geometry. As a local it is destroyed before the window and takes itself off its parent,
    // so it is not deleted twice.
    QWidget cover(Get(kDeleteButton)->parentWidget());
    cover.setAutoFillBackground(true);
    cover.setGeometry(Get(kDeleteButton)->geometry());
    cover.show();

    const struct {
        QString button;
        const char* why;
    } unpressable[] = {
        {kNextButton, "is hidden"},  // 次へ is a button of the single-question view
        {kTallyButton, "is disabled"},
        {kDeleteButton, "is covered"},
    };
    for (const auto& button : unpressable) {
        const ::testing::AssertionResult clicked = Click(button.button);
        EXPECT_FALSE(clicked) << button.button.toStdString();
        // A refused click has to give the right reason. Checking only that it failed would let a
        // button that is hidden by mistake pass for a covered one.
        EXPECT_THAT(clicked.message(), ::testing::HasSubstr(button.why));
    }
    // The refusals alone do not prove that nothing was pressed, so the effect of each button is
    // ruled out too: no step, no tally, no question about deleting.
    EXPECT_EQ(window.Tables().CurrentQuestion, 1) << "次へ stepped";
    EXPECT_EQ(Text("LblSum"), U("　　　　　　")) << "the tally ran";
    EXPECT_TRUE(messages.Shown.empty()) << "the deletion asked";

    // Once a person can press them, they are pressed.
    Get(kTallyButton)->setEnabled(true);
    cover.hide();
    ASSERT_TRUE(Click(kTallyButton));
    EXPECT_EQ(Text("LblSum"), U("1人のデータを集計しました"));
    ASSERT_TRUE(Click(kDeleteButton));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Title, U("確認"));
}

TEST_F(TallyWindow, EnterOnAFocusedButtonClicksIt) {
    Open(&kFourQuestions);
    auto* switchView = Get<QPushButton>(kSwitchViewButton);
    ASSERT_TRUE(TabTo(kSwitchViewButton));
    // Qt's push buttons answer Enter by themselves only when they are auto-default, which outside
    // a dialog they are not unless told so. Return and the Enter of the number pad are different
    // keys, the second with a keypad modifier, so both are tried.
    ASSERT_TRUE(PressKey(Qt::Key_Return));
    EXPECT_EQ(switchView->text(), U("一覧表示"));
    ASSERT_TRUE(PressKey(Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(switchView->text(), U("１問ごと拡大表示"));

    ASSERT_TRUE(TabTo(kTallyButton));
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    ASSERT_TRUE(PressKey(Qt::Key_Return));
    EXPECT_EQ(Text("LblSum"), U("1人のデータを集計しました"));
}

TEST_F(TallyWindow, BoxesAreTitledExactlyAsTheSystemShowsThem) {
    // The definition is written by hand, as the fixture's own Open, which would do it, is not used
    // here. This test needs the real message boxes in place of the recorded ones.
    test_support::WriteBytes("data.txt", kFourQuestions);
    NameTallyApplication();
    const tally::TForm1& window = OpenOverRealBoxes();
    EXPECT_EQ(test_support::TitleOnScreen(window), U("校内アンケート　Sumvik"));
    EXPECT_EQ(window.windowIconText(), "Sumvik") << "the task bar's name";

    // Each box is closed as it comes up (a question answered with No).
    test_support::WriteBytes("PC-01.ans", SjisLines({"PC-01", "", "[Q1R]", "abc"}));
    const QStringList titles = test_support::TitlesOfBoxesDuring(
        [&] {
            // The deletion is asked for first and turned down, which leaves the bad answer file in
            // place for the tally to fail on. Swapping the clicks would swap the expected titles.
            EXPECT_TRUE(Click(kDeleteButton));
            EXPECT_TRUE(Click(kTallyButton));
        },
        [](QMessageBox& box) { box.done(QMessageBox::Cancel); });
    EXPECT_EQ(titles, QStringList({U("確認"), U("Sumvik")}));
    EXPECT_TRUE(std::filesystem::exists("PC-01.ans")) << "No deletes nothing";
}

TEST_F(TallyWindow, EnterInTheRealDeletionConfirmationAnswersYesAndEscapeNo) {
    test_support::WriteBytes("data.txt", kFourQuestions);
    OpenOverRealBoxes();
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    // The key goes to the box once it is the active window, as the teacher's keyboard gives it;
    // a box the key leaves open is closed with No so that the test goes on.
    const auto deleteAnsweringWith = [&](Qt::Key key) {
        QStringList asked;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || QGuiApplication::focusWindow() != box->windowHandle()) {
                return;
            }
            asked << box->text();
            EXPECT_TRUE(test_support::PressKey(*box, key));
            if (box->isVisible()) {
                ADD_FAILURE() << "the key left the box open";
                box->done(QMessageBox::Cancel);
            }
        });
        answer.start(10);
        EXPECT_TRUE(Click(kDeleteButton));
        return asked;
    };
    const QStringList confirmation(
        {U("個人データファイルを消去しますか？\n（集計結果.csvは残します)")});

    EXPECT_EQ(deleteAnsweringWith(Qt::Key_Escape), confirmation);
    EXPECT_TRUE(std::filesystem::exists("PC-01.ans")) << "Escape answers No";

    EXPECT_EQ(deleteAnsweringWith(Qt::Key_Return), confirmation);
    EXPECT_FALSE(std::filesystem::exists("PC-01.ans")) << "Enter answers Yes";
}

TEST_F(TallyWindow, AWindowShrunkToItsScreenMakesRoomForItsVerticalScrollBar) {
    // Both views fit the window as laid out; shrunk to a 1366 x 768 screen at 125 % they scroll,
    // and the window widens by the scroll bar instead of scrolling sideways as well.
    const tally::TForm1& window = Open(&kFourQuestions, test_support::FindScreen({1366, 768, 125}));
    const auto* scrollArea = window.findChild<QScrollArea*>();
    ASSERT_LT(window.height(), 695) << "shrunk to the screen";
    for (const char* view : {"list view", "single-question view"}) {
        EXPECT_TRUE(VerticalScrollBarShown()) << view;
        EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible()) << view;
        // The click at the end of the pass leads to the next view: the first pass looks at the
        // list, the second at the single question, and the last click returns to the list.
        ASSERT_TRUE(Click(kSwitchViewButton));
    }
}

// The single-question view as laid out: its box, question, rows, bars (a cell of 18 pixels
// per respondent) and answer list, at `scale` times their places and fonts.
struct ViewPlaces {
    QRect Box;
    int QuestionFont;
    QPoint FirstChoice;
    QPoint FirstCount;
    QRect FirstBar;  // of a count of three
    QPoint AnswersCorner;
};

ViewPlaces ScaledView(double scale, QSize box) {
    const auto scaled = [scale](int length) {
        return static_cast<int>(std::lround(length * scale));
    };
    return {QRect(QPoint(8, 104), box),
            scaled(29),
            {scaled(16), scaled(112)},
            {scaled(48), scaled(152)},
            QRect(scaled(176), scaled(152), 3 * scaled(18), scaled(35)),
            {scaled(8), scaled(112)}};
}

// In a window larger than laid out the single-question view fills it, its content scaled by
// the same factor in both directions, a bar still one cell per respondent; at the laid-out
// size it is exactly as laid out, also after being larger; the list view keeps its layout.
TEST_F(TallyWindow, TheSingleQuestionViewGrowsWithALargerWindow) {
    tally::TForm1& window = Open(&kTenQuestions);
    for (const char* computer : {"PC-01", "PC-02", "PC-03"}) {
        test_support::WriteBytes(std::string(computer) + ".ans", kTenAnswers);
    }
    ASSERT_TRUE(Click(kTallyButton));
    const QRect listBox1 = PlaceInWindow("GroupBox1");
    const QRect listBar = PlaceInWindow("Lblg11");
    ASSERT_TRUE(Click(kSwitchViewButton));
    auto* view = Get<QGroupBox>("GroupBox11");
    const auto* scrollArea = Get<QScrollArea>("QuestionArea");
    const QImage laidOut = view->grab().toImage();

    struct Case {
        const char* What;
        QSize Client;  // empty: maximized
        double Scale;
    };
    const Case cases[] = {
        {"as laid out", {994, 695}, 1.0},       {"half as large again", {1491, 96 + 899}, 1.5},
        {"wider only", {1400, 695}, 1.0},       {"maximized", {}, 0.0},
        {"as laid out again", {994, 695}, 1.0},
    };
    for (const Case& tested : cases) {
        SCOPED_TRACE(tested.What);
        if (tested.Client.isEmpty()) {
            window.showMaximized();
        } else {
            window.showNormal();
            window.resize(tested.Client);
        }
        QApplication::processEvents();
        const QSize area = scrollArea->viewport()->size();
        const double scale = tested.Client.isEmpty()
                                 ? std::min(area.width() / 994.0, area.height() / 599.0)
                                 : tested.Scale;
        if (tested.Client.isEmpty()) {
            EXPECT_GT(scale, 1.5) << "maximized on 1920 x 1080";
        }
        // A window at least as large as laid out: the box fills it, as far from its edges.
        const bool larger = area.width() >= 994 && area.height() >= 599;
        const QSize box = larger ? area - QSize(17, 14) : QSize(977, 585);
        const ViewPlaces expected = ScaledView(scale, box);
        EXPECT_EQ(PlaceInWindow("GroupBox11"), expected.Box);
        EXPECT_EQ(Get("Lbl110")->font().pixelSize(), expected.QuestionFont);
        EXPECT_EQ(Get("Lbl111")->pos(), expected.FirstChoice);
        EXPECT_EQ(Get("Lbln111")->pos(), expected.FirstCount);
        EXPECT_EQ(Text("Lbln111"), U("3人"));
        EXPECT_EQ(Get("Lblg111")->geometry(), expected.FirstBar);
        EXPECT_EQ(Get("ListBox11")->pos(), expected.AnswersCorner);
        for (QWidget* control : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(view->rect().contains(control->geometry()))
                << control->objectName().toStdString();
        }
        EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scrollArea->verticalScrollBar()->isVisible());
        if (tested.Client == QSize(994, 695)) {
            EXPECT_EQ(view->grab().toImage(), laidOut) << "not every pixel as laid out";
        }
    }
    ASSERT_TRUE(Click(kSwitchViewButton));
    EXPECT_EQ(PlaceInWindow("GroupBox1"), listBox1);
    EXPECT_EQ(PlaceInWindow("Lblg11"), listBar);
    EXPECT_EQ(PlaceInWindow("GroupBox1"), QRect(8, 96, 481, 137));
}

// The example class tallied and the view switched where the scripts click the real Sumvik
// (control_points): each point lies on its control, and a click there is the teacher's.
TEST_F(TallyWindow, TheScriptsClickPointsTallyTheExampleClassAndSwitchTheView) {
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(EXAMPLES_DIR) / "classroom")) {
        std::filesystem::copy_file(file.path(), file.path().filename());
    }
    tally::TForm1& window = Open(nullptr);
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));
    ASSERT_TRUE(test_support::ClickPoint(window, kTallyButton));
    EXPECT_NE(test_support::ReadBytes(ResultFilePath()).find(Sjis("PC-05,5番 小川,0,0,1,")),
              std::string::npos);
    ASSERT_TRUE(test_support::ClickPoint(window, kSwitchViewButton));
    EXPECT_TRUE(Shown("GroupBox11"));
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));
}

// Each screen of a school laptop or classroom computer, at each display scaling.
class TallyWindowOnScreen : public TallyWindow,
                            public ::testing::WithParamInterface<test_support::TestScreen> {};

TEST_P(TallyWindowOnScreen, LiesInsideTheScreenAndEveryButtonCanBeScrolledToAndClicked) {
    const tally::TForm1& window = Open(&kTenQuestions, test_support::FindScreen(GetParam()));
    const QScreen* screen = window.screen();
    ASSERT_EQ(screen->name(), test_support::ScreenName(GetParam()));
    test_support::WriteBytes("PC-01.ans", kTenAnswers);

    // Checks the frame, title bar and borders included, and not just the client area. It is tested
    // in logical pixels and again in those of the system, because rounding on a scaled screen can
    // push an edge out in one and not in the other.
    const auto expectInside = [&](const char* when) {
        const QRect available = screen->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << when << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height() << " outside " << available.width() << "x" << available.height();
        EXPECT_TRUE(test_support::InsideInSystemPixels(frame, *screen, GetParam())) << when;
    };
    // Where it fits, the window opens as laid out; otherwise it is shrunk into the screen.
    const QRect available = screen->availableGeometry();
    const QMargins margins = window.windowHandle()->frameMargins();
    const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The place the window takes when nothing limits it: 6 right and 4 down from the screen's
    // corner, its client area enlarged by the frame. The width includes a scroll bar, as ten
    // questions do not fit into 695 pixels of height.
    const QRect laidOut(screen->geometry().topLeft() + QPoint(6, 4),
                        QSize(988 + scrollBar, 695).grownBy(margins));
    expectInside("opened");
    // Shrunk to the area: on a scaled screen two pixels of it stay free for Qt's rounding.
    const QSize room = laidOut.size().boundedTo(available.size());
    const QSize size = window.frameGeometry().size();
    EXPECT_LE(size.width(), room.width());
    EXPECT_GE(size.width(), room.width() - 2);
    EXPECT_LE(size.height(), room.height());
    EXPECT_GE(size.height(), room.height() - 2);
    if (available.contains(laidOut)) {
        EXPECT_EQ(window.frameGeometry(), laidOut) << "a window that fits opens as laid out";
    }

    // Every question box and button can be reached and used.
    for (int question = 1; question <= 10; ++question) {
        // The point 240, 100 is near the middle of a box and low in it, yet still inside boxes 9
        // and 10, which are only 113 high. Reaching it means that the lower part of a box can be
        // brought into view, not just its top.
        EXPECT_TRUE(ClickInView(QStringLiteral("GroupBox%1").arg(question), QPoint(240, 100)))
            << question;
    }
    EXPECT_TRUE(ClickInView(kTallyButton));
    EXPECT_EQ(Text("LblSum"), U("1人のデータを集計しました"));
    // Refuses the deletion, so the click shows that the button works while the answer file stays.
    messages.NextConfirmation = false;
    EXPECT_TRUE(ClickInView(kDeleteButton));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Title, U("確認"));

    EXPECT_TRUE(ClickInView(kSwitchViewButton));
    ASSERT_TRUE(Shown("GroupBox11"));
    expectInside("in the single-question view");
    EXPECT_TRUE(ClickInView(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第2問目"));
    EXPECT_TRUE(ClickInView(kPreviousButton));
    EXPECT_EQ(SingleViewCaption(), U("第1問目"));
    // The bottom of the enlarged question, the fifth row, is reached as well.
    EXPECT_TRUE(ClickInView("Lbl111"));
    EXPECT_TRUE(ClickInView("GroupBox11", QPoint(900, 570)));
    EXPECT_TRUE(ClickInView(kSwitchViewButton));
    EXPECT_TRUE(Shown("GroupBox10"));
    expectInside("back in the list view");
}

// The points the scripts click the real Sumvik at (control_points) lie on their controls at
// every scaling, in both views; up to 150 % the buttons a teacher presses are among them.
TEST_P(TallyWindowOnScreen, TheScriptsClickPointsLieOnTheirControls) {
    tally::TForm1& window = Open(&kFourQuestions, test_support::FindScreen(GetParam()));
    test_support::WriteBytes("PC-01.ans", kFirstAnswer);
    ASSERT_TRUE(ClickInView(kTallyButton));
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));
    ASSERT_TRUE(ClickInView(kSwitchViewButton));
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));
    if (GetParam().Percent <= 150) {
        for (const QString& button : {kTallyButton, kDeleteButton, kSwitchViewButton}) {
            EXPECT_TRUE(window.rect().contains(test_support::PointNamed(window, button)))
                << button.toStdString();
        }
    }
}

// The buttons and the free-text lists show their focus as a solid ring that stands out at
// least 3:1, at every scaling, in both views, and nothing else in the window changes.
TEST_P(TallyWindowOnScreen, EveryControlShowsItsFocusAsARingTheTeacherSees) {
    tally::TForm1& window = Open(&kTenQuestions, test_support::FindScreen(GetParam()));
    test_support::WriteBytes("PC-01.ans", kTenAnswers);
    ASSERT_TRUE(ClickInView(kTallyButton));
    const int ring = window_common::kFocusWidth;
    // A button draws its ring a little inside its edge, so the indicator reaches as deep as the
    // inset plus the ring. A list has it directly at the edge, where the ring's width alone is
    // enough.
    const int buttonRing = window_common::PushButton::kFocusInset + ring;
    const auto expectRing = [&](const QString& name, int depth) {
        QWidget* control = Get(name);
        // The control has to lie in the visible part, since the indicator is judged by what the
        // window shows. A failed assertion in here leaves only this lambda; the test goes on with
        // the next control.
        ASSERT_TRUE(test_support::ScrollIntoView(window, control, control->rect()));
        EXPECT_TRUE(test_support::ShowsFocusIndicator(window, *control, control->rect(), depth))
            << name.toStdString();
    };
    expectRing(kTallyButton, buttonRing);
    expectRing("ListBox3", ring);

    // The single-question view, at the free-text question.
    ASSERT_TRUE(ClickInView(kSwitchViewButton));
    ASSERT_TRUE(ClickInView(kNextButton));
    ASSERT_TRUE(ClickInView(kNextButton));
    ASSERT_TRUE(Shown("ListBox11"));
    expectRing(kNextButton, buttonRing);
    // The enlarged list is higher than a small screen's view: measured where it is seen whole.
    const QSize view = window.findChild<QScrollArea*>()->viewport()->size();
    if (Get("ListBox11")->height() <= view.height()) {
        expectRing("ListBox11", ring);
    }
}

// Up to 150 %, the buttons a teacher must reach are on the screen whole, their captions uncut,
// without a sideways scroll, in both views: on a screen too narrow for the window (1366 x 768
// at 150 %) the questions scroll sideways under the band, which keeps to the window's width.
TEST_P(TallyWindowOnScreen, TheButtonsAreOnScreenWholeWithoutScrollingSideways) {
    if (GetParam().Percent > 150) {
        GTEST_SKIP() << "the band keeps to windows of the screens up to 150 %";
    }
    tally::TForm1& window = Open(&kTenQuestions, test_support::FindScreen(GetParam()));
    test_support::WriteBytes("PC-01.ans", kTenAnswers);
    ASSERT_TRUE(ClickInView(kTallyButton));
    const auto* scrollArea = Get<QScrollArea>("QuestionArea");
    const auto expectShownWhole = [&](std::initializer_list<QString> buttons) {
        for (const int notches : {0, 30}) {
            SCOPED_TRACE(notches);
            ASSERT_TRUE(TurnWheelOverQuestions(notches, Qt::Horizontal));
            for (const QString& button : buttons) {
                EXPECT_TRUE(test_support::ShownWhole(window, *Get(button)));
            }
            EXPECT_TRUE(test_support::ShownWhole(window, *Get("LblSum")));
            EXPECT_FALSE(Get("LblSum")->geometry().intersects(Get(kPreviousButton)->geometry()));
        }
        ASSERT_TRUE(TurnWheelOverQuestions(-30, Qt::Horizontal));
    };
    expectShownWhole({kTallyButton, kDeleteButton, kSwitchViewButton});
    if (!scrollArea->horizontalScrollBar()->isVisible()) {
        EXPECT_EQ(PlaceInWindow(kDeleteButton), QRect(903, 51, 83, 41));
    }
    ASSERT_TRUE(Click(kSwitchViewButton));
    expectShownWhole(
        {kTallyButton, kDeleteButton, kSwitchViewButton, kPreviousButton, kNextButton});
    EXPECT_TRUE(Click(kNextButton));
    EXPECT_EQ(SingleViewCaption(), U("第2問目"));
    messages.NextConfirmation = false;
    EXPECT_TRUE(Click(kDeleteButton));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Title, U("確認"));
}

// No scroll bar shows where the window shows its questions whole, in either view, whatever the
// style's bars (the Windows style's vertical bar is wider than Fusion's); where they do not
// fit, the bar of that direction shows.
TEST_P(TallyWindowOnScreen, ShowsOnlyTheScrollBarsItNeeds) {
    for (const char* style : {"", "Windows"}) {
        for (const std::string* definition : {&kFourQuestions, &kTenQuestions}) {
            SCOPED_TRACE(std::string(style) + (definition == &kTenQuestions ? " ten" : " four"));
            const test_support::ScopedApplicationStyle scoped{QString::fromLatin1(style)};
            tally::TForm1& window = Open(definition, test_support::FindScreen(GetParam()));
            const auto* scrollArea = Get<QScrollArea>("QuestionArea");
            for (const bool singleQuestion : {false, true}) {
                SCOPED_TRACE(singleQuestion ? "single question" : "list");
                if (singleQuestion) {
                    ASSERT_TRUE(ClickInView(kSwitchViewButton));
                }
                QApplication::processEvents();
                EXPECT_TRUE(test_support::ShowsOnlyNeededScrollBars(
                    *scrollArea, test_support::QuestionAreaContent(window)));
                // A screen at least as wide as an XGA projector holds the window's width.
                if (window.screen()->availableGeometry().width() >= 1024) {
                    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
                }
            }
            window.close();
        }
    }
}

// Runs both parameterized tests once for each entry of kTestScreens. ScreenTestName turns the
// screen into part of the test's name, so a failure tells on which one it happened.
INSTANTIATE_TEST_SUITE_P(
    SchoolScreens, TallyWindowOnScreen, ::testing::ValuesIn(test_support::kTestScreens),
    test_support::ScreenTestName<::testing::TestParamInfo<test_support::TestScreen>>);

}  // namespace
