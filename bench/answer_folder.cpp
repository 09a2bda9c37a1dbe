/*
 * Makes the input for the measurements: a ten-question definition as data.txt and one answer file
 * for each pupil. The constructor parses the same bytes it writes, so the answers from MakeSheet
 * fit the questions. One random generator runs through all the sheets in turn, so a change to how
 * many numbers one sheet draws changes the sheets after it. File names and contents come from the
 * questionnaire code's own AnswerFileName and FormatAnswerFile.
 */
#include "answer_folder.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/platform/platform.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using questionnaire::QuestionKind;

std::string Cp932(std::string_view utf8) {
    return questionnaire::platform::Utf8ToCp932(utf8);
}

// A file that could not be opened ends in the same exception, because writing to it sets the
// failure state tested below.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// One pupil's answers: one choice for single choice, any of them for multiple choice,
// a sentence of ordinary length for free text.
questionnaire::AnswerSheet MakeSheet(const questionnaire::QuestionnaireDefinition& definition,
                                     std::size_t pupil, std::mt19937& random) {
    char computer[32];
    // Pupil 0 becomes PC-00001. The number differs for each pupil, and so does the computer name
    // from which the file name is made.
    std::snprintf(computer, sizeof computer, "PC-%05zu", pupil + 1);
    questionnaire::AnswerSheet sheet;
    sheet.ComputerName = computer;
    // Seat numbers run from 1 to 40 and start again: pupil 39 gets 40 and pupil 40 gets 1.
    sheet.RespondentName = std::to_string(pupil % 40 + 1) + Cp932("番 山田 花子");
    int question = 0;
    for (const questionnaire::QuestionDefinition& defined : definition.Questions) {
        questionnaire::AnswerSection section;
        section.Question = ++question;
        section.Kind = defined.Kind;
        const std::size_t choices = defined.Choices.size();
        if (defined.Kind == QuestionKind::FreeText) {
            section.Text = Cp932("昼休みにみんなで遊べる時間をもっと増やしてほしいです。") +
                           std::to_string(random() % 100);
        } else if (defined.Kind == QuestionKind::SingleChoice) {
            // At least one choice is needed, since the count is the divisor. The remainder of the
            // raw generator output is the same with every standard library, which a std
            // distribution does not promise.
            section.Flags.assign(choices, false);
            section.Flags[random() % choices] = true;
        } else {
            for (std::size_t k = 0; k < choices; ++k) {
                section.Flags.push_back(random() % 2 == 0);
            }
        }
        sheet.Sections.push_back(std::move(section));
    }
    return sheet;
}

}  // namespace

// Three header lines come first, then each question behind its tag with one choice on each line.
// memory_bench.cpp splits the text at the first "[R]" and writes answers for a single choice, a
// multiple choice and a free text, so the first three questions must keep that order.
std::string TenQuestionDefinition() {
    return Cp932(
        "学級アンケート\n"
        "あてはまるものを選んでください。\n"
        "出席番号と名前\n"
        "[R]朝ごはんを毎日食べていますか。\n毎日\n週に5日\n週に3日\nときどき\n食べない\n"
        "[C]好きな教科はどれですか。\n国語\n算数\n理科\n社会\n体育\n"
        "[T]学級への意見を書いてください。\n"
        "[R]家で勉強する時間は？\n30分より少ない\n30分\n1時間\n2時間\n3時間以上\n"
        "[C]休み時間によくすることは？\n外で遊ぶ\n読書\n話をする\n図書室\n係の仕事\n"
        "[R]夜は何時に寝ますか。\n9時前\n9時\n10時\n11時\n12時より後\n"
        "[C]習い事はどれですか。\n水泳\nピアノ\n習字\nサッカー\n英語\n"
        "[T]楽しかった行事を書いてください。\n"
        "[R]学校は楽しいですか。\nとても楽しい\n楽しい\nふつう\nあまり\n楽しくない\n"
        "[C]家でお手伝いすることは？\n料理\n洗濯\n掃除\n買い物\nペットの世話\n");
}

AnswerFolder::AnswerFolder(std::size_t answerFiles)
    : folder_("questionnaire-bench-" + std::to_string(answerFiles) + "-"),
      answerFiles_(answerFiles) {
    const fs::path& path = folder_.Path();

    const std::string definitionBytes = TenQuestionDefinition();
    WriteFile(path / "data.txt", definitionBytes);
    const questionnaire::QuestionnaireDefinition definition =
        questionnaire::ParseQuestionnaireDefinition(definitionBytes);
    // The same answers on every run, so figures of two runs compare.
    std::mt19937 random(20240401);
    // With 0 answer files the folder holds data.txt alone, which is how memory_bench.cpp uses it.
    for (std::size_t pupil = 0; pupil < answerFiles; ++pupil) {
        const questionnaire::AnswerSheet sheet = MakeSheet(definition, pupil, random);
        WriteFile(path / questionnaire::AnswerFileName(sheet.ComputerName),
                  questionnaire::FormatAnswerFile(sheet));
    }
}

}  // namespace bench
