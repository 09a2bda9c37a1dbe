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

// Appends one line as written by the system: the bytes, then CR LF. No BOM is ever written.
void AppendTextLine(std::string& out, std::string_view line);

}  // namespace questionnaire
