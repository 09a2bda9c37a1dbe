// The answer window: the questionnaire's title, description and name field, up to ten
// question boxes and the send button. It is filled once from "data.txt" when it is created;
// the send button writes this computer's answer file.
#pragma once

#include <QWidget>
#include <array>

#include "questionnaire/definition.h"
#include "window_common/message_boxes.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// The kinds of questions 1 to 10, indexed by question number (0, 11 and 12 stay None).
using QuestionKindTable = std::array<questionnaire::QuestionKind, 13>;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(window_common::MessageBoxes& messages, QWidget* parent = nullptr);

    const QuestionKindTable& QuestionKinds() const { return questionKinds_; }

  private:
    // The controls of one question box; Title is null for questions 9 and 10, which
    // show the question in the box's own caption, and exactly one of Memo and Edit is set.
    struct QuestionControls {
        QGroupBox* Box = nullptr;
        QLabel* Title = nullptr;
        QLabel* Hint = nullptr;
        QGroupBox* RadioGroup = nullptr;
        QListWidget* CheckListBox = nullptr;
        QPlainTextEdit* Memo = nullptr;
        QLineEdit* Edit = nullptr;
    };

    void BuildHeader();
    void BuildQuestionBox(int question);
    void ApplyStackingOrder();
    void ApplyTabOrder();
    void FitContentHeight();
    void FillQuestion(int question, const questionnaire::QuestionDefinition& definition);

    void FormCreate();
    void Button1Click();

    window_common::MessageBoxes& messages_;
    QuestionKindTable questionKinds_{};

    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* ename_ = nullptr;
    QPushButton* button1_ = nullptr;
    std::array<QuestionControls, questionnaire::kMaxQuestions + 1> boxes_{};  // index 1 to 10
};
