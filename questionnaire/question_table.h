// The programs' tables are indexed from 1 by question and choice number, as the questions and
// their choices are numbered in every file.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>

namespace questionnaire {

inline constexpr int kMaxQuestions = 10;
inline constexpr int kMaxChoices = 5;

// A table of one entry per number, 1 to Last, indexed by that number.
template <typename T, int Last>
class NumberedTable {
  public:
    static constexpr int kLast = Last;

    constexpr NumberedTable() = default;
    // The entries of numbers 1, 2, … in order; numbers not named get T's default.
    constexpr NumberedTable(std::initializer_list<T> entries) {
        std::copy_n(entries.begin(), std::min(entries.size(), entries_.size() - 1),
                    entries_.begin() + 1);
    }

    template <std::integral Number>
    constexpr T& operator[](Number number) {
        return entries_[static_cast<std::size_t>(number)];
    }
    template <std::integral Number>
    constexpr const T& operator[](Number number) const {
        return entries_[static_cast<std::size_t>(number)];
    }

    // Every number's entry, 1 to Last.
    constexpr auto begin() { return entries_.begin() + 1; }
    constexpr auto end() { return entries_.end(); }
    constexpr auto begin() const { return entries_.begin() + 1; }
    constexpr auto end() const { return entries_.end(); }

    bool operator==(const NumberedTable&) const = default;

  private:
    std::array<T, static_cast<std::size_t>(Last) + 1> entries_{};  // entry 0: no number
};

// One entry per question, indexed by question number. The programs' own tables have always had
// entries for questions 1 to 12, of which 11 and 12 are never used; tables of the window's
// controls have exactly questions 1 to 10.
template <typename T, int LastQuestion = 12>
using QuestionTable = NumberedTable<T, LastQuestion>;

// One entry per choice of a question, 1 to 5, indexed by choice number.
template <typename T>
using ChoiceTable = NumberedTable<T, kMaxChoices>;

}  // namespace questionnaire
