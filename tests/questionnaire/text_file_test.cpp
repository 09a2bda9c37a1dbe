#include "questionnaire/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/test_support.h"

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
Lines ModelLines(std::string_view bytes, std::size_t limit = 1000000) {
    Lines lines;
    while (!bytes.empty() && bytes.front() != '\x1a' && lines.size() < limit) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string line(bytes.substr(0, end));
        const bool tooLong = line.size() - (line.ends_with('\r') ? 1 : 0) > 65536;
        if (tooLong) {
            line.resize(65536);
        }
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
        if (tooLong) {
            break;
        }
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return lines;
}

// A line of the given length (CR LF after it not counted) with CRs inside, around the edges of
// the reader's buffer, and a double-byte lead byte in the middle.
std::string LongLine(std::size_t length) {
    std::string line(length, 'x');
    for (std::size_t at = 0; at < length; at += 4096 - 3) {
        line[at] = '\r';
    }
    line[length / 2] = static_cast<char>(0x82);
    return line + "\r\n";
}

Lines ReadAll(TextLineReader& reader) {
    Lines lines;
    while (reader.NextLine()) {
        lines.emplace_back(reader.Line());
    }
    return lines;
}

TEST(TextFile, LinesUpToTheLongestAreReadWholeFromAnyPieces) {
    std::string bytes;
    for (const std::size_t length : {4095u, 4096u, 65535u, 3u, 65536u, 65536u}) {
        bytes += LongLine(length);
    }
    bytes += std::string(65536, 'y') + "\r";  // the last line, no LF: its CR is no part of it
    const Lines expected = ModelLines(bytes);
    ASSERT_EQ(expected.size(), 7u);
    for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{4099}, std::size_t{1}}) {
        SCOPED_TRACE(pieceSize);
        TextLineReader reader(test_support::SourceInPieces(bytes, pieceSize));
        EXPECT_EQ(ReadAll(reader), expected);
        EXPECT_FALSE(reader.NextLine());
    }
}

TEST(TextFile, ALongerLineIsCutAndEndsTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t lines;
    };
    const Case cases[] = {
        {"one byte too long", "a\n" + std::string(65537, 'x') + "\nnot read\n", 2},
        {"too long before its CR LF", "a\n" + std::string(65537, 'x') + "\r\nnot read\n", 2},
        {"no line end at all", std::string(200000, 'x'), 1},
        {"CRs count", std::string(70000, '\r') + "x\nnot read\n", 1},
        {"NULs of a sparse file", "PC-07\r\nname\r\n" + std::string(300000, '\0'), 3},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Lines expected = ModelLines(testCase.bytes);
        ASSERT_EQ(expected.size(), testCase.lines);
        ASSERT_LE(expected.back().size(), 65536u);
        for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{4099}}) {
            TextLineReader reader(test_support::SourceInPieces(testCase.bytes, pieceSize));
            EXPECT_EQ(ReadAll(reader), expected);
        }
    }
}

// A file that never ends, as a sparse file of terabytes reads: zeros as far as one reads.
struct EndlessZeros {
    std::size_t handedOut = 0;
    questionnaire::ByteSource Source() {
        return [this](char* buffer, std::size_t size) {
            std::memset(buffer, 0, size);
            handedOut += size;
            return size;
        };
    }
};

TEST(TextFile, AFileWithoutEndIsReadNoFurtherThanOneLongestLine) {
    EndlessZeros zeros;
    TextLineReader reader(zeros.Source());
    ASSERT_TRUE(reader.NextLine());
    EXPECT_EQ(reader.Line(), std::string(65536, '\0'));
    EXPECT_FALSE(reader.NextLine());
    EXPECT_LE(zeros.handedOut, 65538u);

    EndlessZeros skipped;
    TextLineReader skipping(skipped.Source());
    EXPECT_FALSE(skipping.NextLineStartingWith('['));
    EXPECT_LE(skipped.handedOut, 2 * 65538u);
}

TEST(TextFile, ALineLimitEndsTheFileWhetherLinesAreTakenOrPassedOver) {
    std::string bytes;
    for (int line = 1; line <= 10; ++line) {
        bytes += (line == 4 || line == 9 ? "[" : "") + std::to_string(line) + "\r\n";
    }
    TextLineReader reader(questionnaire::SourceOfBytes(bytes), 5);
    EXPECT_EQ(ReadAll(reader), ModelLines(bytes, 5));

    TextLineReader skipping(questionnaire::SourceOfBytes(bytes), 8);
    ASSERT_TRUE(skipping.NextLineStartingWith('['));
    EXPECT_EQ(skipping.Line(), "[4");
    EXPECT_FALSE(skipping.NextLineStartingWith('['));  // "[9" is the ninth line
    TextLineReader longer(questionnaire::SourceOfBytes(bytes), 9);
    ASSERT_TRUE(longer.NextLineStartingWith('['));
    ASSERT_TRUE(longer.NextLineStartingWith('['));
    EXPECT_EQ(longer.Line(), "[9");
}

TEST(TextFile, SkippingToALineByItsFirstByteMissesNoneAndStopsAtCtrlZ) {
    std::string bytes = "[a\nx[b\n\r\r[c\r\n\n" + std::string(60000, '\r') + "[d\n" +
                        std::string(65536, 'y') + "\r\n[e\n\r\x1a[f\n\x1a[g\n";
    // "\r\x1a[f" is no end of the file, but its line starts with the Ctrl+Z, not "[".
    const Lines expected = {"[a", "[c", "[d", "[e"};
    ASSERT_EQ(ModelLines(bytes).back(), "\x1a[f");
    for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{3}}) {
        SCOPED_TRACE(pieceSize);
        TextLineReader reader(test_support::SourceInPieces(bytes, pieceSize));
        Lines lines;
        while (reader.NextLineStartingWith('[')) {
            lines.emplace_back(reader.Line());
        }
        EXPECT_EQ(lines, expected);
        EXPECT_FALSE(reader.NextLine());
    }
}

TEST(TextFile, SkippingPastALongerLineEndsTheFileAsReadingItDoes) {
    // CRs before the "[" count towards the line's length: a line that would be cut before its
    // "[" is no line starting with it.
    for (const std::string& bytes :
         {std::string(65536, '\r') + "[a\n[b\n", "x\n" + std::string(65537, 'y') + "\n[b\n",
          std::string(65535, '\r') + "[" + std::string(10, 'z') + "\n"}) {
        const Lines model = ModelLines(bytes);
        Lines expected;
        for (const std::string& line : model) {
            if (line.starts_with('[')) {
                expected.push_back(line);
            }
        }
        TextLineReader reader(test_support::SourceInPieces(bytes, 4099));
        Lines lines;
        while (reader.NextLineStartingWith('[')) {
            lines.emplace_back(reader.Line());
        }
        EXPECT_EQ(lines, expected);
    }
}

}  // namespace
