#pragma once

#include <QString>

namespace settings {
class IniFile;
}

namespace reports {

// The page settings of printed reports, kept in the PageInfo and ReportFormat sections of
// SteelConfig.ini. There is no copy in memory: every preview and print reads the file.
// The member defaults are the values used without a file, section or usable key.
struct PageSettings
{
    // Margins and the header and footer heights, millimetres.
    int up = 10;
    int down = 6;
    int left = 13;
    int right = 13;
    int header = 13;
    int footer = 6;
    bool centerHorizontally = false;
    bool centerVertically = false;
    bool portrait = false;
    bool boldOuterBorder = true;
    bool extendToPageHeight = true;
    int lineTwips = 4; // a stored value of 0 or less leaves the printer's own width

    QString captionFont = QStringLiteral("黑体");
    int captionSize = 14;
    QString headFont = QStringLiteral("宋体");
    int headSize = 10;
    QString contentFont = QStringLiteral("宋体");
    int contentSize = 10;
    int headRowHeight = 21; // pixels
    int contentHeight = 20;

    bool operator==(const PageSettings &) const = default;

    // As printing reads them: a size or height that is not an integer gives the default.
    static PageSettings read(const settings::IniFile &ini);
    // Reads the file at `path`; a missing or unreadable file gives the defaults.
    static PageSettings load(const QString &path);
};

// The texts the page setup dialog edits, in the form they are stored. The eight report
// format entries are written as typed ("10.5" included); the others are integers.
struct PageSetupValues
{
    PageSettings page;
    QString captionFont = QStringLiteral("黑体");
    QString captionSize = QStringLiteral("14");
    QString headFont = QStringLiteral("宋体");
    QString headSize = QStringLiteral("10");
    QString contentFont = QStringLiteral("宋体");
    QString contentSize = QStringLiteral("10");
    QString headRowHeight = QStringLiteral("21");
    QString contentHeight = QStringLiteral("20");

    bool operator==(const PageSetupValues &) const = default;

    static PageSetupValues read(const settings::IniFile &ini);
    // Writes every key in the dialog's order (the margins, the flags, the line width, then
    // the report format texts), creating the file when missing. False with `error` when
    // the file cannot be read or written; the file is then unchanged.
    bool write(const QString &path, QString *error = nullptr) const;
};

} // namespace reports
