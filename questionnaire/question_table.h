// The programs' tables are indexed from 1 by question number, as the questions are numbered.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>

namespace questionnaire {

// A table of one entry per question, 1 to LastQuestion, indexed by question number. The
// programs' own tables have always had entries for questions 1 to 12, of which 11 and 12 are
// never used; tables of the window's controls have exactly questions 1 to 10.
template <typename T, int LastQuestion = 12>
class QuestionTable {
  public:
    static constexpr int kLastQuestion = LastQuestion;

    QuestionTable() = default;
    // The entries of questions 1, 2, … in order; questions not named get T's default.
    QuestionTable(std::initializer_list<T> entries) {
        std::copy_n(entries.begin(), std::min(entries.size(), entries_.size() - 1),
                    entries_.begin() + 1);
    }

    template <std::integral Question>
    T& operator[](Question question) {
        return entries_[static_cast<std::size_t>(question)];
    }
    template <std::integral Question>
    const T& operator[](Question question) const {
        return entries_[static_cast<std::size_t>(question)];
    }

    // Every question's entry, 1 to LastQuestion.
    auto begin() { return entries_.begin() + 1; }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin() + 1; }
    auto end() const { return entries_.end(); }

    bool operator==(const QuestionTable&) const = default;

  private:
    std::array<T, static_cast<std::size_t>(LastQuestion) + 1> entries_{};  // entry 0: no question
};

}  // namespace questionnaire
