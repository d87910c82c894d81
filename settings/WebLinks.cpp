#include "WebLinks.h"

namespace settings {

WebLinks readWebLinks(const QString &iniPath)
{
    Q_UNUSED(iniPath);
    return {};
}

} // namespace settings
