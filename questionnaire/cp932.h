// Byte-level facts of code page 932 (Shift-JIS), for walking texts character by character.
#pragma once

#include <cstddef>
#include <string_view>

namespace questionnaire {

// The first byte of a double-byte character. Its second byte may look like an ASCII
// character ('\\', '|', '@', ...), so texts are walked a character at a time.
constexpr bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The second byte of a double-byte character.
constexpr bool IsCp932TrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The longest start of a text of at most maxBytes that does not split a character.
constexpr std::string_view Cp932Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length =
            IsCp932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return text.substr(0, end);
}

}  // namespace questionnaire
