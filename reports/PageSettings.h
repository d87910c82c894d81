#pragma once

#include <QString>
#include <QStringList>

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
    // Values are held to what the page setup dialog takes (margins 0 to 100 mm, line width
    // 1 to 100 twips) and to sizes a page can print (font sizes 1 to MaxFontSize points,
    // row heights 1 to MaxRowHeight pixels); one beyond is replaced by the nearest bound,
    // and `problems` gets a line naming the setting for it and for a value that is no
    // integer.
    static PageSettings read(const settings::IniFile &ini, QStringList *problems = nullptr);
    // Reads the file at `path`; a missing or unreadable file gives the defaults. The lines
    // in `problems` begin with the file's name.
    static PageSettings load(const QString &path, QStringList *problems = nullptr);

    // Why the margins, header and footer leave too little of an A4 page for the table (less
    // than MinTableRoom mm either way), or an empty text when they leave enough.
    QString roomProblem() const;

    static constexpr int MaxMargin = 100; // mm
    static constexpr int MinTableRoom = 50; // mm
    static constexpr int MaxLineTwips = 100;
    static constexpr int MaxFontSize = 1000; // points
    static constexpr int MaxRowHeight = 1000; // pixels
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

    static PageSetupValues read(const settings::IniFile &ini, QStringList *problems = nullptr);
    // Writes every key in the dialog's order (the margins, the flags, the line width, then
    // the report format texts), creating the file when missing. False with `error` when
    // the file cannot be read or written; the file is then unchanged.
    bool write(const QString &path, QString *error = nullptr) const;
};

} // namespace reports
