// The program's own icon, for its windows and its task-bar entry.
#pragma once

#include <QIcon>
#include <QString>

namespace window_common {

// Every size of the icon that the build put into the program's resources as
// ":/icons/<name>-<size>.png".
QIcon ProgramIcon(const QString& name);

}  // namespace window_common
