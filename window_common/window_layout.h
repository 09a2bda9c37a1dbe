// What both windows' layouts are made of besides their controls: where the window opens and how
// large it is, and the controls of each question's box by question number.
#pragma once

#include <QPoint>
#include <QSize>

#include "questionnaire/question_table.h"

namespace window_common {

// The window's place and client size as laid out; it opens there, moved and shrunk into the
// screen's available area where it would not fit (see screen_place.h).
struct WindowPlace {
    int Left;
    int Top;
    int ClientWidth;
    int ClientHeight;

    constexpr QPoint Corner() const { return {Left, Top}; }
    constexpr QSize ClientSize() const { return {ClientWidth, ClientHeight}; }
};

// A window's question boxes, one per question, 1 to 10: `BoxControls` are a box's controls.
template <typename BoxControls>
struct QuestionBoxes {
    questionnaire::QuestionTable<BoxControls, questionnaire::kMaxQuestions> Questions;

    BoxControls& Question(int question) { return Questions[question]; }
    const BoxControls& Question(int question) const { return Questions[question]; }
};

}  // namespace window_common
