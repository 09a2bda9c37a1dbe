// A tally run refreshes a question after every answer file. While it runs nothing is
// painted, so its refreshes are gathered and shown once, at its end or where it fails: the
// user sees the same, and a long run is not spent re-laying out labels.
#pragma once

#include <QStringList>
#include <optional>

#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"
#include "tally_layout.h"

namespace tally {

// The display of one tally run on the list view: shows what it gathered when it goes out of
// scope, also when the run ended with an error, so the error box finds the list view as far as
// the run got.
class GatheredDisplay final : public TallyDisplay {
  public:
    explicit GatheredDisplay(TallyLayout& ui) : ui_(ui) {}
    GatheredDisplay(const GatheredDisplay&) = delete;
    GatheredDisplay& operator=(const GatheredDisplay&) = delete;
    ~GatheredDisplay() override;

    void PrepareListView() override;
    void ShowAnswerFileCount(std::size_t count) override;
    void RefreshQuestion(int question, const ChoiceTotals& totals) override;
    void AppendFreeTextAnswer(int question, const std::string& answer) override;

  private:
    void ShowTotals(int question, const ChoiceTotals& totals);

    TallyLayout& ui_;
    questionnaire::QuestionTable<std::optional<ChoiceTotals>, kMaxQuestions> totals_;
    questionnaire::QuestionTable<QStringList, kMaxQuestions> answers_;
};

}  // namespace tally
