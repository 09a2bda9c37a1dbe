#include "literal.h"

namespace window_common {

QString Literal(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace window_common
