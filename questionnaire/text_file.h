// The line rules every text file of the system follows, for reading and for writing.
#pragma once

#include <cstddef>
#include <functional>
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

// Reads a file's lines one at a time: a line ends at LF; CR is never part of a line (neither
// before LF nor alone); the last line needs no end; a byte 26 (Ctrl+Z) at the start of a line
// ends the file. No bytes are converted or trimmed.
//
// The reader holds one buffer of the file and the current line only as far as it is asked for,
// so a reader that passes over lines costs the same memory whatever their length, and a file
// is read no further than its last line asked for.
class TextLineReader {
  public:
    explicit TextLineReader(ByteSource source);

    // Moves to the next line, passing over what is left of the current one. False at the end
    // of the file.
    bool NextLine();
    // Moves to the next line whose first byte is the given one, passing over every line before
    // it at the speed of a byte search. False at the end of the file.
    bool NextLineStartingWith(char first);
    // The current line's first bytes: count of them, or the whole line when it is shorter.
    // Valid until the next call.
    std::string_view Head(std::size_t count) {
        if (longLine_) {
            Take(count);
        }
        return taken_.substr(0, count);
    }
    // The whole current line. Valid until the next call.
    std::string_view Whole() {
        if (longLine_) {
            Take(std::string_view::npos);
        }
        return taken_;
    }
    // The whole current line, to keep: a long line is handed over without a copy. Afterwards
    // only NextLine may follow.
    std::string TakeWhole() { return longLine_ ? TakeLongLine() : std::string(taken_); }
    // Hands the current line to visit in pieces, front to back, keeping none of it: for a line
    // that is only looked at. Afterwards the line is gone: only NextLine may follow.
    template <typename Visit>
    void Scan(Visit visit) {
        if (!taken_.empty()) {
            visit(taken_);
        }
        if (!lineTaken_) {
            ScanRest(visit);
        }
        lineTaken_ = true;
        longLine_ = false;
        taken_ = {};
    }

  private:
    bool Refill();
    template <typename Use>
    bool NextRawPiece(Use use);
    void Take(std::size_t count);
    std::string TakeLongLine();
    void ScanRest(const std::function<void(std::string_view piece)>& visit);
    void SetLine(std::string_view raw);

    ByteSource source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool sourceDone_ = false;
    bool fileEnded_ = false;
    std::string line_;        // the line's bytes taken so far, when they cannot stay in buffer_
    std::string_view taken_;  // the line's bytes taken so far, without CRs
    bool lineTaken_ = true;   // taken_ is the whole line
    bool longLine_ = false;   // the line did not fit the buffer: taken_ is line_
};

// All lines of file bytes at once, by the rules above.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Appends one line as written by the system: the bytes, then CR LF. No BOM is ever written.
void AppendTextLine(std::string& out, std::string_view line);

}  // namespace questionnaire
