/*
 * Gathers the resource images named for one program into a single QIcon; with no match the icon is
 * empty.
 */
#include "program_icon.h"

#include <QDir>

namespace window_common {

QIcon ProgramIcon(const QString& name) {
    const QDir icons(QStringLiteral(":/icons"));
    QIcon icon;
    for (const QString& file : icons.entryList({name + QStringLiteral("-*.png")}, QDir::Files)) {
        icon.addFile(icons.filePath(file));
    }
    return icon;
}

}  // namespace window_common
