#include "tally_run.h"

namespace tally {}  // namespace tally
