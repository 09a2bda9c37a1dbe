#include "cp932_forms.h"

#include <algorithm>

namespace questionnaire::platform {

namespace {

// The first byte of every UTF-8 sequence in the table.
constexpr bool MayStartOtherForm(unsigned char byte) {
    return byte == 0xC2 || byte == 0xE2 || byte == 0xE3 || byte == 0xEF;
}

}  // namespace

std::string WithCp932Forms(std::string_view utf8) {
    // Nearly every text holds none of them: it is returned without a search per character.
    const auto first = std::find_if(utf8.begin(), utf8.end(), [](char c) {
        return MayStartOtherForm(static_cast<unsigned char>(c));
    });
    std::string text(utf8.begin(), first);
    text.reserve(utf8.size());
    for (std::size_t i = static_cast<std::size_t>(first - utf8.begin()); i < utf8.size();) {
        const std::string_view rest = utf8.substr(i);
        const auto* form = MayStartOtherForm(static_cast<unsigned char>(rest.front()))
                               ? std::find_if(kOtherCp932Forms.begin(), kOtherCp932Forms.end(),
                                              [rest](const OtherCp932Form& f) {
                                                  return rest.starts_with(f.Other);
                                              })
                               : kOtherCp932Forms.end();
        if (form != kOtherCp932Forms.end()) {
            text += form->CodePageForm;
            i += form->Other.size();
        } else {
            text += rest.front();
            ++i;
        }
    }
    return text;
}

}  // namespace questionnaire::platform
