#include "text_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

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

namespace {

// What Utf16AsUtf8 reads through: it looks at the first two bytes, then passes the bytes on or
// decodes them.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(ByteSource source) : source_(std::move(source)) {}

    std::size_t Read(char* buffer, std::size_t size) {
        if (order_ == Order::NotYetKnown) {
            Start();
        }
        while (ready_.size() == readyFrom_ && order_ != Order::None && !sourceDone_) {
            Decode();
        }
        if (ready_.size() > readyFrom_) {
            const std::size_t count = std::min(size, ready_.size() - readyFrom_);
            std::memcpy(buffer, ready_.data() + readyFrom_, count);
            readyFrom_ += count;
            return count;
        }
        return order_ == Order::None && !sourceDone_ ? source_(buffer, size) : 0;
    }

  private:
    enum class Order { NotYetKnown, None, LittleEndian, BigEndian };

    // Reads the first two bytes, which hold the mark if any.
    void Start() {
        char first[2];
        std::size_t count = 0;
        while (count < sizeof first && !sourceDone_) {
            const std::size_t got = source_(first + count, sizeof first - count);
            count += got;
            sourceDone_ = got == 0;
        }
        const std::string_view start(first, count);
        order_ = start == "\xFF\xFE"   ? Order::LittleEndian
                 : start == "\xFE\xFF" ? Order::BigEndian
                                       : Order::None;
        // The mark is decoded with the rest: it becomes UTF-8's mark.
        (order_ == Order::None ? ready_ : undecoded_).assign(start);
    }

    // Reads a piece more and decodes every whole unit of it into ready_.
    void Decode() {
        ready_.clear();
        readyFrom_ = 0;
        char piece[4096];
        const std::size_t got = source_(piece, sizeof piece);
        sourceDone_ = got == 0;
        undecoded_.append(piece, got);
        std::size_t at = 0;
        for (; at + 2 <= undecoded_.size(); at += 2) {
            const char32_t first = static_cast<unsigned char>(undecoded_[at]);
            const char32_t second = static_cast<unsigned char>(undecoded_[at + 1]);
            const char32_t unit =
                order_ == Order::LittleEndian ? first | (second << 8) : (first << 8) | second;
            Take(unit);
        }
        undecoded_.erase(0, at);
        if (sourceDone_ && highSurrogate_ != 0) {
            highSurrogate_ = 0;
            Append(kReplacement);
        }
    }

    void Take(char32_t unit) {
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (highSurrogate_ != 0) {
            const char32_t pending = std::exchange(highSurrogate_, 0);
            if (low) {
                Append(0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            Append(kReplacement);
        }
        if (high) {
            highSurrogate_ = unit;
        } else {
            Append(low ? kReplacement : unit);
        }
    }

    void Append(char32_t code) {
        if (code < 0x80) {
            ready_ += static_cast<char>(code);
        } else if (code < 0x800) {
            ready_ += static_cast<char>(0xC0 | (code >> 6));
            ready_ += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            ready_ += static_cast<char>(0xE0 | (code >> 12));
            ready_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            ready_ += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            ready_ += static_cast<char>(0xF0 | (code >> 18));
            ready_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            ready_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            ready_ += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    static constexpr char32_t kReplacement = 0xFFFD;

    ByteSource source_;
    Order order_ = Order::NotYetKnown;
    bool sourceDone_ = false;
    std::string undecoded_;  // bytes read and not yet decoded: at most one unit's first byte
    std::string ready_;      // bytes to hand out, from readyFrom_ on
    std::size_t readyFrom_ = 0;
    char32_t highSurrogate_ = 0;  // the first half of a pair, waiting for its second
};

}  // namespace

ByteSource Utf16AsUtf8(ByteSource source) {
    auto decoder = std::make_shared<Utf16Decoder>(std::move(source));
    return [decoder](char* buffer, std::size_t size) { return decoder->Read(buffer, size); };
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
