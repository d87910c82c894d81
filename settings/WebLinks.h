#pragma once

#include <QString>
#include <QUrl>

namespace settings {

// The web pages the Help menu opens.
struct WebLinks
{
    QUrl homePage;
    QUrl consultation;
};

WebLinks readWebLinks(const QString &iniPath); // invalid QUrl when not configured

} // namespace settings
