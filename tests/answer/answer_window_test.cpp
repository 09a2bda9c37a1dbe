#include "answer/answer_window.h"

#include "answer/answer_program.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "questionnaire/answer_sheet.h"
#include "support/accessibility_events.h"
#include "support/control_point_checks.h"
#include "support/focus_indicator.h"
#include "support/held_open_elsewhere.h"
#include "support/screen_fit.h"
#include "support/test_screens.h"
#include "support/test_support.h"
#include "support/widget_input.h"
#include "support/window_test_fixture.h"
#include "support/window_test_support.h"
#include "window_common/focus_ring.h"
#include "window_common/push_button.h"
#include "window_common/radio_button.h"

namespace {

using questionnaire::QuestionKind;
using test_support::Accessible;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::Sjis;

// Short names let an expected table of kinds be read at a glance: R, C and T are also the letters
// of the markers [R], [C] and [T] in data.txt and of headings such as [Q1R] in the answer file.
constexpr auto None = QuestionKind::None;
constexpr auto R = QuestionKind::SingleChoice;
constexpr auto C = QuestionKind::MultipleChoice;
constexpr auto T = QuestionKind::FreeText;

using test_support::SjisText;

// The send button, by what it does.
const QString kSendButton = QStringLiteral("Button1");

// The answer file this computer writes, whose first line is the computer's name.
std::string AnswerFileBytes() {
    // The file name is worked out from the computer's name, so the tests run on any machine. Raw
    // bytes are read, so encoding and line ends are compared too.
    return ReadBytes(questionnaire::AnswerFileName(questionnaire::ComputerName()));
}

// Expected texts are written with "\n" and in UTF-8; SjisText gives them the form of the file,
// where lines end in "\r\n". The computer's name is put in front unconverted.
std::string ThisComputersFile(std::string_view utf8LinesAfterName) {
    return questionnaire::ComputerName() + "\r\n" + SjisText(utf8LinesAfterName);
}

// Adds to the shared window fixture the questionnaires to open the window on, and readers that
// turn a question's choices into strings. A star for a chosen entry lets one comparison cover the
// texts, their order and their state.
class AnswerWindowTest : public test_support::WindowTest<TForm1> {
  protected:
    // Call it before the window is opened: a definition written later would not be read.
    void WriteDefinition(std::string_view utf8) {
        test_support::WriteBytes("data.txt", SjisText(utf8));
    }

    // The worked example: four questions among lines the reader passes over.
    void WriteWorkedExample() {
        // Copied byte for byte, without the conversion WriteDefinition makes, so the sample must
        // already be in the encoding of a data.txt.
        test_support::WriteBytes("data.txt",
                                 ReadBytes(test_support::TestData("worked_example_data.txt")));
    }

    // Ten questions and an eleventh, by default no name prompt: one of every shape boxes can
    // take.
    void WriteTenQuestions(const std::string& namePrompt = "") {
        // The third line is the name prompt and is written even when empty, since the questions
        // start after it. Question one has seven choices, more than a box has buttons; question
        // eight has none; question eleven has no box left.
        WriteDefinition("十問のアンケート\n説明\n" + namePrompt +
                        "\n"
                        "[R]質問一\nあ\nい\nう\nえ\nお\nか\nき\n"
                        "[C]質問二\nA&B\n二\n"
                        "[T]質問三\n"
                        "[T]質問四\n"
                        "[R]質問五\nはい\nいいえ\n"
                        "[C]質問六\n一\n"
                        "[T]質問七\n"
                        "[R]質問八\n"
                        "[T]質問九 & 自由記述\n"
                        "[R]質問十\nはい\nいいえ\n"
                        "[C]質問十一\nx\n");
    }

    // The choices of a radio group, each chosen one marked "*".
    QStringList RadioTexts(const QString& group) const {
        QStringList texts;
        // Only direct children are taken, in the order they were added, which is the order of the
        // choices. A group without choices gives an empty list.
        for (const QRadioButton* button :
             Get<QGroupBox>(group)->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            texts << button->text() + (button->isChecked() ? "*" : "");
        }
        return texts;
    }

    // The items of a check list, each ticked one marked "*".
    QStringList ListTexts(const QString& list) const {
        QStringList texts;
        const QListWidget* widget = Get<QListWidget>(list);
        for (int row = 0; row < widget->count(); ++row) {
            // Anything but unticked gets the star, so a half-ticked item would show up as ticked
            // and fail the comparison.
            texts << widget->item(row)->text() +
                         (widget->item(row)->checkState() == Qt::Unchecked ? "" : "*");
        }
        return texts;
    }

    // A click on the button's circle, where a pupil clicks.
    [[nodiscard]] ::testing::AssertionResult Choose(QRadioButton* button) {
        // Eight pixels from the left edge at half height is on the circle. The result may not be
        // ignored: a click that missed would otherwise show up only later, as a wrong answer.
        return test_support::ClickWhereShown(Opened(), button, QPoint(8, button->height() / 2));
    }

    // `index` counts from 0 within the group and must be below its number of buttons, as `at`
    // expects a valid position.
    QRadioButton* RadioButton(const QString& group, int index) const {
        return Get<QGroupBox>(group)
            ->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)
            .at(index);
    }

    void ExpectMessages(const std::vector<std::pair<ShownMessage::Kind, QString>>& expected) {
        // The sizes are asserted first, so the loop cannot read past the end. The list holds every
        // message since the start of the test, so expectations grow with each step instead of
        // naming just the newest message.
        ASSERT_EQ(messages.Shown.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(messages.Shown[i].BoxKind, expected[i].first) << i;
            EXPECT_EQ(messages.Shown[i].Title, QString("回答用紙")) << i;
            EXPECT_EQ(messages.Shown[i].Text, expected[i].second) << i;
        }
    }
};

// Holds a plain character pointer, since a QString cannot be made at compile time; it becomes a
// QString when placed in a list for ExpectMessages.
constexpr auto Sent = std::make_pair(ShownMessage::Kind::Message, "送信しました");

// The question before characters without a code page 932 form are sent as "?".
std::pair<ShownMessage::Kind, QString> CannotBeSent(const QString& characters) {
    // The carriage returns break the lines of the box, so the characters stand alone on the second
    // line.
    return {ShownMessage::Kind::Confirmation,
            "次の文字は送信できないため、「?」として送信されます。\r" + characters +
                "\rこのまま送信しますか？"};
}

TEST_F(AnswerWindowTest, LaysOutTheWorkedExample) {
    WriteWorkedExample();
    const TForm1& window = Open();

    EXPECT_EQ(window.objectName(), "Form1");
    EXPECT_EQ(window.windowTitle(), "校内アンケート　回答用紙");
    EXPECT_EQ(window.size(), QSize(988, 679));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_EQ(Get<QGroupBox>("GroupBox1")->palette().color(QPalette::Window),
              QColor(192, 192, 192));
    EXPECT_EQ(Get<QPushButton>(kSendButton)->text(), "入力終了（送信）");
    EXPECT_EQ(Get<QPushButton>(kSendButton)->font().pixelSize(), 19);
    EXPECT_TRUE(Get<QPushButton>(kSendButton)->font().bold());
    EXPECT_EQ(Get<QLabel>("Label1")->font().pixelSize(), 27);
    EXPECT_EQ(Get<QLabel>("lblTitle01")->font().pixelSize(), 15);

    // Labels size themselves to their captions: only their corner is fixed.
    const std::pair<const char*, QPoint> labelCorners[] = {
        {"Label1", QPoint(16, 8)}, {"Label2", QPoint(16, 48)}, {"Label3", QPoint(24, 72)}};
    for (const auto& [name, corner] : labelCorners) {
        EXPECT_EQ(Get<QLabel>(name)->pos(), corner) << name;
    }
    const std::pair<const char*, QRect> geometries[] = {
        {"Button1", QRect(800, 40, 177, 41)},
        {"GroupBox1", QRect(8, 112, 481, 129)},
        {"GroupBox4", QRect(8, 544, 481, 129)},
        {"GroupBox6", QRect(504, 256, 481, 129)},
        {"GroupBox8", QRect(504, 544, 481, 129)},
        {"GroupBox9", QRect(8, 688, 481, 113)},
        {"GroupBox10", QRect(504, 688, 481, 113)},
        {"lblTitle01", QRect(8, 0, 465, 33)},
        {"Lbl1", QRect(8, 40, 75, 15)},
        {"RadioGroup1", QRect(88, 32, 385, 89)},
        {"CheckListBox2", QRect(88, 40, 385, 81)},
        {"Memo3", QRect(88, 40, 385, 81)},
        {"Lbl9", QRect(8, 32, 75, 15)},
        {"RadioGroup10", QRect(88, 16, 385, 89)},
        {"CheckListBox9", QRect(88, 24, 385, 81)},
        {"Edit10", QRect(88, 32, 385, 23)},
    };
    for (const auto& [name, expected] : geometries) {
        const QWidget* control = Get(name);
        // Boxes are placed in the window; the controls inside a box in their box.
        const QRect place = control->parentWidget()->inherits("QGroupBox")
                                ? control->geometry()
                                : test_support::PlaceInWindow(window, *control);
        EXPECT_EQ(place, expected) << name;
    }
    // The name field keeps its size and moves right of a prompt too long for its place.
    const QLabel* prompt = Get<QLabel>("Label3");
    EXPECT_EQ(prompt->text(), "出席番号と名前");
    EXPECT_GT(prompt->x() + prompt->width(), 64);
    EXPECT_EQ(PlaceInWindow("Ename"), QRect(prompt->x() + prompt->width() + 8, 72, 217, 23));

    EXPECT_EQ(window.QuestionKinds(), QuestionKindTable::Leading({R, C, T, R}));
    EXPECT_EQ(Text("Label1"), "クラスの生活アンケート");
    EXPECT_EQ(Text("Label2"), "あてはまるものを選んでください。");
    EXPECT_EQ(Text("Label3"), "出席番号と名前");
    EXPECT_TRUE(Shown("Ename"));
    EXPECT_EQ(Text("lblTitle02"), "好きな教科はどれですか。（いくつでも）");

    // One input control per shown box, the one of the question's kind.
    const std::pair<int, const char*> shownControls[] = {
        {1, "RadioGroup1"}, {2, "CheckListBox2"}, {3, "Memo3"}, {4, "RadioGroup4"}};
    for (const auto& [question, control] : shownControls) {
        const QString q = QString::number(question);
        EXPECT_TRUE(Shown("GroupBox" + q)) << question;
        int visible = 0;
        for (const QString& name : {"RadioGroup" + q, "CheckListBox" + q, "Memo" + q}) {
            visible += Shown(name) ? 1 : 0;
        }
        EXPECT_EQ(visible, 1) << question;
        EXPECT_TRUE(Shown(control)) << control;
    }
    for (int question = 5; question <= 10; ++question) {
        EXPECT_FALSE(Shown(QString("GroupBox%1").arg(question)));
    }
    EXPECT_EQ(Text("Lbl1"), "一つ選択");
    EXPECT_EQ(Text("Lbl2"), "複数選択可");
    EXPECT_EQ(Text("Lbl3"), "ここに入力");
    EXPECT_EQ(RadioTexts("RadioGroup1"), QStringList({"はい", "ときどき", "いいえ"}));
    EXPECT_EQ(ListTexts("CheckListBox2"), QStringList({"国語", "算数", "理科", "社会", "体育"}));
    EXPECT_EQ(Get<QPlainTextEdit>("Memo3")->toPlainText(), "");
    EXPECT_EQ(Get<QPlainTextEdit>("Memo4")->toPlainText(), "Memo01");

    EXPECT_FALSE(window.findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(window.findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());
}

TEST_F(AnswerWindowTest, TenQuestionsFillAFifthRowReachedByScrolling) {
    WriteTenQuestions();
    const TForm1& window = Open();

    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(window.QuestionKinds(), QuestionKindTable::Leading({R, C, T, T, R, C, T, R, T, R}));
    EXPECT_EQ(Text("Label3"), "");
    EXPECT_FALSE(Shown("Ename"));

    // Seven choice lines give five buttons; a marker right after a marker gives none.
    EXPECT_EQ(RadioTexts("RadioGroup1"), QStringList({"あ", "い", "う", "え", "お"}));
    EXPECT_TRUE(Shown("GroupBox8"));
    EXPECT_EQ(RadioTexts("RadioGroup8"), QStringList());
    EXPECT_EQ(ListTexts("CheckListBox2"), QStringList({"A&B", "二"}));

    // Boxes 9 and 10 carry the question as their caption ("&" shown as written).
    for (const char* box : {"GroupBox9", "GroupBox10"}) {
        EXPECT_TRUE(Shown(box)) << box;
    }
    EXPECT_EQ(Get<QGroupBox>("GroupBox9")->title(), "質問九 && 自由記述");
    EXPECT_EQ(Get<QGroupBox>("GroupBox10")->title(), "質問十");
    EXPECT_TRUE(Shown("Edit9"));
    EXPECT_EQ(Get<QLineEdit>("Edit9")->text(), "");
    EXPECT_EQ(Get<QLineEdit>("Edit10")->text(), "Edit1");
    EXPECT_TRUE(Shown("RadioGroup10"));

    const auto* scrollArea = window.findChild<QScrollArea*>();
    // The window widens by the scroll bar, so the bar covers nothing of the right column.
    EXPECT_EQ(window.size(), QSize(988 + scrollArea->verticalScrollBar()->width(), 679));
    EXPECT_EQ(scrollArea->viewport()->width(), 988);
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    // Scrolled to the end with the wheel, the fifth row is seen whole.
    ASSERT_TRUE(TurnWheelOverQuestions(10));
    ASSERT_EQ(scrollArea->verticalScrollBar()->value(), scrollArea->verticalScrollBar()->maximum());
    for (const char* box : {"GroupBox9", "GroupBox10"}) {
        const QWidget* control = Get(box);
        const QRect seen(control->mapTo(scrollArea->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scrollArea->viewport()->rect().contains(seen)) << box;
    }
}

TEST_F(AnswerWindowTest, TabRunsThroughTheBoxesWithTheButtonAfterTheFifth) {
    WriteTenQuestions();
    Open();

    // Tab enters a radio group once, at one button; the arrow keys move within it.
    QStringList stops;
    // Ten stops and one more to see the focus come round. The name field is hidden and the group
    // of question eight has no button, so neither is a stop. Each stop is noted before Tab is
    // pressed, so the first is where the window opens.
    for (int i = 0; i < 11; ++i) {
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const auto* button = qobject_cast<const QRadioButton*>(focus);
        // A radio button is noted by its group and text, which also shows at which button of the
        // group Tab arrives.
        stops << (button != nullptr ? button->parentWidget()->objectName() + ":" + button->text()
                                    : focus->objectName());
        ASSERT_TRUE(PressKey(Qt::Key_Tab));
    }

    EXPECT_EQ(stops, QStringList({"RadioGroup1:あ", "CheckListBox2", "Memo3", "Memo4",
                                  "RadioGroup5:はい", "Button1", "CheckListBox6", "Memo7", "Edit9",
                                  "RadioGroup10:はい", "RadioGroup1:あ"}));
}

TEST_F(AnswerWindowTest, SendWritesTheAnswersOfEveryKind) {
    WriteDefinition(
        "校外学習アンケート\n来週の校外学習についての質問です。\n氏名\n"
        "[R]行き先はどこがよいですか\n動物園\n水族館\n博物館\n"
        "[C]持って行きたいものを選んでください\n水筒\nカメラ\nおやつ\n雨具\n"
        "[T]感想を書いてください\n");
    Open();

    // A character code page 932 cannot hold is written as "?", once the pupil agrees.
    ASSERT_TRUE(TypeInto("Ename", "1年2組5番\u00e9"));
    // Has to be set before the send button is pressed, as the question about the accented letter
    // is answered from it during the click.
    messages.NextConfirmation = true;
    ASSERT_TRUE(Choose(RadioButton("RadioGroup1", 1)));
    ASSERT_TRUE(ClickListRow("CheckListBox2", 0));
    ASSERT_TRUE(ClickListRow("CheckListBox2", 3));
    auto* memo = Get<QPlainTextEdit>("Memo3");
    ASSERT_TRUE(TypeInto("Memo3", "楽しみです。\n晴れるといいな。"));
    // Makes sure the typed line break really made a second line; otherwise the joined line
    // expected in the file would prove nothing.
    ASSERT_EQ(memo->blockCount(), 2);
    ASSERT_TRUE(Click(kSendButton));

    // Each choice gives one line, 1 if chosen: the second button gives 0, 1, 0, and rows 0 and 3
    // of the list give 1, 0, 0, 1. The two lines of the memo are joined with nothing between them.
    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("1年2組5番?\n"
                                                   "[Q1R]\n0\n1\n0\n"
                                                   "[Q2C]\n1\n0\n0\n1\n"
                                                   "[Q3T]\n楽しみです。晴れるといいな。\n"
                                                   "[END]\n"));
    ExpectMessages({CannotBeSent("\u00e9"), Sent});
    // The answers stay on screen.
    EXPECT_EQ(RadioTexts("RadioGroup1"), QStringList({"動物園", "水族館*", "博物館"}));
    EXPECT_EQ(memo->toPlainText(), "楽しみです。\n晴れるといいな。");

    // A second press replaces the file with the answers as they are then.
    ASSERT_TRUE(Choose(RadioButton("RadioGroup1", 2)));
    // A second click takes the tick off row 0 again while row 3 keeps its own, hence 0, 0, 0, 1
    // below. With the name emptied nothing unsendable is left, so this send adds only the sent
    // message.
    ASSERT_TRUE(ClickListRow("CheckListBox2", 0));
    ASSERT_TRUE(ReplaceText("Memo3", "a\nb\nc"));
    ASSERT_TRUE(ReplaceText("Ename", ""));
    ASSERT_TRUE(Click(kSendButton));

    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("\n"
                                                   "[Q1R]\n0\n0\n1\n"
                                                   "[Q2C]\n0\n0\n0\n1\n"
                                                   "[Q3T]\nabc\n"
                                                   "[END]\n"));
    ExpectMessages({CannotBeSent("\u00e9"), Sent, Sent});
}

TEST_F(AnswerWindowTest, SendWritesOnlyDefinedQuestionsAndAnEmptyLineForAHiddenName) {
    WriteTenQuestions();
    Open();
    ASSERT_TRUE(Choose(RadioButton("RadioGroup5", 1)));
    ASSERT_TRUE(ClickListRow("CheckListBox6", 0));
    // A pasted line break would split the answer line: the parts are joined.
    ASSERT_TRUE(test_support::PasteInto(Opened(), Get("Edit9"), "九の\n答え"));
    ASSERT_TRUE(Click(kSendButton));

    // Unanswered questions are written too: a choice question as a row of zeros, a free text as an
    // empty line, and question eight, which has no choices, as its heading alone. Question eleven
    // does not appear.
    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("\n"
                                                   "[Q1R]\n0\n0\n0\n0\n0\n"
                                                   "[Q2C]\n0\n0\n"
                                                   "[Q3T]\n\n"
                                                   "[Q4T]\n\n"
                                                   "[Q5R]\n0\n1\n"
                                                   "[Q6C]\n1\n"
                                                   "[Q7T]\n\n"
                                                   "[Q8R]\n"
                                                   "[Q9T]\n九の答え\n"
                                                   "[Q10R]\n0\n0\n"
                                                   "[END]\n"));
    ExpectMessages({Sent});
}

TEST_F(AnswerWindowTest, ReadOnlyAnswerFileIsReportedAndKept) {
    WriteWorkedExample();
    const std::string fileName = questionnaire::AnswerFileName(questionnaire::ComputerName());
    // The old content is unlike anything the window writes, so finding it afterwards shows that
    // the file was neither emptied nor replaced.
    test_support::WriteBytes(fileName, "old answers\r\n");
    test_support::MakeReadOnly(fileName);
    Open();
    ASSERT_TRUE(Click(kSendButton));

    // The error is the only message: a failed send must not also say that the answers were sent.
    ExpectMessages({{ShownMessage::Kind::Error, "ファイルへのアクセスが拒否されました."}});
    EXPECT_EQ(ReadBytes(fileName), "old answers\r\n");
}

#ifdef _WIN32
TEST_F(AnswerWindowTest, AnAnswerFileHeldOpenElsewhereIsReportedAsHeldOpenAndKept) {
    WriteWorkedExample();
    Open();
    ASSERT_TRUE(Click(kSendButton));
    const std::string previous = AnswerFileBytes();
    // The name is changed so that a second send would write other bytes; with the same answers, an
    // unchanged file would prove nothing.
    ASSERT_TRUE(TypeInto("Ename", "山田"));
    {
        // The inner block lets go of the file before it is read back below, so the test's own hold
        // cannot get in the way of the comparison.
        const test_support::HeldOpenElsewhere reader(
            test_support::FilePath(questionnaire::AnswerFileName(questionnaire::ComputerName())));
        ASSERT_TRUE(Click(kSendButton));
    }

    ExpectMessages({Sent, {ShownMessage::Kind::Error, "I/O エラー (32)"}});
    EXPECT_EQ(AnswerFileBytes(), previous);
}
#endif

TEST_F(AnswerWindowTest, FullDiskIsReportedAndThePreviousAnswersKept) {
    // Made before anything is written, as it becomes the working folder for the definition and the
    // answer file alike. Where such a disk cannot be set up, the test is skipped, not failed.
    test_support::SmallDiskWorkingFolder disk(64 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.SkipReason();
    }
    WriteWorkedExample();
    Open();
    ASSERT_TRUE(Click(kSendButton));
    const std::string previous = AnswerFileBytes();
    // Filled only after the first send, so that there are earlier answers to lose. The changed
    // name below then tells a kept file from a rewritten one.
    disk.FillUp();

    ASSERT_TRUE(TypeInto("Ename", "山田"));
    ASSERT_TRUE(Click(kSendButton));

    ExpectMessages({Sent, {ShownMessage::Kind::Error, "I/O エラー (112)"}});
    EXPECT_EQ(AnswerFileBytes(), previous);
}

// The start-up box: the error's text as ever, then data.txt where the program looked for it.
std::pair<ShownMessage::Kind, QString> DefinitionError(const QString& text) {
    return {ShownMessage::Kind::Error,
            text + QLatin1Char('\n') + test_support::DefinitionFileInWorkingFolder()};
}

TEST_F(AnswerWindowTest, MissingDefinitionLeavesTheDesignedWindowThatStillSends) {
    const TForm1& window = Open();
    ExpectMessages({DefinitionError("ファイルが見つかりません.")});

    EXPECT_EQ(Text("Label1"), "Label1");
    EXPECT_EQ(Text("Label2"), "このアンケートの説明");
    EXPECT_EQ(Text("Label3"), "氏名");
    EXPECT_FALSE(Get<QLineEdit>("Ename")->isHidden());
    for (int question = 1; question <= 10; ++question) {
        EXPECT_TRUE(Get<QGroupBox>(QString("GroupBox%1").arg(question))->isHidden());
    }
    EXPECT_EQ(window.QuestionKinds(), QuestionKindTable{});

    ASSERT_TRUE(TypeInto("Ename", "山田"));
    ASSERT_TRUE(Click(kSendButton));
    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("山田\n[END]\n"));
    ExpectMessages({DefinitionError("ファイルが見つかりません."), Sent});
}

TEST_F(AnswerWindowTest, ADefinitionThatCannotBeReadIsNamedWithTheWorkingFolder) {
    // A folder named data.txt: refused as a file of that name is.
    std::filesystem::create_directory("data.txt");
    Open();
    ExpectMessages({DefinitionError("ファイルへのアクセスが拒否されました.")});
}

TEST_F(AnswerWindowTest, CharactersWithoutACp932FormAreSentAsQuestionMarksOnlyWhenAgreed) {
    WriteWorkedExample();
    Open();
    ASSERT_TRUE(TypeInto("Ename", "はなこ\u2661"));
    // Three characters without a code page 932 form. The first and the last take two UTF-16 units
    // each in a QString, yet each must be listed whole and sent as one "?", which gives the three
    // question marks expected below.
    ASSERT_TRUE(TypeInto("Memo3", "楽しい\U0001F600\u2661\U00020BB7"));

    messages.NextConfirmation = false;
    ASSERT_TRUE(Click(kSendButton));
    // The heart stands in both the name and the memo but is listed once. The order is that of
    // first appearance, with the name before the answers.
    ExpectMessages({CannotBeSent("\u2661\U0001F600\U00020BB7")});
    EXPECT_FALSE(std::filesystem::exists(
        test_support::FilePath(questionnaire::AnswerFileName(questionnaire::ComputerName()))))
        << "No writes nothing";

    messages.NextConfirmation = true;
    ASSERT_TRUE(Click(kSendButton));
    // The refusal is not remembered: the second press asks the same question again, and only then
    // is the file written.
    ExpectMessages({CannotBeSent("\u2661\U0001F600\U00020BB7"),
                    CannotBeSent("\u2661\U0001F600\U00020BB7"), Sent});
    const std::string file = AnswerFileBytes();
    EXPECT_NE(file.find(Sjis("はなこ?\r\n")), std::string::npos);
    EXPECT_NE(file.find(Sjis("楽しい???\r\n")), std::string::npos);
}

TEST_F(AnswerWindowTest, CharactersTypedInTheirJisFormsAreSentAsCodePage932Has) {
    WriteWorkedExample();
    Open();
    // As a Mac's input method commits them: — U+2014, 〜 U+301C, − U+2212, ‖ U+2016, ¢ £ ¬,
    // and ¥ U+00A5 from a Mac's yen key.
    ASSERT_TRUE(TypeInto("Ename", "山田\u2014花子"));
    ASSERT_TRUE(TypeInto("Memo3", "1\u301C3時間\u2212\u2016\u00A2\u00A3\u00AC\u00A5"));
    ASSERT_TRUE(Click(kSendButton));

    ExpectMessages({Sent});
    const std::string file = AnswerFileBytes();
    EXPECT_NE(file.find("\r\n" + Sjis("山田") + "\x81\x5C" + Sjis("花子") + "\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("\r\n1\x81\x60"
                        "3" +
                        Sjis("時間") + "\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x5C\r\n"),
              std::string::npos);
}

TEST_F(AnswerWindowTest, ClickingAChoiceWordTicksItAndNothingLooksChosenUnticked) {
    WriteWorkedExample();
    Open();
    auto* list = Get<QListWidget>("CheckListBox2");
    // The item's rectangle is in the coordinates of the viewport, so the click is aimed at the
    // viewport and not at the list. At 60 pixels from the left it falls on the word, beyond the
    // tick box.
    const auto clickOnWord = [this, list](int row) {
        const QRect item = list->visualItemRect(list->item(row));
        return test_support::ClickWhereShown(Opened(), list->viewport(),
                                             QPoint(60, item.center().y()));
    };

    ASSERT_TRUE(clickOnWord(3));
    ASSERT_TRUE(clickOnWord(1));
    EXPECT_EQ(ListTexts("CheckListBox2"), QStringList({"国語", "算数*", "理科", "社会*", "体育"}));
    ASSERT_TRUE(clickOnWord(1));
    EXPECT_EQ(ListTexts("CheckListBox2"), QStringList({"国語", "算数", "理科", "社会*", "体育"}));
    // Ticks are kept apart from the list's selection; a selected row would be painted in the
    // highlight colour and look chosen even when unticked.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // The clicked but unticked item, under the mouse, is drawn on the list's own background.
    const QRect unticked = list->visualItemRect(list->item(1));
    // Ten pixels from the right end the row is free of text, so the pixel shows the background
    // alone.
    EXPECT_EQ(test_support::PixelAt(*list->viewport(),
                                    QPoint(unticked.right() - 10, unticked.center().y())),
              list->palette().color(QPalette::Base));

    // Space ticks the current item: the clicked one, moved from with the arrow keys.
    ASSERT_EQ(QApplication::focusWidget(), list);
    // The last click left row 1 current, so Up leads to row 0 and Space ticks that one. With row 3
    // still ticked, the file must say 1, 0, 0, 1, 0.
    ASSERT_TRUE(PressKey(Qt::Key_Up));
    ASSERT_TRUE(PressKey(Qt::Key_Space));
    EXPECT_EQ(ListTexts("CheckListBox2"), QStringList({"国語*", "算数", "理科", "社会*", "体育"}));
    ASSERT_TRUE(Click(kSendButton));
    EXPECT_NE(AnswerFileBytes().find("[Q2C]\r\n1\r\n0\r\n0\r\n1\r\n0\r\n"), std::string::npos);
}

// A blind pupil hears each tick and each choice as it is made: the list sends a change of
// "checked" for the item (the child of its row), which the AT-SPI bridge passes on as
// object:state-changed:checked and Qt's UI Automation bridge, as the project builds it, as a
// change of the item's toggle state; a radio button sends its own change of "checked" and, on
// Windows, its selection, which UI Automation announces for a radio button.
TEST_F(AnswerWindowTest, AScreenReaderHearsEachTickAndEachChoice) {
    WriteWorkedExample();
    Open();
    auto* list = Get<QListWidget>("CheckListBox2");
    QRadioButton* button = RadioButton("RadioGroup1", 1);
    // Recording starts after the window is open, so events sent while it was being built are not
    // counted.
    test_support::RecordedAccessibilityEvents recorded;
    const auto ticks = [&recorded, list] {
        std::vector<std::pair<int, bool>> heard;
        for (const auto& event : recorded.Of(QAccessible::StateChanged, list)) {
            // `Changed` tells which flags changed, `State` what they are now. Changes of other
            // flags, such as the focus, are passed over here, and the row is noted with its new
            // tick.
            if (event.Changed.checked) {
                EXPECT_EQ(event.Role, QAccessible::ListItem);
                EXPECT_TRUE(event.State.checkable);
                heard.emplace_back(event.Child, static_cast<bool>(event.State.checked));
            }
        }
        return heard;
    };

    const auto clickOnItem = [this, list](int row) {
        const QRect item = list->visualItemRect(list->item(row));
        return test_support::ClickWhereShown(Opened(), list->viewport(),
                                             QPoint(60, item.center().y()));
    };
    ASSERT_TRUE(clickOnItem(3));
    ASSERT_TRUE(clickOnItem(1));
    ASSERT_TRUE(clickOnItem(3));
    // Home makes row 0 current and Space ticks it, so the keyboard is covered as well as the
    // mouse. In all: row 3 on, row 1 on, row 3 off, row 0 on.
    ASSERT_TRUE(PressKey(Qt::Key_Home));
    ASSERT_TRUE(PressKey(Qt::Key_Space));
    const std::vector<std::pair<int, bool>> expected = {
        {3, true}, {1, true}, {3, false}, {0, true}};
    EXPECT_EQ(ticks(), expected);

    ASSERT_TRUE(Choose(button));
    const auto chosen = recorded.Of(QAccessible::StateChanged, button);
    // Exactly one change of state: a second event for the same click could be read out twice.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(chosen[0].Changed.checked);
    EXPECT_EQ(chosen[0].Role, QAccessible::RadioButton);
    EXPECT_TRUE(chosen[0].State.checked);
    const auto selected = recorded.Of(QAccessible::SelectionAdd, button);
#ifdef _WIN32
    ASSERT_EQ(selected.size(), 1u);
    // A child of -1 means that the event is about the button itself and not about a part of it.
    EXPECT_EQ(selected[0].Child, -1);
    EXPECT_TRUE(selected[0].State.checked);
#else
    EXPECT_TRUE(selected.empty()) << "AT-SPI would hear it as a change of \"selected\"";
#endif
    // Choosing another button of the group announces that one.
    ASSERT_TRUE(Choose(RadioButton("RadioGroup1", 2)));
    // Compared with the earlier count instead of a fixed number, so the check holds on both
    // platforms: one event on Windows, none elsewhere, and no new one for the button that was
    // left.
    EXPECT_EQ(recorded.Of(QAccessible::SelectionAdd, button).size(), selected.size());
}

TEST_F(AnswerWindowTest, BoxesAreFlatSilverAndTheTaskBarSaysTheTitle) {
    WriteWorkedExample();
    TForm1& window = Open();
    const QColor silver(192, 192, 192);
    // The points lie on bare surface. In the first box x = 40 is left of the controls, which start
    // at 88, and y = 100 is below the label, which ends at 55.
    EXPECT_EQ(test_support::PixelAt(*Get("GroupBox1"), QPoint(40, 100)), silver);
    EXPECT_EQ(test_support::PixelAt(*Get("RadioGroup1"), QPoint(300, 80)), silver);
    EXPECT_EQ(test_support::PixelAt(*Get("GroupBox2"), QPoint(40, 110)), silver);

    // Qt can add an application's display name to window titles. Naming the application with the
    // window already open shows that the title on screen stays as it was.
    NameAnswerApplication();
    EXPECT_EQ(window.windowIconText(), "回答用紙");
    EXPECT_EQ(window.windowTitle(), "校内アンケート　回答用紙");
    EXPECT_EQ(test_support::TitleOnScreen(window), "校内アンケート　回答用紙");
}

TEST_F(AnswerWindowTest, TheTopBandStaysAndTheWindowFitsAnXgaScreen) {
    WriteTenQuestions();
    TForm1& window = Open();
    // The window and its frame (16 pixels) fit a 1024 pixels wide screen.
    EXPECT_LE(window.x() + window.width() + 16, 1024);

    auto* scrollArea = window.findChild<QScrollArea*>();
    ASSERT_TRUE(TurnWheelOverQuestions(10));
    // Makes sure the questions really scrolled; otherwise the unmoved send button below would say
    // nothing about the top band.
    ASSERT_GT(scrollArea->verticalScrollBar()->value(), 0);
    EXPECT_EQ(PlaceInWindow(kSendButton), QRect(800, 40, 177, 41));
    EXPECT_TRUE(Shown(kSendButton));

    // In a small window the send button is reached by scrolling sideways.
    window.resize(500, 400);
    QApplication::processEvents();
    ASSERT_TRUE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(window.rect().contains(PlaceInWindow(kSendButton)));
    ASSERT_TRUE(TurnWheelOverQuestions(10, Qt::Horizontal));
    EXPECT_TRUE(window.rect().contains(PlaceInWindow(kSendButton)));
}

TEST_F(AnswerWindowTest, HugeTextsAreShownCut) {
    // Both the title of 50000 characters and the choice of 3000 are cut to the first 2000 with an
    // ellipsis after them, so 2001 characters are shown. The empty third line is the name prompt.
    WriteDefinition(std::string(50000, 'T') + "\n説明\n\n[C]質問\n" + std::string(3000, 'c') +
                    "\n");
    Open();
    EXPECT_EQ(Text("Label1"), QString(2000, 'T') + QChar(0x2026));
    EXPECT_EQ(ListTexts("CheckListBox1"), QStringList({QString(2000, 'c') + QChar(0x2026)}));
}

// The questions and choices of WriteTenQuestions, as the window shows them.
struct ShownQuestion {
    QuestionKind Kind;
    QString Text;
    QStringList Choices;
};
// Has to be changed together with WriteTenQuestions. It lists what is shown, not what is written:
// five of the seven choices of question one, and no question eleven. The entry of a question is at
// its number minus one.
const ShownQuestion kTenQuestions[] = {
    {R, "質問一", {"あ", "い", "う", "え", "お"}},
    {C, "質問二", {"A&B", "二"}},
    {T, "質問三", {}},
    {T, "質問四", {}},
    {R, "質問五", {"はい", "いいえ"}},
    {C, "質問六", {"一"}},
    {T, "質問七", {}},
    {R, "質問八", {}},
    {T, "質問九 & 自由記述", {}},
    {R, "質問十", {"はい", "いいえ"}},
};

TEST_F(AnswerWindowTest, AScreenReaderNamesEveryAnswerControlByItsQuestion) {
    WriteTenQuestions("出席番号と名前");
    Open();

    QAccessibleInterface* name = Accessible(Get<QLineEdit>("Ename"));
    // The prompt is a label of its own beside the field, so the field has to carry the prompt's
    // text as its name for a screen reader to say it.
    EXPECT_EQ(name->text(QAccessible::Name), "出席番号と名前");
    EXPECT_FALSE(name->state().invisible);

    for (int question = 1; question <= 10; ++question) {
        SCOPED_TRACE(question);
        const ShownQuestion& shown = kTenQuestions[question - 1];
        const QString q = QString::number(question);
        QWidget* radioGroup = Get("RadioGroup" + q);
        QWidget* checkList = Get("CheckListBox" + q);
        // Boxes 1 to 8 have a memo for free text; 9 and 10 have a one-line field under another
        // name.
        QWidget* freeText = Get((question <= 8 ? "Memo" : "Edit") + q);
        // The controls of the other kinds are hidden, and hidden from a screen reader too.
        EXPECT_EQ(Accessible(radioGroup)->state().invisible, shown.Kind != R);
        EXPECT_EQ(Accessible(checkList)->state().invisible, shown.Kind != C);
        EXPECT_EQ(Accessible(freeText)->state().invisible, shown.Kind != T);

        switch (shown.Kind) {
            case R: {
                EXPECT_EQ(Accessible(radioGroup)->text(QAccessible::Name), shown.Text);
                const QList<QRadioButton*> buttons =
                    radioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
                ASSERT_EQ(buttons.size(), shown.Choices.size());
                for (qsizetype choice = 0; choice < buttons.size(); ++choice) {
                    QAccessibleInterface* button = Accessible(buttons[choice]);
                    EXPECT_EQ(button->role(), QAccessible::RadioButton);
                    // A button reached by itself is read out without its group, so its name
                    // carries the question as well, as in "質問一: あ".
                    EXPECT_EQ(button->text(QAccessible::Name),
                              shown.Text + ": " + shown.Choices[choice]);
                    EXPECT_TRUE(button->state().checkable);
                    EXPECT_FALSE(button->state().invisible);
                }
                break;
            }
            case C: {
                QAccessibleInterface* list = Accessible(checkList);
                EXPECT_EQ(list->text(QAccessible::Name), shown.Text);
                QStringList items;
                for (int child = 0; child < list->childCount(); ++child) {
                    QAccessibleInterface* item = list->child(child);
                    // Children with another role are passed over. The names gathered are compared
                    // as a whole afterwards, so an item with a wrong role would show up as
                    // missing.
                    if (item->role() != QAccessible::ListItem) {
                        continue;
                    }
                    items << item->text(QAccessible::Name);
                    EXPECT_TRUE(item->state().checkable) << child;
                    EXPECT_FALSE(item->state().checked) << child;
                }
                EXPECT_EQ(items, shown.Choices);
                break;
            }
            case T:
                EXPECT_EQ(Accessible(freeText)->text(QAccessible::Name), shown.Text);
                break;
            case None:
                break;
        }
    }
}

TEST_F(AnswerWindowTest, EnterOnTheFocusedSendButtonSendsAsSpaceDoes) {
    WriteWorkedExample();
    Open();
    ASSERT_TRUE(TabTo(kSendButton));

    // The counts run on from press to press: three keys send once each, while Return with Ctrl and
    // an ordinary letter leave the count at 3.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int sent;  // answer files sent so far
    } presses[] = {
        {Qt::Key_Return, Qt::NoModifier, 1}, {Qt::Key_Enter, Qt::KeypadModifier, 2},
        {Qt::Key_Space, Qt::NoModifier, 3},  {Qt::Key_Return, Qt::ControlModifier, 3},
        {Qt::Key_A, Qt::NoModifier, 3},
    };
    for (const auto& press : presses) {
        ASSERT_TRUE(PressKey(press.key, press.modifiers));
        // The number of messages can stand for the number of sends, because the untouched answers
        // hold nothing that would bring up the question about characters.
        EXPECT_EQ(messages.Shown.size(), static_cast<std::size_t>(press.sent)) << press.key;
    }
    ExpectMessages({Sent, Sent, Sent});
    EXPECT_EQ(AnswerFileBytes().substr(0, questionnaire::ComputerName().size()),
              questionnaire::ComputerName());

    // Enter in the name field sends nothing: only the focused button takes it.
    ASSERT_TRUE(Click("Ename"));
    ASSERT_TRUE(PressKey(Qt::Key_Return));
    EXPECT_EQ(messages.Shown.size(), 3u);
}

TEST_F(AnswerWindowTest, ArrowKeysChooseTheRadioButtonTheyMoveTo) {
    WriteTenQuestions();
    const TForm1& window = Open();
    ASSERT_TRUE(test_support::TabTo(Opened(), RadioButton("RadioGroup1", 0)));
    // Reaching the group with Tab must not choose anything; a pupil passing through would
    // otherwise leave an answer.
    ASSERT_EQ(RadioTexts("RadioGroup1"), QStringList({"あ", "い", "う", "え", "お"}));

    // From nothing chosen on: each key chooses where it moves, round at either end.
    const struct {
        Qt::Key key;
        const char* chosen;
    } presses[] = {
        {Qt::Key_Down, "い"}, {Qt::Key_Right, "う"}, {Qt::Key_Up, "い"},   {Qt::Key_Left, "あ"},
        {Qt::Key_Up, "お"},   {Qt::Key_Down, "あ"},  {Qt::Key_Down, "い"},
    };
    for (const auto& press : presses) {
        ASSERT_TRUE(PressKey(press.key));
        QStringList expected({"あ", "い", "う", "え", "お"});
        const qsizetype chosen = expected.indexOf(QString::fromUtf8(press.chosen));
        // Exactly one star is expected, so the button that was left must have lost its mark. The
        // focus is checked with it, as the next key starts from there.
        expected[chosen] += "*";
        EXPECT_EQ(RadioTexts("RadioGroup1"), expected) << press.chosen;
        EXPECT_EQ(window.focusWidget(), RadioButton("RadioGroup1", static_cast<int>(chosen)))
            << press.chosen;
    }
    // Another group is not touched; the answer file says what the keys chose.
    EXPECT_EQ(RadioTexts("RadioGroup5"), QStringList({"はい", "いいえ"}));
    ASSERT_TRUE(Click(kSendButton));
    EXPECT_NE(AnswerFileBytes().find("[Q1R]\r\n0\r\n1\r\n0\r\n0\r\n0\r\n"), std::string::npos);
}

TEST_F(AnswerWindowTest, TheFocusedButtonShowsASolidOutline) {
    WriteWorkedExample();
    Open();
    auto* send = Get<QPushButton>(kSendButton);
    const QColor outline = window_common::FocusColour();
    // The pixels of the outline: a ring two pixels wide, three inside the button's edge.
    constexpr int kInset = 3;
    constexpr int kWidth = 2;
    // Counts the pixels of the ring and how many of them have the focus colour. The button of 177
    // by 41 leaves 171 by 35 inside the inset, so the ring has 171 × 35 − 167 × 31 = 808 pixels.
    // Positions are used directly in the picture, which needs one picture pixel for each pixel of
    // the widget.
    const auto ringPixels = [send, &outline] {
        const QImage image = send->grab().toImage();
        const QRect ring = send->rect().adjusted(kInset, kInset, -kInset, -kInset);
        int coloured = 0;
        int all = 0;
        for (int x = ring.left(); x <= ring.right(); ++x) {
            for (int y = ring.top(); y <= ring.bottom(); ++y) {
                const bool onRing = x - ring.left() < kWidth || ring.right() - x < kWidth ||
                                    y - ring.top() < kWidth || ring.bottom() - y < kWidth;
                if (onRing) {
                    ++all;
                    coloured += image.pixelColor(x, y) == outline ? 1 : 0;
                }
            }
        }
        return std::make_pair(coloured, all);
    };

    ASSERT_TRUE(TabTo(kSendButton));
    const auto focused = ringPixels();
    // Compared with the whole count: a dotted line, as many styles draw it, would colour only part
    // of the ring.
    EXPECT_EQ(focused.first, focused.second) << "the whole outline is drawn, solid";

    ASSERT_TRUE(TabTo("Ename"));
    EXPECT_EQ(ringPixels().first, 0) << "no outline without the focus";
}

TEST_F(AnswerWindowTest, BoxTitlesReachTheSystemExactly) {
    WriteWorkedExample();
    NameAnswerApplication();
    // Real boxes are needed here, since recorded messages give the system no title to show.
    const TForm1& window = OpenOverRealBoxes();
    EXPECT_EQ(test_support::TitleOnScreen(window), "校内アンケート　回答用紙");
    EXPECT_EQ(window.windowIconText(), "回答用紙") << "the task bar's name";

    // The sent box and the question before sending "?" for a character, each answered with
    // its default button.
    ASSERT_TRUE(TypeInto("Ename", "\u2661"));
    const QStringList titles =
        test_support::TitlesOfBoxesDuring([&] { EXPECT_TRUE(Click(kSendButton)); },
                                          [](QMessageBox& box) {
                                              if (QPushButton* yes = box.defaultButton()) {
                                                  yes->click();
                                              } else {
                                                  box.done(QMessageBox::Ok);
                                              }
                                          });
    EXPECT_EQ(titles, QStringList({"回答用紙", "回答用紙"}));
}

TEST_F(AnswerWindowTest, AWindowShrunkToItsScreenMakesRoomForItsVerticalScrollBar) {
    // Four questions fit the window as laid out; shrunk to a 1366 x 768 screen at 125 % they
    // scroll, and the window widens by the scroll bar instead of scrolling sideways as well.
    WriteWorkedExample();
    // At 125 % the screen's 768 pixels are 614 in the window's units, less than the 679 the window
    // is laid out with.
    const TForm1& window = Open(test_support::FindScreen({1366, 768, 125}));
    const auto* scrollArea = window.findChild<QScrollArea*>();
    QApplication::processEvents();
    ASSERT_LT(window.height(), 679) << "shrunk to the screen";
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_EQ(scrollArea->viewport()->width(), 988);
}

// The points the scripts click the real Dovrel at (control_points), with the example class's
// questionnaire: each lies on its control, and the answers given there as a pupil gives them
// are the answers the scripts expect.
TEST_F(AnswerWindowTest, TheScriptsClickPointsAnswerTheExampleClassAsAPupilDoes) {
    test_support::WriteBytes("data.txt",
                             ReadBytes(std::filesystem::path(EXAMPLES_DIR) / "classroom/data.txt"));
    TForm1& window = Open();
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));

    using test_support::ClickPoint;
    ASSERT_TRUE(ClickPoint(window, "Ename"));
    ASSERT_TRUE(test_support::TypeText(window, "Sato 12"));
    ASSERT_TRUE(ClickPoint(window, "RadioGroup1.ときどき"));
    ASSERT_TRUE(ClickPoint(window, "CheckListBox2.1"));
    ASSERT_TRUE(ClickPoint(window, "CheckListBox2.3"));
    ASSERT_TRUE(ClickPoint(window, "Memo3"));
    ASSERT_TRUE(test_support::TypeText(window, "tanoshii"));
    ASSERT_TRUE(ClickPoint(window, "RadioGroup4.1時間以上"));
    ASSERT_TRUE(ClickPoint(window, kSendButton));
    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("Sato 12\n"
                                                   "[Q1R]\n0\n1\n0\n"
                                                   "[Q2C]\n1\n0\n1\n0\n0\n"
                                                   "[Q3T]\ntanoshii\n"
                                                   "[Q4R]\n0\n1\n"
                                                   "[END]\n"));
}

// A control's point is the middle of where the window shows it, and moves with the control:
// a control moved in the layout moves the scripts' click.
TEST_F(AnswerWindowTest, TheScriptsClickPointsMoveWithTheirControls) {
    WriteWorkedExample();
    TForm1& window = Open();
    for (const char* name : {"Ename", "Button1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test_support::PointNamed(window, name), PlaceInWindow(name).center());
    }
    const QPoint circle = test_support::PointNamed(window, "RadioGroup1.はい");
    ASSERT_TRUE(window.rect().contains(circle));
    const QPoint shift(-40, 16);
    for (const char* name : {"Button1", "GroupBox1"}) {
        Get(name)->move(Get(name)->pos() + shift);
    }
    EXPECT_EQ(test_support::PointNamed(window, "Button1"), PlaceInWindow("Button1").center());
    EXPECT_EQ(test_support::PointNamed(window, "RadioGroup1.はい"), circle + shift);
    EXPECT_TRUE(test_support::PointsLieOnTheirControls(window));
}

// Each screen of a school laptop or classroom computer, at each display scaling.
class AnswerWindowOnScreen : public AnswerWindowTest,
                             public ::testing::WithParamInterface<test_support::TestScreen> {};

TEST_P(AnswerWindowOnScreen, LiesInsideTheScreenAndEveryControlCanBeScrolledToAndClicked) {
    WriteTenQuestions("出席番号と名前");
    TForm1& window = Open(test_support::FindScreen(GetParam()));
    // The name is checked first, because every measurement below is made against this screen and
    // would mean nothing on another one.
    const QScreen* screen = window.screen();
    ASSERT_EQ(screen->name(), test_support::ScreenName(GetParam()));

    // Where it fits, the window opens as laid out; otherwise it is shrunk to the screen's
    // available area and lies wholly inside it.
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QMargins margins = window.windowHandle()->frameMargins();
    const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The frame the window would have if nothing limited it: six pixels from the left of the
    // screen and eleven from the top, as wide as the questions and the scroll bar together, with
    // the system's frame around it.
    const QRect laidOut(screen->geometry().topLeft() + QPoint(6, 11),
                        QSize(988 + scrollBar, 679).grownBy(margins));
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_TRUE(test_support::InsideInSystemPixels(frame, *screen, GetParam()));
    // Shrunk to the area: on a scaled screen two pixels of it stay free for Qt's rounding.
    const QSize room = laidOut.size().boundedTo(available.size());
    EXPECT_LE(frame.width(), room.width());
    EXPECT_GE(frame.width(), room.width() - 2);
    EXPECT_LE(frame.height(), room.height());
    EXPECT_GE(frame.height(), room.height() - 2);
    if (available.contains(laidOut)) {
        EXPECT_EQ(frame, laidOut) << "a window that fits opens as laid out";
    }

    // The top band stays: the title and the send button keep their places at the top.
    EXPECT_EQ(PlaceInWindow("Label1").top(), 8);
    EXPECT_TRUE(ClickInView("Ename"));
    EXPECT_EQ(window.focusWidget(), Get("Ename"));
    for (int question = 1; question <= 10; ++question) {
        SCOPED_TRACE(question);
        const QString q = QString::number(question);
        switch (kTenQuestions[question - 1].Kind) {
            case R: {
                const auto buttons = Get<QGroupBox>("RadioGroup" + q)
                                         ->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
                // Every button is clicked in turn, and each must be chosen straight after its
                // click. The last one keeps the choice, which is what the answer file below shows.
                for (QRadioButton* button : buttons) {
                    EXPECT_TRUE(
                        test_support::ClickInView(window, button, QPoint(8, button->height() / 2)));
                    EXPECT_TRUE(button->isChecked()) << button->text().toStdString();
                }
                break;
            }
            case C: {
                auto* list = Get<QListWidget>("CheckListBox" + q);
                for (int row = 0; row < list->count(); ++row) {
                    const QRect item = list->visualItemRect(list->item(row));
                    EXPECT_TRUE(test_support::ClickInView(window, list->viewport(), item.center()));
                    EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << row;
                }
                break;
            }
            case T: {
                QWidget* freeText = Get((question <= 8 ? "Memo" : "Edit") + q);
                // Only clicked, not typed into: the focus is proof enough that the field was
                // reached, and its line in the file stays empty.
                EXPECT_TRUE(test_support::ClickInView(window, freeText));
                EXPECT_EQ(window.focusWidget(), freeText);
                break;
            }
            case None:
                break;
        }
    }
    EXPECT_TRUE(ClickInView(kSendButton));
    ExpectMessages({Sent});
    // The sum of the clicks: the last button of each radio group, every item of the lists, and
    // empty lines for the name and the free texts. Question eight has no button to click and gives
    // only its heading.
    EXPECT_EQ(AnswerFileBytes(), ThisComputersFile("\n"
                                                   "[Q1R]\n0\n0\n0\n0\n1\n"
                                                   "[Q2C]\n1\n1\n"
                                                   "[Q3T]\n\n"
                                                   "[Q4T]\n\n"
                                                   "[Q5R]\n0\n1\n"
                                                   "[Q6C]\n1\n"
                                                   "[Q7T]\n\n"
                                                   "[Q8R]\n"
                                                   "[Q9T]\n\n"
                                                   "[Q10R]\n0\n1\n"
                                                   "[END]\n"));
}

// Every control a pupil reaches with Tab shows its focus as a solid ring that stands out at
// least 3:1 from what it changes and from the colours on either side of it, at every scaling,
// and nothing else in the window changes.
TEST_P(AnswerWindowOnScreen, EveryControlShowsItsFocusAsARingAPupilSees) {
    WriteTenQuestions("出席番号と名前");
    TForm1& window = Open(test_support::FindScreen(GetParam()));
    auto* list = Get<QListWidget>("CheckListBox2");
    // The click makes row 1 the current item, and it is the current item that shows the focus when
    // the list has it.
    ASSERT_TRUE(ClickListRow("CheckListBox2", 1));
    // The item's rectangle is in viewport coordinates, while the area must be in those of the
    // list, so it is moved by the viewport's place in the list.
    const QRect item = list->visualItemRect(list->item(1)).translated(list->viewport()->pos());
    // Between two others of a full group, whose rectangles overlap it: its ring runs round the
    // row it keeps, inside its rectangle by half the overlap.
    QRadioButton* radio = RadioButton("RadioGroup1", 2);
    // QRect::bottom is the last row inside the rectangle, so one is added to get its end. If that
    // end is at 41 and the next button starts at 38, they overlap by 3.
    const int overlap = radio->geometry().bottom() + 1 - RadioButton("RadioGroup1", 3)->y();
    const int ring = window_common::kFocusWidth;
    // `Area` is in the coordinates of `Control`. `Depth` is how far in from the edge of that area
    // the focus ring reaches.
    struct Focusable {
        const char* What;
        QWidget* Control;
        QRect Area;
        int Depth;
    };
    const Focusable focusables[] = {
        {"the name field", Get("Ename"), Get("Ename")->rect(), ring},
        {"a radio button", radio, radio->rect(), ring + (overlap + 1) / 2},
        {"a check-list item", list, item, ring},
        {"a memo box", Get("Memo3"), Get("Memo3")->rect(), ring},
        {"a one-line free text", Get("Edit9"), Get("Edit9")->rect(), ring},
        {"the send button", Get(kSendButton), Get(kSendButton)->rect(),
         window_common::PushButton::kFocusInset + ring},
    };
    for (const Focusable& focusable : focusables) {
        // Scrolled into view first, as a control outside the visible part could not show its ring.
        // A failure here ends the test, while a missing ring lets the remaining controls be
        // checked.
        ASSERT_TRUE(test_support::ScrollIntoView(window, focusable.Control, focusable.Area));
        EXPECT_TRUE(test_support::ShowsFocusIndicator(window, *focusable.Control, focusable.Area,
                                                      focusable.Depth))
            << focusable.What;
    }
}

// The ring round the current check-list item keeps clear of the item's text at every scaling:
// it never crosses, nor touches, the top stroke of 二, which lies tight under the item's edge,
// nor a Latin capital.
TEST_P(AnswerWindowOnScreen, TheCheckListItemsRingKeepsClearOfItsText) {
    WriteTenQuestions();
    TForm1& window = Open(test_support::FindScreen(GetParam()));
    auto* list = Get<QListWidget>("CheckListBox2");
    for (const int row : {0, 1}) {
        SCOPED_TRACE(list->item(row)->text().toStdString());
        ASSERT_TRUE(ClickListRow("CheckListBox2", row));
        ASSERT_TRUE(test_support::ScrollIntoView(window, list, list->rect()));
        EXPECT_TRUE(test_support::FocusKeepsClearOfItemText(window, *list));
    }
}

// Up to 150 %, the send button and the name field are on the screen whole, their captions
// uncut, without a sideways scroll: on a screen too narrow for the window (1366 x 768 at 150 %)
// the questions scroll sideways under the band, which keeps to the window's width.
TEST_P(AnswerWindowOnScreen, TheSendButtonIsOnScreenWholeWithoutScrollingSideways) {
    if (GetParam().Percent > 150) {
        GTEST_SKIP() << "the band keeps to windows of the screens up to 150 %";
    }
    WriteTenQuestions("出席番号と名前");
    TForm1& window = Open(test_support::FindScreen(GetParam()));
    const auto* scrollArea = Get<QScrollArea>("QuestionArea");
    for (const int notches : {0, 30}) {
        SCOPED_TRACE(notches);
        ASSERT_TRUE(TurnWheelOverQuestions(notches, Qt::Horizontal));
        EXPECT_TRUE(test_support::ShownWhole(window, *Get(kSendButton)));
        EXPECT_TRUE(test_support::ShownWhole(window, *Get("Ename")));
        EXPECT_FALSE(Get("Ename")->geometry().intersects(Get(kSendButton)->geometry()));
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()));
    }
    if (scrollArea->horizontalScrollBar()->isVisible()) {
        // The questions did scroll, under the band.
        EXPECT_GT(scrollArea->horizontalScrollBar()->value(), 0);
        EXPECT_LT(PlaceInWindow("GroupBox1").left(), 8);
    } else {
        EXPECT_EQ(PlaceInWindow(kSendButton), QRect(800, 40, 177, 41));
    }
    EXPECT_TRUE(ClickInView(kSendButton));
    ExpectMessages({Sent});
}

// No scroll bar shows where the window shows its questions whole, whatever the style's bars
// (the Windows style's vertical bar is wider than Fusion's); where they do not fit, the bar of
// that direction shows.
TEST_P(AnswerWindowOnScreen, ShowsOnlyTheScrollBarsItNeeds) {
    for (const char* style : {"", "Windows"}) {
        for (const bool tenQuestions : {false, true}) {
            SCOPED_TRACE(std::string(style) + (tenQuestions ? " ten questions" : " four"));
            const test_support::ScopedApplicationStyle scoped{QString::fromLatin1(style)};
            if (tenQuestions) {
                WriteTenQuestions();
            } else {
                WriteWorkedExample();
            }
            TForm1& window = Open(test_support::FindScreen(GetParam()));
            QApplication::processEvents();
            const auto* scrollArea = Get<QScrollArea>("QuestionArea");
            EXPECT_TRUE(test_support::ShowsOnlyNeededScrollBars(
                *scrollArea, test_support::QuestionAreaContent(window)));
            // A screen at least as wide as an XGA projector holds the window's width.
            if (window.screen()->availableGeometry().width() >= 1024) {
                EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
            }
            window.close();
        }
    }
}

// Runs each parameterised test above once for every entry of kTestScreens and names each run after
// its screen, so a failure tells which screen and scaling it belongs to.
INSTANTIATE_TEST_SUITE_P(
    SchoolScreens, AnswerWindowOnScreen, ::testing::ValuesIn(test_support::kTestScreens),
    test_support::ScreenTestName<::testing::TestParamInfo<test_support::TestScreen>>);

}  // namespace
