// The tally window: the list view of every question, the single-question view, and the
// buttons that tally, switch views, step through questions and delete the answer files.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"

class QListWidget;
class QPushButton;
class QScrollArea;

namespace window_common {
class MessageBoxes;
}

namespace tally {

class BarLabel;
class Label;
class WhiteBox;

class TForm1 : public QWidget, public TallyDisplay {
    Q_OBJECT
  public:
    explicit TForm1(window_common::MessageBoxes& messages, QWidget* parent = nullptr);

    const TallyTables& Tables() const { return tables_; }

    // The buttons' handlers. Button6 is never shown: the others call its refresh directly.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    // What the tally run changes in the list view.
    void PrepareListView() override;
    void ShowAnswerFileCount(std::size_t count) override;
    void RefreshQuestion(int question, const ChoiceTotals& totals) override;
    void AppendFreeTextAnswer(int question, const std::string& answer) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr int kRows = kMaxChoices;

    struct QuestionControls {
        WhiteBox* Box = nullptr;
        Label* QuestionLabel = nullptr;  // none in boxes 9 and 10: their caption shows the text
        std::array<Label*, kRows> Choices{};
        std::array<Label*, kRows> Counts{};
        std::array<BarLabel*, kRows> Bars{};
        QListWidget* List = nullptr;
    };

    // A tally run refreshes a question after every answer file. While it runs nothing is
    // painted, so its refreshes are gathered and shown once, at its end or where it fails:
    // the user sees the same, and a long run is not spent re-laying out labels.
    class GatheredRefreshes;
    struct PendingRefreshes {
        bool Gathering = false;
        std::array<std::optional<ChoiceTotals>, kMaxQuestions + 1> Totals{};
        std::array<QStringList, kMaxQuestions + 1> Answers{};
    };
    void ShowTotals(int question, const ChoiceTotals& totals);
    void ShowPendingRefreshes() noexcept;

    void FormCreate();
    void BuildControls();
    void BuildQuestionBox(int question);
    void BuildSingleQuestionView();
    void ArrangeStackingAndTabOrder();
    bool SingleQuestionViewShown() const;
    void FitContentHeight();

    window_common::MessageBoxes& messages_;
    TallyTables tables_;
    PendingRefreshes pending_;

    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;

    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* LblSum = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

    std::array<QuestionControls, kMaxQuestions + 1> questions_{};  // indexed 1 to 10

    WhiteBox* GroupBox11 = nullptr;
    Label* Lbl110 = nullptr;
    std::array<Label*, kRows> viewChoices_{};
    std::array<Label*, kRows> viewCounts_{};
    std::array<BarLabel*, kRows> viewBars_{};
    QListWidget* ListBox11 = nullptr;
};

}  // namespace tally
