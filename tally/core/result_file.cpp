#include "result_file.h"

namespace tally {}  // namespace tally
