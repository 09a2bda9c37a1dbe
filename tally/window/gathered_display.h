// A tally run refreshes a question after every answer file. While it runs nothing is
// painted, so its refreshes are gathered and shown once, at its end or where it fails: the
// user sees the same, and a long run is not spent re-laying out labels.
#pragma once

#include <QStringList>
#include <array>
#include <optional>

#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"

namespace tally {

// What the list view shows of a tally run.
class ListViewResults {
  public:
    virtual ~ListViewResults() = default;
    virtual void PrepareListView() = 0;
    virtual void ShowAnswerFileCount(std::size_t count) = 0;
    virtual void ShowTotals(int question, const ChoiceTotals& totals) = 0;
    virtual void AppendAnswers(int question, const QStringList& answers) = 0;
};

// The display of one tally run: shows what it gathered when it goes out of scope, also when
// the run ended with an error, so the error box finds the list view as far as the run got.
class GatheredDisplay final : public TallyDisplay {
  public:
    explicit GatheredDisplay(ListViewResults& shown) : shown_(shown) {}
    GatheredDisplay(const GatheredDisplay&) = delete;
    GatheredDisplay& operator=(const GatheredDisplay&) = delete;
    ~GatheredDisplay() override;

    void PrepareListView() override { shown_.PrepareListView(); }
    void ShowAnswerFileCount(std::size_t count) override { shown_.ShowAnswerFileCount(count); }
    void RefreshQuestion(int question, const ChoiceTotals& totals) override;
    void AppendFreeTextAnswer(int question, const std::string& answer) override;

  private:
    ListViewResults& shown_;
    std::array<std::optional<ChoiceTotals>, kMaxQuestions + 1> totals_{};
    std::array<QStringList, kMaxQuestions + 1> answers_{};
};

}  // namespace tally
