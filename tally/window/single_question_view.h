// The single-question view computes nothing: it copies the list view's captions, counts, bars
// and free-text answers of the current question, so the list view stays the one store of the
// results shown.
#pragma once

#include "tally/core/tally_tables.h"
#include "tally_layout.h"

namespace tally {

// Shows the current question of the tables in the single-question view, as the list view
// shows it.
void ShowSingleQuestion(TallyLayout& ui, const TallyTables& tables);

}  // namespace tally
