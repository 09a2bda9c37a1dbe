#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "questionnaire/errors.h"
#include "support/test_support.h"
#include "tally/core/integer_text.h"

namespace {

using tally::IntegerValue;
using tally::IsInteger;
using tally::ParseInteger;

TEST(ParseInteger, AcceptsWhatThePlatformConversionAccepts) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"0", 0},
        {"1", 1},
        {"-1", -1},
        {"+7", 7},
        {"0007", 7},
        {"  12", 12},
        {"\t \t-5", -5},
        {"$1F", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"0x10", 16},
        {"0X1f", 31},
        {"+0x0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$7FFFFFFF", 2147483647},
        {"-0x80000000", INT32_MIN},
        {"000000000000000000001", 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseInteger(text), value) << "'" << text << "'";
        EXPECT_EQ(IntegerValue(text), value) << "'" << text << "'";
        EXPECT_TRUE(IsInteger(text)) << "'" << text << "'";
    }
}

TEST(ParseInteger, RefusesEverythingElseQuotingTheWholeLine) {
    const char* const cases[] = {
        "",
        " ",
        "abc",
        "1 ",
        "12a",
        "1.5",
        "--1",
        "+",
        "-",
        "$",
        "0x",
        "$g",
        "0x-1",
        "- 1",
        "1,000",
        "1e3",
        "\x82\x50" /* full-width 1 */,
        "2147483648",
        "-2147483649",
        "$80000000",
        "$FFFFFFFF",
        "99999999999999999999",
    };
    for (const char* text : cases) {
        EXPECT_THAT([&] { ParseInteger(text); }, test_support::FailsAsNotAnInteger(text))
            << "'" << text << "'";
        EXPECT_EQ(IntegerValue(text), std::nullopt) << "'" << text << "'";
        EXPECT_FALSE(IsInteger(text)) << "'" << text << "'";
    }
}

}  // namespace
