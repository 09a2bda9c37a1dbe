// A tally display that shows nothing: the tally core alone.
#pragma once

#include <string>

#include "tally/core/tally_run.h"

namespace bench {

class NoDisplay : public tally::TallyDisplay {
  public:
    void PrepareListView() override {}
    void ShowAnswerFileCount(std::size_t) override {}
    void RefreshQuestion(int, const tally::ChoiceTotals&) override {}
    void AppendFreeTextAnswer(int, const std::string&) override {}
};

}  // namespace bench
