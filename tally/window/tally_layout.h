// The tally window's controls, under the names the questionnaire's forms have always used,
// at their places, sizes, fonts, tab order and stacking. The window keeps the behaviour.
#pragma once

#include "count_bar.h"
#include "tally/core/tally_tables.h"
#include "window_common/caption_label.h"
#include "window_common/flat_group_box.h"
#include "window_common/scrolling_body.h"
#include "window_common/window_layout.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace tally {

using window_common::CaptionLabel;
using window_common::FlatGroupBox;

// A question's rows of one kind of control, one per choice, indexed by choice number.
template <typename Control>
using Rows = questionnaire::ChoiceTable<Control*>;

// One question box of the list view. LblQ0 is null in boxes 9 and 10, whose caption shows the
// question.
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

struct TallyLayout : window_common::QuestionBoxes<QuestionBoxControls> {
    window_common::ScrollingBody* Body = nullptr;
    CaptionLabel* Label1 = nullptr;
    CaptionLabel* Label2 = nullptr;
    CaptionLabel* LblSum = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

    // The single-question view: Lbl111 … Lbl115, Lbln111 … Lbln115, Lblg111 … Lblg115.
    FlatGroupBox* GroupBox11 = nullptr;
    CaptionLabel* Lbl110 = nullptr;
    Rows<CaptionLabel> Lbl11{};
    Rows<CaptionLabel> Lbln11{};
    Rows<CountBar> Lblg11{};
    QListWidget* ListBox11 = nullptr;
};

inline constexpr window_common::WindowPlace kWindowPlace{6, 4, 994, 695};
// Choice labels are this wide from the first tally on.
inline constexpr int kTalliedChoiceWidth = 80;

// Builds every control of the window on `window`, as the form lays it out before start-up.
TallyLayout BuildTallyLayout(QWidget* window);

}  // namespace tally
