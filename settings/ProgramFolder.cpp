#include "ProgramFolder.h"

#include <QCoreApplication>

namespace settings {

QString programFolder()
{
    const QString home = qEnvironmentVariable("BARTALLY_HOME");
    if (!home.isEmpty())
        return home;
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString &name)
{
    return programFolder() + u'/' + name;
}

} // namespace settings
