// What each stress test of the folder starts from: a fresh working folder holding the load
// test's data.txt, the definition read back from it, and the run's seed, which every failure
// shows so that a run can be told apart from the next.
#pragma once

#include <cstdint>
#include <random>

#include "questionnaire/definition.h"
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

}  // namespace stress
