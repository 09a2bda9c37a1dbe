// The answer-file listing of the working folder, shared by the tally run and the deletion.
#pragma once

#include <string>
#include <vector>

namespace tally {

// The plain, not hidden files of the working folder whose names end in ".ans" (letter case
// ignored), sorted ascending with letter case ignored, ties broken by the raw bytes.
std::vector<std::string> ListAnswerFiles();

// Deletes every listed answer file; read-only files and failures are passed over silently.
void DeleteAnswerFiles();

}  // namespace tally
