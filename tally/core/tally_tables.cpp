#include "tally_tables.h"

namespace tally {}  // namespace tally
