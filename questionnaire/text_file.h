// The line rules every text file of the system follows, for reading and for writing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace questionnaire {

// Splits file bytes into lines: a line ends at LF; CR is never part of a line
// (neither before LF nor alone); the last line needs no end; a byte 26 (Ctrl+Z)
// at the start of a line ends the file. No bytes are converted or trimmed.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The same lines one at a time, for readers that pass over most of them: a line is a view
// into the bytes, copied only when a CR stands inside it.
class TextLineReader {
  public:
    explicit TextLineReader(std::string_view bytes) : rest_(bytes) {}
    // The next line, or false at the end of the file. The view lives until the next call.
    bool Next(std::string_view& line);

  private:
    std::string_view rest_;
    std::string withoutCr_;
};

// Appends one line as written by the system: the bytes, then CR LF. No BOM is ever written.
void AppendTextLine(std::string& out, std::string_view line);

}  // namespace questionnaire
