// The answer window's controls, under the names the questionnaire's forms have always used,
// at their places, sizes, fonts, tab order and stacking. The window keeps the behaviour.
#pragma once

#include <QString>
#include <vector>

#include "window_common/caption_label.h"
#include "window_common/flat_group_box.h"
#include "window_common/scrolling_body.h"
#include "window_common/window_layout.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace answer {

using window_common::CaptionLabel;
using window_common::FlatGroupBox;

// The controls of one question box. lblTitle is null for questions 9 and 10, which show the
// question in the box's own caption; exactly one of Memo and Edit is set.
struct QuestionBoxControls {
    FlatGroupBox* GroupBox = nullptr;
    CaptionLabel* lblTitle = nullptr;
    CaptionLabel* Lbl = nullptr;  // the hint: "一つ選択", "複数選択可" or "ここに入力"
    FlatGroupBox* RadioGroup = nullptr;
    QListWidget* CheckListBox = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLineEdit* Edit = nullptr;

    QWidget* FreeText() const;
    // The controls a pupil answers with, in their tab order: the radio buttons, the check list
    // and the free-text field, of which only the kind of the question is shown.
    std::vector<QWidget*> AnswerControls() const;
};

struct AnswerLayout : window_common::QuestionBoxes<QuestionBoxControls> {
    window_common::ScrollingBody* Body = nullptr;
    CaptionLabel* Label1 = nullptr;
    CaptionLabel* Label2 = nullptr;
    CaptionLabel* Label3 = nullptr;
    QLineEdit* Ename = nullptr;
    QPushButton* Button1 = nullptr;
};

inline constexpr window_common::WindowPlace kWindowPlace{6, 11, 988, 679};

// Builds every control of the window on `window`, as the form lays it out before start-up.
AnswerLayout BuildAnswerLayout(QWidget* window);

// Places the name field right of its prompt when the prompt is longer than its place, clear of
// the send button (again whenever the window's width moves the button).
void PlaceNameField(const AnswerLayout& ui);

// Adds a choice to a radio group and spreads its buttons evenly over one column. The group's
// accessible name, the question, must be set before.
void AddRadioButton(FlatGroupBox* radioGroup, const QString& caption);

// Tab order: the name field, the boxes in their order with the send button after the fifth.
// Radio buttons exist only after start-up, so this runs after it.
void ApplyTabOrder(const AnswerLayout& ui);

}  // namespace answer
