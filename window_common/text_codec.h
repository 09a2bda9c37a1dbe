// Texts are CP932 bytes in the core; only the windows see them as Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace window_common {

QString FromCp932(std::string_view cp932);
std::string ToCp932(const QString& text);

// The most characters a window shows of one text (a title, a caption, a list item, a message).
// Qt lays out a text whole before it draws any of it, so a text of megabytes from a hostile
// answer file would freeze or crash the window; the files themselves keep everything.
inline constexpr qsizetype kMaxShownCharacters = 2000;

// The text as shown: at most kMaxShownCharacters characters, then "…" when there was more.
QString Bounded(const QString& text);
// A CP932 text as shown, converted only as far as it is shown.
QString ShownText(std::string_view cp932);

// The characters of `text` that code page 932 cannot hold (each once, in order of first
// appearance); written to a file they would become "?".
QString CharactersWithoutCp932Form(const QString& text);

}  // namespace window_common
