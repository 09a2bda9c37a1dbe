// The line rules every text file of the system follows, for reading and for writing.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace questionnaire {

// Where a reader gets a file's bytes: fills the buffer with up to size bytes and says how many
// it put there; 0 at the end of the file.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// A source over bytes already in memory.
ByteSource SourceOfBytes(std::string_view bytes);

// The longest line a reader takes, in bytes before its line end (a CR just before the end not
// counted). No questionnaire or answer file comes near it; a longer line (a line with no end,
// the hole of a sparse file) is cut here and ends the file, so that no file costs a reader
// more than this for one line, however large it claims to be.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// The source's bytes as UTF-8 when they start with a UTF-16 byte-order mark, little endian
// (FF FE) or big endian (FE FF), as Notepad saves "UTF-16 LE" and "UTF-16 BE": the mark becomes
// UTF-8's own (EF BB BF), a half of a surrogate pair without its other half U+FFFD, and an odd
// last byte is dropped. Any other bytes come as they are.
ByteSource Utf16AsUtf8(ByteSource source);

// Reads a file's lines one at a time: a line ends at LF; CR is never part of a line (neither
// before LF nor alone); the last line needs no end; a byte 26 (Ctrl+Z) at the start of a line
// ends the file; a line longer than kMaxLineBytes is cut there and ends the file; with a line
// limit, the file ends after that many lines. No other bytes are converted or trimmed.
//
// The reader holds one buffer of at most one longest line, and reads a file no further than
// its last line asked for.
class TextLineReader {
  public:
    static constexpr std::size_t kNoLineLimit = std::numeric_limits<std::size_t>::max();

    explicit TextLineReader(ByteSource source, std::size_t lineLimit = kNoLineLimit);

    // Moves to the next line. False at the end of the file.
    bool NextLine();
    // Moves to the next line whose first byte is the given one, passing over every line before
    // it at the speed of a byte search. False at the end of the file.
    bool NextLineStartingWith(char first);
    // The current line. Valid until the next call.
    std::string_view Line() const { return line_; }

  private:
    bool Refill();
    bool EndFile();
    bool TakeLineAt(std::size_t crsBefore);

    ByteSource source_;
    std::size_t linesLeft_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool sourceDone_ = false;
    bool fileEnded_ = false;
    std::string cleaned_;    // the line, when CRs had to be taken out of it
    std::string_view line_;  // the current line, without CRs
};

// All lines of file bytes at once, by the rules above.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Appends one line as written by the system: the bytes, then CR LF. No BOM is ever written.
void AppendTextLine(std::string& out, std::string_view line);

}  // namespace questionnaire
