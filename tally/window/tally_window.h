// The tally window: the list view of every question, the single-question view, and the
// buttons that tally, switch views, step through questions and delete the answer files.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"
#include "tally_layout.h"

namespace window_common {
class MessageBoxes;
}

namespace tally {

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
    bool SingleQuestionViewShown() const;
    void FitContent();

    window_common::MessageBoxes& messages_;
    TallyTables tables_;
    PendingRefreshes pending_;
    TallyLayout ui_;
};

}  // namespace tally
