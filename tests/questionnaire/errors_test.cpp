#include "questionnaire/errors.h"

#include <gtest/gtest.h>

#include <new>

#include "support/test_support.h"

namespace {

using questionnaire::ErrorBoxText;
using questionnaire::ErrorText;
using test_support::Sjis;

TEST(Errors, SystemCodesGiveTheUsersTexts) {
    EXPECT_EQ(ErrorText(questionnaire::IoError(2)), Sjis("ファイルが見つかりません"));
    EXPECT_EQ(ErrorText(questionnaire::IoError(3)), Sjis("不正なファイル名です"));
    EXPECT_EQ(ErrorText(questionnaire::IoError(4)), Sjis("オープンしたファイルが多すぎます"));
    EXPECT_EQ(ErrorText(questionnaire::IoError(5)), Sjis("ファイルへのアクセスが拒否されました"));
    EXPECT_EQ(ErrorText(questionnaire::IoError(32)), Sjis("I/O エラー (32)"));
    EXPECT_EQ(ErrorText(questionnaire::IoError(112)), Sjis("I/O エラー (112)"));
}

TEST(Errors, RunningOutOfMemoryShowsTheSystemsCodeForIt) {
    // Never a library's own message such as "std::bad_alloc".
    EXPECT_EQ(ErrorText(std::bad_alloc()), Sjis("I/O エラー (8)"));
    EXPECT_EQ(ErrorText(std::bad_array_new_length()), Sjis("I/O エラー (8)"));
}

TEST(Errors, NotAnIntegerQuotesTheLine) {
    EXPECT_EQ(ErrorText(questionnaire::NotAnIntegerError("abc")),
              Sjis("'abc' は整数ではありません"));
    EXPECT_EQ(ErrorText(questionnaire::NotAnIntegerError("")), Sjis("'' は整数ではありません"));
    // The same text for a line a window has cut to what it shows, with no error built for it.
    EXPECT_EQ(questionnaire::NotAnIntegerText("abc"), Sjis("'abc' は整数ではありません"));
}

TEST(Errors, FullStopOnlyAfterTextsEndingAboveTheFullStop) {
    EXPECT_EQ(ErrorBoxText(Sjis("ファイルが見つかりません")), Sjis("ファイルが見つかりません."));
    EXPECT_EQ(ErrorBoxText(Sjis("I/O エラー (112)")), Sjis("I/O エラー (112)"));
    EXPECT_EQ(ErrorBoxText("abc."), "abc.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

}  // namespace
