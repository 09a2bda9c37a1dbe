// Small models of the system's file rules, written from the rules themselves and sharing no
// code with what the fuzz targets check: the oracles the targets compare the real code with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The longest line a reader takes, in bytes before its LF, a last CR not counted.
inline constexpr std::size_t kMaxLineBytes = 65536;

// A text file's lines: a line ends at LF, CRs are dropped wherever they are, the last line
// needs no end, a byte 26 at the start of a line ends the file, a line longer than
// kMaxLineBytes is cut after that many bytes and ends the file, and with a limit the file ends
// after that many lines.
inline std::vector<std::string> Lines(std::string_view bytes,
                                      std::size_t limit = static_cast<std::size_t>(-1)) {
    std::vector<std::string> lines;
    while (!bytes.empty() && bytes.front() != '\x1a' && lines.size() < limit) {
        const std::size_t lf = bytes.find('\n');
        std::string_view raw = bytes.substr(0, lf);
        const bool tooLong = raw.size() - (raw.ends_with('\r') ? 1 : 0) > kMaxLineBytes;
        if (tooLong) {
            raw = raw.substr(0, kMaxLineBytes);
        }
        std::string line;
        for (const char byte : raw) {
            if (byte != '\r') {
                line += byte;
            }
        }
        lines.push_back(line);
        if (tooLong || lf == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(lf + 1);
    }
    return lines;
}

// The value of a value line as the platform's integer conversion reads it: blanks (space,
// tab), an optional sign, then decimal digits, or hexadecimal digits after "$" or "0x"/"0X";
// the value must fit 32 signed bits. Nothing for any other text.
inline std::optional<std::int64_t> Integer(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    std::string_view digits = text.substr(i);
    std::string_view allowed = "0123456789";
    int base = 10;
    for (const std::string_view prefix : {"$", "0x", "0X"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            allowed = "0123456789abcdefABCDEF";
            base = 16;
            break;
        }
    }
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char digit : digits) {
        const std::string_view lower = "0123456789abcdef";
        const auto d = static_cast<std::int64_t>(
            lower.find(static_cast<char>(digit >= 'A' && digit <= 'F' ? digit + 32 : digit)));
        value = value * base + d;
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (value == 2147483648LL && !negative) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

constexpr bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool IsTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The bytes of data.txt as read: with a UTF-16 byte-order mark (FF FE little endian, FE FF big
// endian) the whole file as UTF-8, mark included, a lone half of a surrogate pair as U+FFFD and an
// odd last byte left out; any other bytes as they are.
inline std::string Utf16FileAsUtf8(std::string_view bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) {
        return std::string(bytes);
    }
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t a = static_cast<unsigned char>(bytes[i]);
        const std::uint32_t b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little ? a + 256 * b : 256 * a + b);
    }
    std::string utf8;
    const auto put = [&utf8](std::uint32_t code) {
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
            return;
        }
        const int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const std::uint32_t lead = tail == 1 ? 0xC0 : tail == 2 ? 0xE0 : 0xF0;
        utf8 += static_cast<char>(lead | (code >> (6 * tail)));
        for (int t = tail - 1; t >= 0; --t) {
            utf8 += static_cast<char>(0x80 | ((code >> (6 * t)) & 0x3F));
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        const bool nextLow =
            i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
        if (high && nextLow) {
            put(0x10000 + (unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            put(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
    }
    return utf8;
}

// Whether bytes read as UTF-8 (for data.txt): a byte-order mark first, or nothing but
// well-formed UTF-8 (a character cut off at the very end counts as whole) with at least one
// character of three or four bytes.
inline bool IsUtf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return true;
    }
    bool longCharacter = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        std::uint32_t code = byte;
        if (byte >= 0xF8) {
            return false;
        } else if (byte >= 0xF0) {
            length = 4;
            code = byte & 0x07u;
        } else if (byte >= 0xE0) {
            length = 3;
            code = byte & 0x0Fu;
        } else if (byte >= 0xC0) {
            length = 2;
            code = byte & 0x1Fu;
        } else if (byte >= 0x80) {
            return false;
        }
        std::size_t k = 1;
        for (; k < length && i + k < bytes.size(); ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0u) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        if (k == length) {
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return false;
            }
        } else {
            // Cut off at the end: the bytes present must still be able to start a character.
            if (byte == 0xC0 || byte == 0xC1 || byte > 0xF4) {
                return false;
            }
            const auto second = static_cast<unsigned char>(bytes[i + 1 < bytes.size() ? i + 1 : i]);
            if (k > 1 && ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
                          (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F))) {
                return false;
            }
        }
        longCharacter = longCharacter || length >= 3;
        i += length;
    }
    return longCharacter;
}

}  // namespace model
