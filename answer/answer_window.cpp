#include "answer_window.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "window_common/background.h"
#include "window_common/fonts.h"
#include "window_common/handler_guard.h"
#include "window_common/text_codec.h"

namespace {

using questionnaire::QuestionKind;
using window_common::FromCp932;
using window_common::ProportionalGothic;
using window_common::SetBackground;
using window_common::ToCp932;

QString ApplicationTitle() {
    return QStringLiteral("回答用紙");
}

constexpr int kClientWidth = 988;
constexpr int kClientHeight = 679;
constexpr int kBottomMargin = 8;
constexpr int kCheckListItemHeight = 15;
constexpr int kQuestionFontHeight = 15;

const QColor kMoneyGreen(192, 220, 192);
const QColor kSilver(192, 192, 192);

// The inside of a question box. Questions 9 and 10 carry the question in the box caption,
// so their controls sit higher and take a one-line edit for free text.
struct BoxVariant {
    bool HasTitleLabel;
    const char* InitialCaption;
    QRect Hint;
    QRect RadioGroup;
    QRect CheckListBox;
    QRect FreeText;
    bool OneLineFreeText;
};

constexpr QRect kTitleLabel(8, 0, 465, 33);

constexpr BoxVariant kLargeBox{true,
                               "",
                               QRect(8, 40, 75, 15),
                               QRect(88, 32, 385, 89),
                               QRect(88, 40, 385, 81),
                               QRect(88, 40, 385, 81),
                               false};
constexpr BoxVariant kSmallBox{false,
                               "GroupBox1",
                               QRect(8, 32, 75, 15),
                               QRect(88, 16, 385, 89),
                               QRect(88, 24, 385, 81),
                               QRect(88, 32, 385, 23),
                               true};

struct QuestionBoxRow {
    QRect Box;
    int TabOrder;
    const BoxVariant* Variant;
};

// Boxes 9 and 10 form a fifth row below the four rows of boxes 1 to 8.
constexpr std::array<QuestionBoxRow, questionnaire::kMaxQuestions> kQuestionBoxRows{{
    {QRect(8, 112, 481, 129), 1, &kLargeBox},
    {QRect(8, 256, 481, 129), 2, &kLargeBox},
    {QRect(8, 400, 481, 129), 3, &kLargeBox},
    {QRect(8, 544, 481, 129), 4, &kLargeBox},
    {QRect(504, 112, 481, 129), 5, &kLargeBox},
    {QRect(504, 256, 481, 129), 7, &kLargeBox},
    {QRect(504, 400, 481, 129), 8, &kLargeBox},
    {QRect(504, 544, 481, 129), 9, &kLargeBox},
    {QRect(8, 688, 481, 113), 10, &kSmallBox},
    {QRect(504, 688, 481, 113), 11, &kSmallBox},
}};

constexpr int kEnameTabOrder = 0;
constexpr int kEnameLeft = 64;
constexpr int kEnameMaxLeft = 800 - 217 - 8;  // stays clear of the send button
constexpr int kPromptGap = 8;
constexpr int kButton1TabOrder = 6;
constexpr int kFifthRowQuestion = 9;

const QuestionBoxRow& RowOf(int question) {
    return kQuestionBoxRows[static_cast<std::size_t>(question - 1)];
}

// Button and box captions treat "&" as a mnemonic; questionnaire texts are shown as written.
QString Literal(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A free-text answer is one line of the answer file: line breaks go, nothing replaces them.
QString WithoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A label that sizes itself to its caption at a fixed top-left corner.
void SetAutoSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

QLineEdit* MakeLineEdit(QWidget* parent, const QString& name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

class FixedHeightItemDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kCheckListItemHeight);
        return size;
    }
};

// Spreads the buttons of a radio group evenly over one column inside its frame.
void ArrangeRadioButtons(QGroupBox* group) {
    constexpr int kMargin = 4;
    const QList<QRadioButton*> buttons =
        group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (buttons.isEmpty()) {
        return;
    }
    const int count = static_cast<int>(buttons.size());
    const int usable = group->height() - 2 * kMargin;
    const int step = usable / count;
    const int top = kMargin + (usable % count) / 2;
    const int width = group->width() - 2 * kMargin;
    for (int i = 0; i < count; ++i) {
        QRadioButton* button = buttons[i];
        const int height = std::max(step, button->sizeHint().height());
        button->setGeometry(kMargin, top + i * step + (step - height) / 2, width, height);
    }
}

std::vector<bool> SelectedFlags(const QGroupBox& radioGroup) {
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

TForm1::TForm1(window_common::MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("校内アンケート　回答用紙"));
    setFont(ProportionalGothic(12));
    SetBackground(this, kMoneyGreen);

    // The fixed layout stays readable in a small window, and the fifth row of boxes is
    // reached by scrolling; the viewport shows the window's own background.
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea_);

    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    content_->resize(kClientWidth, kClientHeight);
    BuildHeader();
    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        BuildQuestionBox(question);
    }
    ApplyStackingOrder();
    scrollArea_->setWidget(content_);

    resize(kClientWidth, kClientHeight);
    move(6, 11);

    window_common::RunGuarded(messages_, ApplicationTitle(), [this] { FormCreate(); });
    FitContentHeight();
    ApplyTabOrder();

    connect(button1_, &QPushButton::clicked, this, &TForm1::Button1Click);
}

void TForm1::BuildHeader() {
    label1_ = MakeLabel(content_, QStringLiteral("Label1"), QStringLiteral("Label1"),
                        ProportionalGothic(27, true));
    label1_->move(16, 8);
    label1_->adjustSize();
    label2_ = MakeLabel(content_, QStringLiteral("Label2"), QStringLiteral("このアンケートの説明"),
                        ProportionalGothic(13));
    label2_->move(16, 48);
    label2_->adjustSize();
    label3_ = MakeLabel(content_, QStringLiteral("Label3"), QStringLiteral("氏名"),
                        ProportionalGothic(16));
    label3_->move(24, 72);
    label3_->adjustSize();

    ename_ = MakeLineEdit(content_, QStringLiteral("Ename"), QString());
    ename_->setFont(ProportionalGothic(15));
    ename_->setGeometry(kEnameLeft, 72, 217, 23);

    button1_ = new QPushButton(QStringLiteral("入力終了（送信）"), content_);
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setFont(ProportionalGothic(19, true));
    button1_->setGeometry(800, 40, 177, 41);
}

void TForm1::BuildQuestionBox(int question) {
    const QuestionBoxRow& row = RowOf(question);
    const BoxVariant& variant = *row.Variant;
    const QString number = QString::number(question);
    QuestionControls& controls = boxes_[static_cast<std::size_t>(question)];

    controls.Box = new QGroupBox(QString::fromLatin1(variant.InitialCaption), content_);
    controls.Box->setObjectName(QStringLiteral("GroupBox") + number);
    controls.Box->setGeometry(row.Box);
    controls.Box->setFont(ProportionalGothic(kQuestionFontHeight));
    SetBackground(controls.Box, kSilver);

    if (variant.HasTitleLabel) {
        const QString name = QStringLiteral("lblTitle%1").arg(question, 2, 10, QLatin1Char('0'));
        controls.Title = MakeLabel(controls.Box, name, name, controls.Box->font());
        controls.Title->setGeometry(kTitleLabel);
        controls.Title->setWordWrap(true);
        controls.Title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Only whole lines: what does not fit in two lines is cut off, not half shown.
        const int lines = QFontMetrics(controls.Title->font()).lineSpacing() * 2;
        controls.Title->setContentsMargins(0, 0, 0, std::max(kTitleLabel.height() - lines, 0));
        controls.Title->setAutoFillBackground(true);
    }

    controls.Hint = MakeLabel(controls.Box, QStringLiteral("Lbl") + number,
                              QStringLiteral("複数選択可"), controls.Box->font());
    controls.Hint->setGeometry(variant.Hint);

    controls.RadioGroup = new QGroupBox(controls.Box);
    controls.RadioGroup->setObjectName(QStringLiteral("RadioGroup") + number);
    controls.RadioGroup->setGeometry(variant.RadioGroup);
    controls.RadioGroup->hide();

    controls.CheckListBox = new QListWidget(controls.Box);
    controls.CheckListBox->setObjectName(QStringLiteral("CheckListBox") + number);
    controls.CheckListBox->setGeometry(variant.CheckListBox);
    controls.CheckListBox->setItemDelegate(new FixedHeightItemDelegate(controls.CheckListBox));
    controls.CheckListBox->setUniformItemSizes(true);
    controls.CheckListBox->hide();

    if (variant.OneLineFreeText) {
        controls.Edit =
            MakeLineEdit(controls.Box, QStringLiteral("Edit") + number, QStringLiteral("Edit1"));
        controls.Edit->setGeometry(variant.FreeText);
        controls.Edit->hide();
    } else {
        controls.Memo = new QPlainTextEdit(
            question == 1 ? QStringLiteral("Memo1") : QStringLiteral("Memo01"), controls.Box);
        controls.Memo->setObjectName(QStringLiteral("Memo") + number);
        controls.Memo->setGeometry(variant.FreeText);
        controls.Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        controls.Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        controls.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        controls.Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        controls.Memo->setTabChangesFocus(true);
        controls.Memo->hide();
    }
}

void TForm1::ApplyStackingOrder() {
    // Lowest first; the three labels were created first and stay beneath everything.
    const auto box = [this](int question) -> QWidget* {
        return boxes_[static_cast<std::size_t>(question)].Box;
    };
    for (QWidget* widget :
         {box(9), box(10), static_cast<QWidget*>(ename_), box(1), box(2), box(3), box(4), box(5),
          static_cast<QWidget*>(button1_), box(6), box(7), box(8)}) {
        widget->raise();
    }
}

void TForm1::ApplyTabOrder() {
    std::vector<std::pair<int, std::vector<QWidget*>>> stops;
    stops.push_back({kEnameTabOrder, {ename_}});
    stops.push_back({kButton1TabOrder, {button1_}});
    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        const QuestionControls& controls = boxes_[static_cast<std::size_t>(question)];
        std::vector<QWidget*> inside;
        for (QRadioButton* button :
             controls.RadioGroup->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            inside.push_back(button);
        }
        inside.push_back(controls.CheckListBox);
        inside.push_back(controls.Memo != nullptr ? static_cast<QWidget*>(controls.Memo)
                                                  : controls.Edit);
        stops.push_back({RowOf(question).TabOrder, std::move(inside)});
    }
    std::sort(stops.begin(), stops.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* previous = nullptr;
    for (const auto& stop : stops) {
        for (QWidget* widget : stop.second) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
}

void TForm1::FitContentHeight() {
    const bool fifthRow = !boxes_[kFifthRowQuestion].Box->isHidden();
    const QRect& fifth = RowOf(kFifthRowQuestion).Box;
    content_->resize(kClientWidth,
                     fifthRow ? fifth.y() + fifth.height() + kBottomMargin : kClientHeight);
    // The scroll bar gets room of its own instead of covering the right column.
    const int scrollBarWidth =
        fifthRow ? scrollArea_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    resize(kClientWidth + scrollBarWidth, kClientHeight);
}

void TForm1::FormCreate() {
    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        boxes_[static_cast<std::size_t>(question)].Box->hide();
    }

    const questionnaire::QuestionnaireDefinition definition =
        questionnaire::ReadQuestionnaireDefinition();

    SetAutoSizedText(label1_, FromCp932(definition.Title));
    SetAutoSizedText(label2_, FromCp932(definition.Description));
    if (!definition.NamePrompt.empty()) {
        SetAutoSizedText(label3_, FromCp932(definition.NamePrompt));
        // A prompt longer than the space before the field pushes the field to its right,
        // so the pupil can read the whole prompt.
        const int promptEnd = label3_->x() + label3_->width() + kPromptGap;
        ename_->move(std::clamp(promptEnd, kEnameLeft, kEnameMaxLeft), ename_->y());
        ename_->show();
    } else {
        SetAutoSizedText(label3_, QString());
        ename_->hide();
    }

    const std::size_t defined = std::min(definition.Questions.size(),
                                         static_cast<std::size_t>(questionnaire::kMaxQuestions));
    for (std::size_t i = 0; i < defined; ++i) {
        FillQuestion(static_cast<int>(i) + 1, definition.Questions[i]);
    }

    for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
        if (questionKinds_[static_cast<std::size_t>(question)] != QuestionKind::None) {
            boxes_[static_cast<std::size_t>(question)].Box->show();
        }
    }
}

void TForm1::FillQuestion(int question, const questionnaire::QuestionDefinition& definition) {
    QuestionControls& controls = boxes_[static_cast<std::size_t>(question)];
    QWidget* freeText =
        controls.Memo != nullptr ? static_cast<QWidget*>(controls.Memo) : controls.Edit;
    controls.RadioGroup->setVisible(definition.Kind == QuestionKind::SingleChoice);
    controls.CheckListBox->setVisible(definition.Kind == QuestionKind::MultipleChoice);
    freeText->setVisible(definition.Kind == QuestionKind::FreeText);

    switch (definition.Kind) {
        case QuestionKind::SingleChoice:
            controls.Hint->setText(QStringLiteral("一つ選択"));
            for (const std::string& choice : definition.Choices) {
                new QRadioButton(Literal(FromCp932(choice)), controls.RadioGroup);
            }
            ArrangeRadioButtons(controls.RadioGroup);
            break;
        case QuestionKind::MultipleChoice:
            controls.Hint->setText(QStringLiteral("複数選択可"));
            for (const std::string& choice : definition.Choices) {
                auto* item = new QListWidgetItem(FromCp932(choice), controls.CheckListBox);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            break;
        case QuestionKind::FreeText:
            controls.Hint->setText(QStringLiteral("ここに入力"));
            if (controls.Memo != nullptr) {
                controls.Memo->clear();
            } else {
                controls.Edit->clear();
            }
            break;
        case QuestionKind::None:
            return;
    }
    questionKinds_[static_cast<std::size_t>(question)] = definition.Kind;

    const QString text = FromCp932(definition.Text);
    if (controls.Title != nullptr) {
        controls.Title->setText(text);
    } else {
        controls.Box->setTitle(Literal(text));
    }
}

void TForm1::Button1Click() {
    window_common::RunGuarded(messages_, ApplicationTitle(), [this] {
        questionnaire::AnswerSheet sheet;
        sheet.ComputerName = questionnaire::ComputerName();
        sheet.RespondentName = ToCp932(WithoutLineBreaks(ename_->text()));
        for (int question = 1; question <= questionnaire::kMaxQuestions; ++question) {
            const QuestionControls& controls = boxes_[static_cast<std::size_t>(question)];
            const QuestionKind kind = questionKinds_[static_cast<std::size_t>(question)];
            switch (kind) {
                case QuestionKind::SingleChoice:
                    sheet.Sections.push_back(
                        {question, kind, SelectedFlags(*controls.RadioGroup), {}});
                    break;
                case QuestionKind::MultipleChoice:
                    sheet.Sections.push_back(
                        {question, kind, CheckedFlags(*controls.CheckListBox), {}});
                    break;
                case QuestionKind::FreeText: {
                    const QString typed = controls.Memo != nullptr ? controls.Memo->toPlainText()
                                                                   : controls.Edit->text();
                    sheet.Sections.push_back(
                        {question, kind, {}, ToCp932(WithoutLineBreaks(typed))});
                    break;
                }
                case QuestionKind::None:
                    break;
            }
        }
        questionnaire::WriteAnswerFile(sheet);
        messages_.ShowMessage(ApplicationTitle(), QStringLiteral("送信しました"));
    });
}
