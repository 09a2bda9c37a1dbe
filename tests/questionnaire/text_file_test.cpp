#include "questionnaire/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using questionnaire::SplitTextLines;
using questionnaire::TextLineReader;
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

TEST(TextFile, LinesWrittenReadBackAsWritten) {
    const Lines lines = {"PC-07", "", "[Q1T]", "a b\tc", "\x82\xa0\x83\x5c", "[END]"};
    std::string out;
    for (const std::string& line : lines) {
        questionnaire::AppendTextLine(out, line);
    }
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
    EXPECT_TRUE(out.ends_with("[END]\r\n"));
    EXPECT_EQ(SplitTextLines(out), lines);
}

// The lines of a file as the rules say, taken all at once: the model the reader must match.
Lines ModelLines(std::string_view bytes) {
    Lines lines;
    while (!bytes.empty() && bytes.front() != '\x1a') {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string line(bytes.substr(0, end));
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return lines;
}

// A source that hands out the bytes a few at a time, as a network share may.
questionnaire::ByteSource Trickle(std::string_view bytes, std::size_t pieceSize) {
    return [bytes, pieceSize](char* buffer, std::size_t size) mutable {
        const std::size_t count = std::min({size, pieceSize, bytes.size()});
        std::memcpy(buffer, bytes.data(), count);
        bytes.remove_prefix(count);
        return count;
    };
}

// Lines longer than the reader's buffer, with CRs and line ends on and around its edges.
std::string LongLinesFile() {
    std::string bytes;
    for (const std::size_t length : {65535u, 65536u, 65537u, 200000u, 3u, 131072u}) {
        std::string line(length, 'x');
        for (std::size_t at = 0; at < length; at += 65536 - 3) {
            line[at] = '\r';
        }
        line[length / 2] = static_cast<char>(0x82);
        bytes += line + "\r\n";
    }
    bytes += "\x1a";
    bytes += "not read\n";
    return bytes;
}

TEST(TextFile, LongLinesAndOddPiecesReadAsTheRulesSay) {
    const std::string bytes = LongLinesFile();
    const Lines expected = ModelLines(bytes);
    ASSERT_EQ(expected.size(), 6u);
    for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{4099}, std::size_t{1}}) {
        SCOPED_TRACE(pieceSize);
        TextLineReader reader(Trickle(bytes, pieceSize));
        Lines lines;
        while (reader.NextLine()) {
            lines.emplace_back(reader.Whole());
        }
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(reader.NextLine());
    }
}

TEST(TextFile, ALineOnlyLookedAtIsSeenWholeAndThenPassedOver) {
    const std::string bytes = LongLinesFile();
    const Lines expected = ModelLines(bytes);
    TextLineReader reader(Trickle(bytes, 1000));
    for (const std::string& line : expected) {
        ASSERT_TRUE(reader.NextLine());
        EXPECT_EQ(reader.Head(2), line.substr(0, 2));
        EXPECT_EQ(reader.Head(70000), line.substr(0, 70000));
        std::string scanned;
        reader.Scan([&](std::string_view piece) {
            EXPECT_EQ(piece.find('\r'), std::string_view::npos);
            scanned += piece;
        });
        EXPECT_EQ(scanned.size(), line.size());
        EXPECT_TRUE(scanned == line);
    }
    EXPECT_FALSE(reader.NextLine());
}

TEST(TextFile, SkippingToALineByItsFirstByteMissesNoneAndStopsAtCtrlZ) {
    std::string bytes = "[a\nx[b\n\r\r[c\r\n\n" + std::string(70000, '\r') + "[d\n" +
                        std::string(100000, 'y') + "[e\n\r\x1a[f\n\x1a[g\n";
    // "\r\x1a[f" is no end of the file, but its line starts with the Ctrl+Z, not "[".
    const Lines expected = {"[a", "[c", "[d"};
    ASSERT_EQ(ModelLines(bytes).back(), "\x1a[f");
    for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{3}}) {
        SCOPED_TRACE(pieceSize);
        TextLineReader reader(Trickle(bytes, pieceSize));
        Lines lines;
        while (reader.NextLineStartingWith('[')) {
            lines.emplace_back(reader.Whole());
        }
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(reader.NextLine());
    }
}

}  // namespace
