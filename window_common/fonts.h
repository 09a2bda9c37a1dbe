// The fonts of both windows: the Japanese Windows faces first, then Japanese fallbacks.
#pragma once

#include <QFont>

namespace window_common {

// "ＭＳ Ｐゴシック", proportional.
QFont ProportionalGothic(int pixelHeight, bool bold = false);
// "ＭＳ ゴシック", fixed-pitch: every half-width character is half as wide as it is high.
QFont FixedGothic(int pixelHeight, bool bold = false);

}  // namespace window_common
