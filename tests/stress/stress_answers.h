// The questionnaire of the load test and the answers each simulated computer submits. The
// writer program and the test compile the same functions, so the test knows every sheet a
// writer may have left in the folder.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/platform/platform.h"

namespace stress {

// data.txt (CP932, CR LF): four single-choice questions with five choices, three
// multiple-choice questions with three to five, three free-text questions (10 among them).
inline std::string DefinitionFileBytes() {
    static constexpr std::string_view kLines[] = {
        "負荷試験アンケート",
        "全員が同時に送信します。",
        "氏名",
        "[R]好きな教科は",
        "国語",
        "数学",
        "理科",
        "社会",
        "英語",
        "[C]家で使う道具は",
        "鉛筆",
        "定規",
        "消しゴム",
        "[T]今日の感想",
        "[R]通学の方法は",
        "徒歩",
        "自転車",
        "バス",
        "電車",
        "その他",
        "[C]好きな季節は",
        "春",
        "夏",
        "秋",
        "冬",
        "特になし",
        "[R]朝ごはんは",
        "ご飯",
        "パン",
        "麺",
        "果物",
        "食べない",
        "[T]先生へひとこと",
        "[C]入っている部活は",
        "運動部",
        "文化部",
        "委員会",
        "なし",
        "[R]睡眠時間は",
        "6時間未満",
        "6時間",
        "7時間",
        "8時間",
        "9時間以上",
        "[T]将来の夢",
    };
    std::string bytes;
    for (const std::string_view line : kLines) {
        bytes += questionnaire::platform::Utf8ToCp932(line);
        bytes += "\r\n";
    }
    return bytes;
}

// A well-mixed 64-bit value of (seed, computer name, submit, question): FNV-1a over the
// inputs, then the splitmix64 finaliser.
inline std::uint64_t Mix(std::uint64_t seed, std::string_view computerName, int submit,
                         int question) {
    std::uint64_t h = 14695981039346656037ull ^ seed;
    const auto add = [&h](std::uint64_t byte) {
        h ^= byte & 0xFF;
        h *= 1099511628211ull;
    };
    for (const char c : computerName) {
        add(static_cast<unsigned char>(c));
    }
    for (int shift = 0; shift < 32; shift += 8) {
        add(static_cast<std::uint64_t>(submit) >> shift);
        add(static_cast<std::uint64_t>(question) >> shift);
    }
    h += 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// The free-text answer of one question. The answer to the first free-text question names the
// computer and the submit, so that no two submits write the same file. Lengths vary from
// submit to submit, and some answers hold a comma, a double quote or a CP932 character whose
// second byte is a backslash, so a torn or re-encoded file cannot pass for a whole one.
inline std::string FreeTextAnswer(std::string_view computerName, int submit, int question,
                                  std::uint64_t h) {
    using questionnaire::platform::Utf8ToCp932;
    std::string text;
    if (question == 3) {
        text = std::string(computerName) + Utf8ToCp932("の") + std::to_string(submit + 1) +
               Utf8ToCp932("回目の送信です。");
        for (std::uint64_t i = 0; i < h % 6; ++i) {
            text += Utf8ToCp932("とても楽しかった。");
        }
    } else if (h % 5 != 0) {  // one in five left empty
        static constexpr std::string_view kPhrases[] = {"ソフトボール部です",    "表計算を覚えたい",
                                                        "\"楽しい\",\"難しい\"", "はい、いいえ",
                                                        "プログラマー",          "ＡＢＣ１２３"};
        const std::size_t count = static_cast<std::size_t>(h >> 8) % 4 + 1;
        for (std::size_t i = 0; i < count; ++i) {
            text += Utf8ToCp932(kPhrases[(h >> (16 + 4 * i)) % std::size(kPhrases)]);
        }
    }
    return text;
}

// The sheet that the computer sends at its submit-th press (counted from 0), for the given
// questionnaire. A single-choice question is sometimes left unanswered.
inline questionnaire::AnswerSheet SubmittedSheet(
    const questionnaire::QuestionnaireDefinition& definition, std::string_view computerName,
    int submit, std::uint64_t seed) {
    using questionnaire::QuestionKind;
    questionnaire::AnswerSheet sheet;
    sheet.ComputerName = std::string(computerName);
    if (Mix(seed, computerName, submit, 0) % 4 != 0) {
        sheet.RespondentName =
            questionnaire::platform::Utf8ToCp932("生徒") + std::string(computerName);
    }
    for (std::size_t i = 0; i < definition.Questions.size(); ++i) {
        const questionnaire::QuestionDefinition& question = definition.Questions[i];
        const int number = static_cast<int>(i) + 1;
        const std::uint64_t h = Mix(seed, computerName, submit, number);
        questionnaire::AnswerSection section;
        section.Question = number;
        section.Kind = question.Kind;
        const std::size_t choices = question.Choices.size();
        if (question.Kind == QuestionKind::SingleChoice) {
            section.Flags.assign(choices, false);
            const std::size_t picked = h % (choices + 1);  // == choices: none picked
            if (picked < choices) {
                section.Flags[picked] = true;
            }
        } else if (question.Kind == QuestionKind::MultipleChoice) {
            for (std::size_t k = 0; k < choices; ++k) {
                section.Flags.push_back(((h >> k) & 1) != 0);
            }
        } else {
            section.Text = FreeTextAnswer(computerName, submit, number, h);
        }
        sheet.Sections.push_back(std::move(section));
    }
    return sheet;
}

}  // namespace stress
