#include "text_file.h"

namespace questionnaire {

namespace {
constexpr char kEndOfFile = '\x1a';
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] != kEndOfFile) {
        std::size_t end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) {
            end = bytes.size();
        }
        std::string_view raw = bytes.substr(start, end - start);
        std::string& line = lines.emplace_back();
        line.reserve(raw.size());
        for (char byte : raw) {
            if (byte != '\r') {
                line += byte;
            }
        }
        if (lastLine) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

void AppendTextLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace questionnaire
