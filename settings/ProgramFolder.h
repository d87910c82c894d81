#pragma once

#include <QString>

namespace settings {

// The folder that holds every file of the program: the executable's folder, or the folder
// named by the environment variable BARTALLY_HOME when it is set and not empty.
QString programFolder();

// programFolder() + "/" + name.
QString programFile(const QString &name);

} // namespace settings
