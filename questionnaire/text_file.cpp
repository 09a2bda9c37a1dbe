#include "text_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace questionnaire {

namespace {

constexpr char kEndOfFile = '\x1a';
// The buffer starts small, as nearly every answer file is, and grows up to the largest size:
// lines up to that long are read in one piece, longer ones only as far as asked for.
constexpr std::size_t kFirstBufferSize = 4 * 1024;
constexpr std::size_t kLargestBufferSize = 64 * 1024;

const char* Find(const char* begin, const char* end, char byte) {
    return static_cast<const char*>(
        std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
}

void AppendWithoutCr(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t cr = std::min(bytes.find('\r'), bytes.size());
        out.append(bytes.data(), cr);
        bytes.remove_prefix(std::min(cr + 1, bytes.size()));
    }
}

}  // namespace

ByteSource SourceOfBytes(std::string_view bytes) {
    return [bytes](char* buffer, std::size_t size) mutable {
        const std::size_t count = std::min(size, bytes.size());
        std::memcpy(buffer, bytes.data(), count);
        bytes.remove_prefix(count);
        return count;
    };
}

TextLineReader::TextLineReader(ByteSource source)
    : source_(std::move(source)),
      buffer_(new char[kFirstBufferSize]),
      capacity_(kFirstBufferSize) {}

// Moves the unread bytes to the front and reads more after them. False when nothing came.
bool TextLineReader::Refill() {
    if (sourceDone_) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        if (capacity_ == kLargestBufferSize) {
            return false;
        }
        std::unique_ptr<char[]> larger(new char[kLargestBufferSize]);
        std::memcpy(larger.get(), buffer_.get(), end_);
        buffer_ = std::move(larger);
        capacity_ = kLargestBufferSize;
    }
    const std::size_t count = source_(buffer_.get() + end_, capacity_ - end_);
    if (count == 0) {
        sourceDone_ = true;
        return false;
    }
    end_ += count;
    return true;
}

void TextLineReader::SetLine(std::string_view raw) {
    // Nearly every line ends with CR LF: the CR before the LF needs no copy to go.
    if (!raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
    }
    if (std::memchr(raw.data(), '\r', raw.size()) == nullptr) {
        taken_ = raw;
    } else {
        line_.clear();
        AppendWithoutCr(line_, raw);
        taken_ = line_;
    }
    lineTaken_ = true;
    longLine_ = false;
}

bool TextLineReader::NextLine() {
    if (!lineTaken_) {
        Scan([](std::string_view) {});
    }
    if (fileEnded_ || (begin_ == end_ && !Refill())) {
        fileEnded_ = true;
        return false;
    }
    if (buffer_[begin_] == kEndOfFile) {
        fileEnded_ = true;
        return false;
    }
    const char* lineEnd = Find(buffer_.get() + begin_, buffer_.get() + end_, '\n');
    while (lineEnd == nullptr) {
        const std::size_t searched = end_ - begin_;
        if (!Refill()) {
            break;
        }
        lineEnd = Find(buffer_.get() + begin_ + searched, buffer_.get() + end_, '\n');
    }
    if (lineEnd != nullptr || sourceDone_) {
        const char* rawEnd = lineEnd != nullptr ? lineEnd : buffer_.get() + end_;
        SetLine(std::string_view(buffer_.get() + begin_,
                                 static_cast<std::size_t>(rawEnd - (buffer_.get() + begin_))));
        begin_ = static_cast<std::size_t>(rawEnd - buffer_.get()) + (lineEnd != nullptr ? 1 : 0);
        return true;
    }
    // Longer than the buffer: taken only as far as asked for.
    line_.clear();
    taken_ = {};
    lineTaken_ = false;
    longLine_ = true;
    return true;
}

bool TextLineReader::NextLineStartingWith(char first) {
    if (!lineTaken_) {
        Scan([](std::string_view) {});
    }
    bool lineStart = true;  // at the first byte of a line
    bool onlyCrs = true;    // nothing but CRs since the line's start: they are not part of it
    while (!fileEnded_ && (begin_ < end_ || Refill())) {
        for (std::size_t i = begin_; i < end_; ++i) {
            const char byte = buffer_[i];
            if (lineStart && byte == kEndOfFile) {
                fileEnded_ = true;
                return false;
            }
            if (onlyCrs && byte == first) {
                begin_ = i;
                return NextLine();
            }
            lineStart = byte == '\n';
            onlyCrs = lineStart || (onlyCrs && byte == '\r');
        }
        begin_ = end_;
    }
    fileEnded_ = true;
    return false;
}

// Hands the next piece of a long line's raw bytes (up to its LF or the buffer's end) to use,
// and moves past it. False when the line has no bytes left.
template <typename Use>
bool TextLineReader::NextRawPiece(Use use) {
    if (lineTaken_) {
        return false;
    }
    if (begin_ == end_ && !Refill()) {
        lineTaken_ = true;
        return false;
    }
    const char* start = buffer_.get() + begin_;
    const char* lineEnd = Find(start, buffer_.get() + end_, '\n');
    const char* pieceEnd = lineEnd != nullptr ? lineEnd : buffer_.get() + end_;
    use(std::string_view(start, static_cast<std::size_t>(pieceEnd - start)));
    begin_ = static_cast<std::size_t>(pieceEnd - buffer_.get()) + (lineEnd != nullptr ? 1 : 0);
    lineTaken_ = lineEnd != nullptr;
    return true;
}

void TextLineReader::Take(std::size_t count) {
    if (!longLine_) {
        return;  // a line that fit the buffer is whole already
    }
    if (count != std::string_view::npos) {
        while (line_.size() < count &&
               NextRawPiece([&](std::string_view raw) { AppendWithoutCr(line_, raw); })) {
        }
    } else {
        // Gathered in pieces and joined once at its exact size: a long line costs about its
        // own size twice while it is read, not the three times of a string doubling itself.
        std::vector<std::string> pieces;
        std::size_t size = line_.size();
        while (NextRawPiece([&](std::string_view raw) {
            AppendWithoutCr(pieces.emplace_back(), raw);
            size += pieces.back().size();
        })) {
        }
        line_.reserve(size);
        for (std::string& piece : pieces) {
            line_ += piece;
            std::string().swap(piece);
        }
    }
    taken_ = line_;
}

std::string TextLineReader::TakeLongLine() {
    Take(std::string_view::npos);
    std::string line = std::move(line_);
    line_.clear();
    taken_ = {};
    longLine_ = false;
    return line;
}

void TextLineReader::ScanRest(const std::function<void(std::string_view piece)>& visit) {
    // Pieces never hold a CR: a CR is not part of the line.
    while (NextRawPiece([&](std::string_view raw) {
        while (!raw.empty()) {
            const std::size_t cr = std::min(raw.find('\r'), raw.size());
            if (cr > 0) {
                visit(raw.substr(0, cr));
            }
            raw.remove_prefix(std::min(cr + 1, raw.size()));
        }
    })) {
    }
    line_.clear();
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    TextLineReader reader(SourceOfBytes(bytes));
    while (reader.NextLine()) {
        lines.push_back(reader.TakeWhole());
    }
    return lines;
}

void AppendTextLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace questionnaire
