// Compiled, not run: a table of one entry per number takes a list only with exactly one entry
// for each number. TABLE_LIST picks the list; every other one must fail to compile.
#include "questionnaire/question_table.h"

namespace {

struct Place {
    int Left;
    int Top;
};

#if TABLE_LIST == 1  // every number
constexpr questionnaire::ChoiceTable<int> kTops = {112, 206, 300, 394, 488};
constexpr questionnaire::QuestionTable<Place, 3> kPlaces = {{{8, 96}, {8, 240}, {504, 96}}};
static_assert(kTops[5] == 488 && kPlaces[3].Left == 504);
#elif TABLE_LIST == 2  // one entry short
constexpr questionnaire::ChoiceTable<int> kTops = {112, 206, 300, 394};
#elif TABLE_LIST == 3  // one entry too many
constexpr questionnaire::ChoiceTable<int> kTops = {112, 206, 300, 394, 488, 582};
#elif TABLE_LIST == 4  // braced entries, one short
constexpr questionnaire::QuestionTable<Place, 3> kPlaces = {{{8, 96}, {8, 240}}};
#endif

}  // namespace
