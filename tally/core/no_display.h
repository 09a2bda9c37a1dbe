// A tally display that shows nothing, for runs measured or checked rather than watched. A display
// that follows only part of a run overrides what it follows.
#pragma once

#include <cstddef>
#include <string>

#include "tally_run.h"

namespace tally {

class NoDisplay : public TallyDisplay {
  public:
    void PrepareListView() override {}
    void ShowAnswerFileCount(std::size_t) override {}
    void RefreshQuestion(int, const ChoiceTotals&) override {}
    void AppendFreeTextAnswer(int, const std::string&) override {}
};

}  // namespace tally
