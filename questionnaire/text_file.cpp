#include "text_file.h"

namespace questionnaire {

namespace {
constexpr char kEndOfFile = '\x1a';
}

bool TextLineReader::Next(std::string_view& line) {
    if (rest_.empty() || rest_.front() == kEndOfFile) {
        rest_ = {};
        return false;
    }
    const std::size_t end = rest_.find('\n');
    std::string_view raw = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
    }
    if (raw.find('\r') == std::string_view::npos) {
        line = raw;
        return true;
    }
    withoutCr_.clear();
    for (char byte : raw) {
        if (byte != '\r') {
            withoutCr_ += byte;
        }
    }
    line = withoutCr_;
    return true;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    TextLineReader reader(bytes);
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    return lines;
}

void AppendTextLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace questionnaire
