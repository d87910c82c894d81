#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

inline constexpr char BtlMimeType[] = "application/x-bartally-btl";

// Registers the .BTL document type with the desktop for the current user: a desktop entry
// that opens documents with this program and a shared-mime-info package for the type, both
// under the user's XDG data folder. Nothing is written while both files already say what
// this program would write, so an unchanged installation costs two small reads per start.
class FileAssociation
{
public:
    // programPath: the absolute path of the executable; dataHome: the XDG data folder.
    explicit FileAssociation(QString programPath, QString dataHome = defaultDataHome());

    // $XDG_DATA_HOME when it is set and absolute, else ~/.local/share.
    static QString defaultDataHome();

    QString desktopFilePath() const; // <dataHome>/applications/bartally.desktop
    QString mimeFilePath() const; // <dataHome>/mime/packages/bartally-btl.xml
    QByteArray desktopEntry() const;
    static QByteArray mimePackage();

    // Both files exist with exactly the text this program would write.
    bool isCurrent() const;
    // Writes both files, each replaced as a whole; false when either could not be written.
    bool write() const;
    // Rebuilds the desktop's caches of the two folders with the usual tools, when they are
    // installed. Runs them without waiting.
    void refreshCaches() const;
    // isCurrent(), else write() and refreshCaches(). Returns true when both files were written.
    // Failures are silent: the next start tries again.
    bool ensure() const;

    // One argument of a desktop entry's Exec key: quoted, with the characters the quoting
    // reserves escaped, and then escaped once more as a string value of the entry file.
    static QString execArgument(const QString &argument);

private:
    QString m_programPath;
    QString m_dataHome;
};

} // namespace shell
