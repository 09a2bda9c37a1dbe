#include "definition.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "errors.h"
#include "platform/platform.h"
#include "text_file.h"

namespace questionnaire {

namespace {

constexpr std::size_t kMarkerLength = 3;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The kind a marker line opens; None for every other line. Exact, case-sensitive, first three
// bytes.
QuestionKind MarkerKind(std::string_view line) {
    if (line.size() < kMarkerLength || line[0] != '[' || line[2] != ']') {
        return QuestionKind::None;
    }
    switch (line[1]) {
        case 'R':
            return QuestionKind::SingleChoice;
        case 'C':
            return QuestionKind::MultipleChoice;
        case 'T':
            return QuestionKind::FreeText;
        default:
            return QuestionKind::None;
    }
}

// Watches every byte read from data.txt to tell whether it is UTF-8 (as Notepad saves it
// today) rather than code page 932: a byte-order mark at the start, or only well-formed UTF-8
// with at least one character of three or four bytes (every kana and kanji is one). Code page
// 932 text breaks UTF-8's rules almost at once: its lead bytes 0x81 to 0x9F (all kana, most
// kanji) can only continue a UTF-8 character. Two half-width kana can form a well-formed
// two-byte UTF-8 character, which is why two-byte characters alone never make a file UTF-8.
//
// The decision rests on the file's first kEncodingSampleBytes, whatever else is read: a long
// description or many lines before the first question decide nothing more.
class Utf8Watch {
  public:
    static constexpr std::size_t kEncodingSampleBytes = 64 * 1024;

    void See(std::string_view bytes) {
        bytes = bytes.substr(0, SampleBytesLeft());
        sampled_ += bytes.size();
        if (!wellFormed_ && seen_ >= kUtf8ByteOrderMark.size()) {
            return;  // decided: code page 932
        }
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (seen_ < kUtf8ByteOrderMark.size()) {
                startsWithMark_ = startsWithMark_ && c == kUtf8ByteOrderMark[seen_];
                ++seen_;
            }
            if (!wellFormed_) {
                continue;
            }
            if (pending_ > 0) {
                if (byte < low_ || byte > high_) {
                    wellFormed_ = false;
                }
                low_ = 0x80;
                high_ = 0xBF;
                --pending_;
                continue;
            }
            if (byte < 0x80) {
                continue;
            }
            // The second byte's range rules out overlong forms, surrogates and values past
            // U+10FFFF.
            low_ = 0x80;
            high_ = 0xBF;
            if (byte >= 0xC2 && byte <= 0xDF) {
                pending_ = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                longCharacter_ = true;
                pending_ = 2;
                low_ = byte == 0xE0 ? 0xA0 : 0x80;
                high_ = byte == 0xED ? 0x9F : 0xBF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                longCharacter_ = true;
                pending_ = 3;
                low_ = byte == 0xF0 ? 0x90 : 0x80;
                high_ = byte == 0xF4 ? 0x8F : 0xBF;
            } else {
                wellFormed_ = false;
            }
        }
    }
    std::size_t SampleBytesLeft() const { return kEncodingSampleBytes - sampled_; }
    // Whether the bytes seen are UTF-8. A character cut off where the sample or the file ends
    // counts as whole.
    bool IsUtf8() const { return StartsWithByteOrderMark() || (wellFormed_ && longCharacter_); }
    bool StartsWithByteOrderMark() const {
        return seen_ >= kUtf8ByteOrderMark.size() && startsWithMark_;
    }

  private:
    std::size_t sampled_ = 0;
    std::size_t seen_ = 0;
    bool startsWithMark_ = true;
    bool wellFormed_ = true;
    bool longCharacter_ = false;
    int pending_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

// The definition's texts as read, before any conversion.
QuestionnaireDefinition ReadLines(TextLineReader& reader) {
    QuestionnaireDefinition definition;
    bool atLine = reader.NextLine();
    for (std::string* header :
         {&definition.Title, &definition.Description, &definition.NamePrompt}) {
        if (!atLine) {
            break;
        }
        *header = reader.Line();
        atLine = reader.NextLine();
    }
    // Lines past the end of the file read as empty; reading stops after the tenth question.
    while (definition.Questions.size() < kMaxQuestions) {
        while (atLine && MarkerKind(reader.Line()) == QuestionKind::None) {
            atLine = reader.NextLineStartingWith('[');
        }
        if (!atLine) {
            break;
        }
        QuestionDefinition& question = definition.Questions.emplace_back();
        question.Kind = MarkerKind(reader.Line());
        question.Text = reader.Line().substr(kMarkerLength);
        atLine = reader.NextLine();
        if (IsChoiceKind(question.Kind)) {
            while (question.Choices.size() < kMaxChoices && atLine && !reader.Line().empty() &&
                   MarkerKind(reader.Line()) == QuestionKind::None) {
                question.Choices.emplace_back(reader.Line());
                atLine = reader.NextLine();
            }
        }
    }
    return definition;
}

void ConvertFromUtf8(std::string& text) {
    text = platform::Utf8ToCp932(text);
}

}  // namespace

QuestionnaireDefinition ReadQuestionnaireDefinition(const ByteSource& fileBytes) {
    // UTF-16 with its mark is read as the same text in UTF-8 with its mark.
    const ByteSource source = Utf16AsUtf8(fileBytes);
    Utf8Watch watch;
    TextLineReader reader([&](char* buffer, std::size_t size) {
        const std::size_t count = source(buffer, size);
        watch.See(std::string_view(buffer, count));
        return count;
    });
    QuestionnaireDefinition definition = ReadLines(reader);
    // Reading may have stopped early: the rest of the sample is still looked at.
    char rest[4096];
    while (watch.SampleBytesLeft() > 0) {
        const std::size_t count = source(rest, std::min(sizeof rest, watch.SampleBytesLeft()));
        if (count == 0) {
            break;
        }
        watch.See(std::string_view(rest, count));
    }
    if (!watch.IsUtf8()) {
        return definition;
    }
    // The marker and line structure is ASCII in both encodings, so converting the texts read
    // is converting the lines first.
    if (watch.StartsWithByteOrderMark() && definition.Title.starts_with(kUtf8ByteOrderMark)) {
        definition.Title.erase(0, kUtf8ByteOrderMark.size());
    }
    for (std::string* text : {&definition.Title, &definition.Description, &definition.NamePrompt}) {
        ConvertFromUtf8(*text);
    }
    for (QuestionDefinition& question : definition.Questions) {
        ConvertFromUtf8(question.Text);
        for (std::string& choice : question.Choices) {
            ConvertFromUtf8(choice);
        }
    }
    return definition;
}

QuestionnaireDefinition ParseQuestionnaireDefinition(std::string_view bytes) {
    return ReadQuestionnaireDefinition(SourceOfBytes(bytes));
}

QuestionnaireDefinition ReadQuestionnaireDefinition() {
    const std::string fileName = platform::FileNameFromText(kDefinitionFileName);
    try {
        platform::InputFile file{fileName};
        file.RequirePlainFile();
        return ReadQuestionnaireDefinition(
            [&file](char* buffer, std::size_t size) { return file.Read(buffer, size); });
    } catch (...) {
        // Most often the program was started in another folder: the box says which.
        RethrowNamingFile(fileName, FileNaming::InWorkingFolder);
    }
}

}  // namespace questionnaire
