// The tally window: the list view of every question, the single-question view, and the
// buttons that tally, switch views, step through questions and delete the answer files.
#pragma once

#include <QWidget>

#include "tally/core/tally_tables.h"
#include "tally_layout.h"

namespace window_common {
class MessageBoxes;
}

namespace tally {

class TForm1 : public QWidget {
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

  private:
    void FormCreate();
    bool SingleQuestionViewShown() const;
    void FitContent();

    window_common::MessageBoxes& messages_;
    TallyTables tables_;
    TallyLayout ui_;
};

}  // namespace tally
