#include "questionnaire/text_file.h"

#include <gtest/gtest.h>

namespace {

using questionnaire::SplitTextLines;
using Lines = std::vector<std::string>;

TEST(TextFile, SplitsLinesByTheSystemRules) {
    EXPECT_EQ(SplitTextLines(""), Lines{});
    EXPECT_EQ(SplitTextLines("a\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitTextLines("a\rb\r\n"), (Lines{"ab"}));
    EXPECT_EQ(SplitTextLines("a\r\n\x1a"), (Lines{"a"}));
    EXPECT_EQ(SplitTextLines("a\n\x1a"
                             "b\nc\n"),
              (Lines{"a"}));
    EXPECT_EQ(SplitTextLines("a\x1a"
                             "b\n"),
              (Lines{"a\x1a"
                     "b"}));
    EXPECT_EQ(SplitTextLines("\x1a"), Lines{});
}

TEST(TextFile, WritesEveryLineWithCrLf) {
    std::string out;
    questionnaire::AppendTextLine(out, "a");
    questionnaire::AppendTextLine(out, "");
    EXPECT_EQ(out, "a\r\n\r\n");
}

}  // namespace
