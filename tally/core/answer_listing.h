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

// The names of two listings as ListAnswerFiles() gives them, each name once, in that order.
std::vector<std::string> ListedInEither(const std::vector<std::string>& first,
                                        const std::vector<std::string>& second);

// An answer file as a deletion lists it: its name and which file it was when listed.
struct ListedAnswerFile {
    std::string Name;
    questionnaire::platform::FileIdentity Identity;
};

// The answer files of the working folder as ListAnswerFiles() lists them, each with its identity.
std::vector<ListedAnswerFile> ListAnswerFilesForDeletion();

// Deletes each listed answer file that is still the file listed: an answer written under its
// name after the listing stays. Read-only files and failures are passed over silently.
void DeleteListedAnswerFiles(const std::vector<ListedAnswerFile>& listed);

// Lists the answer files and deletes them.
void DeleteAnswerFiles();

}  // namespace tally
