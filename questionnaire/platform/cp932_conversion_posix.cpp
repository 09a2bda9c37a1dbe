// Code page 932 conversion on POSIX, through iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "system_calls.h"

namespace questionnaire::platform::system_calls {

namespace {

// One iconv conversion direction, opened once per thread.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle_);
        }
    }

    // Converts, replacing what cannot be converted with "?". skipOnError tells how many
    // input bytes make the character that could not be converted.
    template <typename SkipLength>
    std::string Convert(std::string_view input, SkipLength skipOnError) {
        std::string output;
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            return std::string(input);
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: an unconvertible or incomplete character.
            if (output.size() - written < 1) {
                output.resize(output.size() * 2);
            }
            output[written++] = '?';
            const std::size_t skip = std::min(
                inLeft, std::max<std::size_t>(1, skipOnError(std::string_view(in, inLeft))));
            in += skip;
            inLeft -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        output.resize(written);
        return output;
    }

  private:
    iconv_t handle_;
};

std::size_t Utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Convert(cp932, [](std::string_view) { return std::size_t{1}; });
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8CharacterLength);
}

}  // namespace questionnaire::platform::system_calls
