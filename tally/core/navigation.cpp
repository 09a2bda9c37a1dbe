#include "navigation.h"

#include <algorithm>

namespace tally {

int PreviousQuestion(int current) {
    return std::max(current - 1, 1);
}

int NextQuestion(int current, const QuestionKindTable& kinds) {
    const int next = std::min(current + 1, kMaxQuestions);
    if (next < 1 || next > QuestionKindTable::kLast) {
        return next;
    }
    return kinds[next] == QuestionKind::None ? next - 1 : next;
}

}  // namespace tally
