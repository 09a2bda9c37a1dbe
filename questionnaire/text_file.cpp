#include "text_file.h"

#include <algorithm>
#include <cstring>

namespace questionnaire {

namespace {

constexpr char kEndOfFile = '\x1a';
// The buffer starts small, as nearly every answer file is, and grows to hold the longest line
// with its CR LF.
constexpr std::size_t kFirstBufferSize = 4 * 1024;
constexpr std::size_t kLargestBufferSize = kMaxLineBytes + 2;

const char* Find(const char* begin, const char* end, char byte) {
    return static_cast<const char*>(
        std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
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

TextLineReader::TextLineReader(ByteSource source, std::size_t lineLimit)
    : source_(std::move(source)),
      linesLeft_(lineLimit),
      buffer_(new char[kFirstBufferSize]),
      capacity_(kFirstBufferSize) {}

// Moves the unread bytes to the front and reads more after them. False when nothing came or
// the buffer is full.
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

bool TextLineReader::EndFile() {
    fileEnded_ = true;
    line_ = {};
    return false;
}

bool TextLineReader::NextLine() {
    if (fileEnded_ || linesLeft_ == 0 || (begin_ == end_ && !Refill()) ||
        buffer_[begin_] == kEndOfFile) {
        return EndFile();
    }
    return TakeLineAt(0);
}

// Takes the line whose rest starts at begin_, crsBefore CRs of it having been passed over.
bool TextLineReader::TakeLineAt(std::size_t crsBefore) {
    const char* lineEnd = Find(buffer_.get() + begin_, buffer_.get() + end_, '\n');
    while (lineEnd == nullptr) {
        const std::size_t searched = end_ - begin_;
        if (!Refill()) {
            break;  // the end of the file, or a line longer than the buffer
        }
        lineEnd = Find(buffer_.get() + begin_ + searched, buffer_.get() + end_, '\n');
    }
    const char* start = buffer_.get() + begin_;
    const char* rawEnd = lineEnd != nullptr ? lineEnd : buffer_.get() + end_;
    std::string_view raw(start, static_cast<std::size_t>(rawEnd - start));
    const std::size_t length = crsBefore + raw.size() - (raw.ends_with('\r') ? 1 : 0);
    const bool tooLong = length > kMaxLineBytes;
    if (tooLong) {
        raw = raw.substr(0, kMaxLineBytes - std::min(crsBefore, kMaxLineBytes));
    } else {
        begin_ = static_cast<std::size_t>(rawEnd - buffer_.get()) + (lineEnd != nullptr ? 1 : 0);
    }
    // Nearly every line ends with CR LF and holds no other CR: it needs no copy.
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    if (raw.find('\r') == std::string_view::npos) {
        line_ = raw;
    } else {
        cleaned_.assign(raw);
        std::erase(cleaned_, '\r');
        line_ = cleaned_;
    }
    fileEnded_ = tooLong;
    --linesLeft_;
    return true;
}

bool TextLineReader::NextLineStartingWith(char first) {
    if (fileEnded_) {
        return false;
    }
    bool lineStart = true;  // at the first byte of a line
    bool onlyCrs = true;    // nothing but CRs since the line's start: they are not part of it
    char previous = '\n';
    std::size_t length = 0;  // of the line being passed over, so far
    while (linesLeft_ > 0 && (begin_ < end_ || Refill())) {
        for (std::size_t i = begin_; i < end_; ++i) {
            const char byte = buffer_[i];
            if (lineStart && byte == kEndOfFile) {
                return EndFile();
            }
            if (onlyCrs && byte == first && length < kMaxLineBytes) {
                begin_ = i;
                return TakeLineAt(length);
            }
            if (byte == '\n') {
                // A line passed over ends the file when it is too long, as a line taken does.
                if (length - (previous == '\r' ? 1 : 0) > kMaxLineBytes || --linesLeft_ == 0) {
                    return EndFile();
                }
                lineStart = onlyCrs = true;
                length = 0;
            } else {
                lineStart = false;
                onlyCrs = onlyCrs && byte == '\r';
                if (++length > kMaxLineBytes + 1) {
                    return EndFile();
                }
            }
            previous = byte;
        }
        begin_ = end_;
    }
    return EndFile();
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    TextLineReader reader(SourceOfBytes(bytes));
    while (reader.NextLine()) {
        lines.emplace_back(reader.Line());
    }
    return lines;
}

void AppendTextLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace questionnaire
