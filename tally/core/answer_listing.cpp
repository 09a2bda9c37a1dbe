#include "answer_listing.h"

namespace tally {}  // namespace tally
