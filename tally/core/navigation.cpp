#include "navigation.h"

#include <algorithm>

namespace tally {

int PreviousQuestion(int current) {
    return std::max(current - 1, 1);
}

int NextQuestion(int current, const QuestionKindTable& kinds) {
    const int next = std::min(current + 1, kMaxQuestions);
    if (next < 0 || next >= static_cast<int>(kinds.size())) {
        return next;
    }
    return kinds[static_cast<std::size_t>(next)] == QuestionKind::None ? next - 1 : next;
}

}  // namespace tally
