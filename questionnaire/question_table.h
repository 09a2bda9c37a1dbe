// The programs' tables are indexed from 1 by question and choice number, as the questions and
// their choices are numbered in every file.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace questionnaire {

inline constexpr int kMaxQuestions = 10;
inline constexpr int kMaxChoices = 5;

namespace numbered_table_detail {

template <typename T, std::size_t>
using Entry = T;

// The entries and a constructor taking exactly one entry per number, 1 to Last, in order.
template <typename T, typename Numbers>
class Storage;

template <typename T, std::size_t... Numbers>
class Storage<T, std::index_sequence<Numbers...>> {
  public:
    constexpr Storage() = default;
    constexpr Storage(Entry<T, Numbers>... entries)  // NOLINT(google-explicit-constructor)
        : entries_{T{}, std::move(entries)...} {}

  protected:
    std::array<T, sizeof...(Numbers) + 1> entries_{};  // entry 0: no number
};

// Entries of T, but not one for each number 1 to Last.
template <typename T, int Last, typename... Entries>
concept ListOfAnotherLength = sizeof...(Entries) > 0 && sizeof...(Entries) != std::size_t{Last} &&
                              (std::convertible_to<Entries, T> && ...);

}  // namespace numbered_table_detail

// A table of one entry per number, 1 to Last, indexed by that number. A list of entries must
// name every number, `{a, b, …}` with exactly Last entries: a list of another length does not
// compile, so that raising a limit never leaves a number without its entry.
template <typename T, int Last>
class NumberedTable
    : public numbered_table_detail::Storage<T, std::make_index_sequence<std::size_t{Last}>> {
    using Storage = numbered_table_detail::Storage<T, std::make_index_sequence<std::size_t{Last}>>;

  public:
    static constexpr int kLast = Last;

    using Storage::Storage;

    // A list of braced entries, written in double braces, `{{{…}, {…}, …}}`, so that a list
    // of another length is refused with the reason below.
    template <std::size_t Count>
    constexpr NumberedTable(T (&&entries)[Count]) {  // NOLINT(google-explicit-constructor)
        static_assert(Count == std::size_t{Last},
                      "a numbered table's list needs exactly one entry for each number 1 to Last");
        std::move(std::begin(entries), std::end(entries), this->entries_.begin() + 1);
    }

    // A list of another length, where its entries' types can be told.
    template <typename... Entries>
    requires numbered_table_detail::ListOfAnotherLength<T, Last, Entries...>
    constexpr NumberedTable(Entries&&...) {  // NOLINT(google-explicit-constructor)
        static_assert(sizeof...(Entries) == std::size_t{Last},
                      "a numbered table's list needs exactly one entry for each number 1 to Last");
    }

    // The entries of the first numbers, in order; the numbers after them get T's default (a
    // table of the questions a questionnaire defines, say).
    static constexpr NumberedTable Leading(std::initializer_list<T> entries) {
        if (entries.size() > std::size_t{Last}) {
            throw std::length_error("more entries than numbers");
        }
        NumberedTable table;
        std::copy(entries.begin(), entries.end(), table.entries_.begin() + 1);
        return table;
    }

    template <std::integral Number>
    constexpr T& operator[](Number number) {
        return this->entries_[static_cast<std::size_t>(number)];
    }
    template <std::integral Number>
    constexpr const T& operator[](Number number) const {
        return this->entries_[static_cast<std::size_t>(number)];
    }

    // Every number's entry, 1 to Last.
    constexpr auto begin() { return this->entries_.begin() + 1; }
    constexpr auto end() { return this->entries_.end(); }
    constexpr auto begin() const { return this->entries_.begin() + 1; }
    constexpr auto end() const { return this->entries_.end(); }

    bool operator==(const NumberedTable& other) const { return this->entries_ == other.entries_; }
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
