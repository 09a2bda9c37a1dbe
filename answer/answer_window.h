// The answer window: the questionnaire's title, description and name field, up to ten
// question boxes and the send button. It is filled once from "data.txt" when it is created;
// the send button writes this computer's answer file.
#pragma once

#include <QWidget>
#include <array>

#include "answer_layout.h"
#include "questionnaire/definition.h"
#include "window_common/message_boxes.h"

// The kinds of questions 1 to 10, indexed by question number (0, 11 and 12 stay None).
using questionnaire::QuestionKindTable;

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(window_common::MessageBoxes& messages, QWidget* parent = nullptr);

    const QuestionKindTable& QuestionKinds() const { return questionKinds_; }

  private:
    void FormCreate();
    void FillQuestion(int question, const questionnaire::QuestionDefinition& definition);
    void Button1Click();
    // Asks before characters that code page 932 cannot hold are sent as "?"; true to send.
    bool MaySendUnsendableCharacters(const QString& typed);

    window_common::MessageBoxes& messages_;
    QuestionKindTable questionKinds_{};
    answer::AnswerLayout ui_;
};
