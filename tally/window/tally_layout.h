// The tally window's controls, under the names the questionnaire's forms have always used,
// at their places, sizes, fonts, tab order and stacking. The window keeps the behaviour.
#pragma once

#include <array>

#include "count_bar.h"
#include "tally/core/tally_tables.h"
#include "window_common/scrolling_body.h"
#include "window_common/widgets.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace tally {

using window_common::CaptionLabel;
using window_common::FlatGroupBox;

inline constexpr int kRows = kMaxChoices;
template <typename Control>
using Rows = std::array<Control*, kRows>;

// One question box of the list view. Row k of Lbl, Lbln and Lblg is index k - 1; LblQ0 is
// null in boxes 9 and 10, whose caption shows the question.
struct QuestionBoxControls {
    FlatGroupBox* GroupBox = nullptr;
    CaptionLabel* LblQ0 = nullptr;
    Rows<CaptionLabel> Lbl{};
    Rows<CaptionLabel> Lbln{};
    Rows<CountBar> Lblg{};
    QListWidget* ListBox = nullptr;

    // The rows are seen unless the free-text list lies over them. Rows under the list are kept
    // hidden: what nobody sees, a screen reader should not read out either.
    bool RowsSeen() const;
};

// What a screen reader says of a count or a bar besides its number: its question and choice.
QString RowDescription(const QString& question, const QString& choice);

struct TallyLayout {
    window_common::ScrollingBody* Body = nullptr;
    CaptionLabel* Label1 = nullptr;
    CaptionLabel* Label2 = nullptr;
    CaptionLabel* LblSum = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    questionnaire::QuestionTable<QuestionBoxControls, kMaxQuestions> Questions;

    // The single-question view: Lbl111 … Lbl115, Lbln111 … Lbln115, Lblg111 … Lblg115.
    FlatGroupBox* GroupBox11 = nullptr;
    CaptionLabel* Lbl110 = nullptr;
    Rows<CaptionLabel> Lbl11{};
    Rows<CaptionLabel> Lbln11{};
    Rows<CountBar> Lblg11{};
    QListWidget* ListBox11 = nullptr;

    QuestionBoxControls& Question(int question) { return Questions[question]; }
    const QuestionBoxControls& Question(int question) const { return Questions[question]; }
};

// The window's place and client size; it opens there, moved and shrunk into the screen's
// available area where it would not fit (see window_common/screen_place.h).
inline constexpr int kWindowLeft = 6;
inline constexpr int kWindowTop = 4;
inline constexpr int kClientWidth = 994;
inline constexpr int kClientHeight = 695;
// Choice labels are this wide from the first tally on.
inline constexpr int kTalliedChoiceWidth = 80;

// Builds every control of the window on `window`, as the form lays it out before start-up.
TallyLayout BuildTallyLayout(QWidget* window);

}  // namespace tally
