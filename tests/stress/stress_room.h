// What each stress test of the folder starts from: a fresh working folder holding the load
// test's data.txt, the definition read back from it, and the run's seed, which every failure
// shows so that a run can be told apart from the next.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "support/temporary_folder.h"
#include "support/test_support.h"

namespace stress {

struct StressRoom {
    StressRoom() {
        test_support::WriteBytes("data.txt", DefinitionFileBytes());
        Definition = questionnaire::ReadQuestionnaireDefinition();
    }

    test_support::TemporaryWorkingFolder Folder;
    questionnaire::QuestionnaireDefinition Definition;
    const std::uint64_t Seed = std::random_device{}();
};

// The bytes of a file of the working folder; nothing when it is not there.
inline std::optional<std::string> BytesOf(const std::string& name) {
    try {
        return questionnaire::platform::ReadPlainFile(name);
    } catch (const questionnaire::IoError& error) {
        if (error.SystemCode() != questionnaire::system_error_code::FileNotFound) {
            throw;
        }
        return std::nullopt;
    }
}

}  // namespace stress
