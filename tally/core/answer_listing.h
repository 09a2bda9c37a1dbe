// The answer-file listing of the working folder, shared by the tally run and the deletion.
#pragma once

#include <string>
#include <vector>

#include "questionnaire/platform/platform.h"

namespace tally {

// A plain file (never a link), not hidden, whose name ends in ".ans" (letter case ignored).
// The answer file of a computer without a name, ".ans" itself, counts even where its leading
// dot makes it hidden; the atomic writer's temporary names (".<name>.<writer>.tmp") never do.
bool IsAnswerFile(const questionnaire::platform::FolderEntry& entry);

// The answer files of the working folder, sorted ascending with letter case ignored, ties broken by
// the raw bytes.
std::vector<std::string> ListAnswerFiles();

// Deletes every listed answer file; read-only files and failures are passed over silently.
void DeleteAnswerFiles();

}  // namespace tally
