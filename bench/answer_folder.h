// Working folders for the measurements: a ten-question questionnaire and answer files
// exactly as Dovrel writes them. test_support::WorkingFolderScope makes one the working folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "support/temporary_folder.h"

namespace bench {

// The bytes of a data.txt with ten questions: single choice, multiple choice and free text
// mixed, five choices each where there are choices.
std::string TenQuestionDefinition();

// A fresh folder under the temporary folder holding data.txt and the given number of answer
// files, made once and removed when the object goes.
class AnswerFolder {
  public:
    explicit AnswerFolder(std::size_t answerFiles);

    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::size_t AnswerFiles() const { return answerFiles_; }

  private:
    test_support::TemporaryFolder folder_;
    std::size_t answerFiles_;
};

}  // namespace bench
