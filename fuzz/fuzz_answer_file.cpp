// Any bytes read as an answer file give exactly what a small model of the tally's reading
// rules gives: the row's slots, every refresh and free-text answer the display is told in
// order, the totals, and where a value line that is no integer stops the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "questionnaire/errors.h"
#include "tally/core/no_display.h"
#include "tally/core/tally_run.h"

namespace {

struct Outcome {
    tally::AnswerRow Row;
    tally::TallyTotals Sums;
    std::vector<std::string> Calls;
    std::optional<std::string> NotAnInteger;  // the line that stopped the file

    bool operator==(const Outcome&) const = default;
};

std::string RefreshCall(int q, const tally::ChoiceTotals& totals) {
    std::string call = "R" + std::to_string(q);
    for (const auto total : totals) {
        call += " " + std::to_string(total);
    }
    return call;
}

// Records what the run shows of the file: its totals and free-text answers.
class RecordingDisplay : public tally::NoDisplay {
  public:
    explicit RecordingDisplay(std::vector<std::string>& calls) : calls_(calls) {}
    void RefreshQuestion(int q, const tally::ChoiceTotals& totals) override {
        calls_.push_back(RefreshCall(q, totals));
    }
    void AppendFreeTextAnswer(int q, const std::string& answer) override {
        calls_.push_back("T" + std::to_string(q) + " " + answer);
    }

  private:
    std::vector<std::string>& calls_;
};

bool StartsWith(const std::string& line, std::string_view prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const std::string& line, std::string_view part) {
    return line.find(part) != std::string::npos;
}

// The reading of one answer file, step by step as the rules tell it, over its first 201 lines.
Outcome Model(std::string_view bytes) {
    const std::vector<std::string> lines = model::Lines(bytes, 201);
    const std::size_t n = lines.size();
    const auto line = [&](std::size_t p) { return lines[p - 1]; };
    Outcome outcome;
    outcome.Row[1] = n >= 1 ? line(1) : "";
    outcome.Row[2] = n >= 2 ? line(2) : "";
    // The respondent's name is free text, never a section header.
    std::size_t p = 3;
    while (p <= n && !StartsWith(line(p), "[Q")) {
        ++p;
    }
    for (int q = 1; q <= 10; ++q) {
        if (p > n) {
            break;
        }
        auto& totals = outcome.Sums[q];
        if (Contains(line(p), "R]") || Contains(line(p), "C]")) {
            ++p;
            for (int k = 1;
                 p <= n && k <= 5 && !StartsWith(line(p), "[Q") && !StartsWith(line(p), "[END]");
                 ++k, ++p) {
                const auto value = model::Integer(line(p));
                if (!value) {
                    outcome.NotAnInteger = line(p);
                    return outcome;
                }
                outcome.Row[static_cast<std::size_t>(5 * q + k)] = line(p);
                totals[k] += *value;
            }
            outcome.Calls.push_back(RefreshCall(q, totals));
        } else if (Contains(line(p), "T]")) {
            ++p;
            // The answer is only an answer: the next header is looked for after it.
            const std::string answer = p <= n ? line(p++) : "";
            outcome.Row[static_cast<std::size_t>(5 * q + 1)] = answer;
            outcome.Calls.push_back("T" + std::to_string(q) + " " + answer);
        }
        while (p <= n && !StartsWith(line(p), "[Q")) {
            ++p;
        }
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Outcome real;
    RecordingDisplay display(real.Calls);
    try {
        tally::TallyAnswerFile(input, real.Row, real.Sums, display);
    } catch (const questionnaire::NotAnIntegerError& error) {
        real.NotAnInteger = error.Text();
    }
    model::Require(real == Model(input));
    return 0;
}
