// Working folders for the measurements: a ten-question questionnaire and answer files
// exactly as Dovrel writes them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace bench {

// The bytes of a data.txt with ten questions: single choice, multiple choice and free text
// mixed, five choices each where there are choices.
std::string TenQuestionDefinition();

// A fresh folder under /tmp holding data.txt and the given number of answer files, made once
// and removed when the object goes.
class AnswerFolder {
  public:
    explicit AnswerFolder(std::size_t answerFiles);
    ~AnswerFolder();
    AnswerFolder(const AnswerFolder&) = delete;
    AnswerFolder& operator=(const AnswerFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::size_t AnswerFiles() const { return answerFiles_; }

  private:
    std::filesystem::path path_;
    std::size_t answerFiles_;
};

// Makes a folder the working folder while the object lives.
class WorkingFolderScope {
  public:
    explicit WorkingFolderScope(const std::filesystem::path& folder);
    ~WorkingFolderScope();
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace bench
