#pragma once

#include <QString>

namespace glyphkit {

// The two files that ship beside the program.
inline constexpr char16_t FontFileName[] = u"MCEUDC.TTE";
inline constexpr char16_t CompanionFileName[] = u"MCEUDC.EUF";
// The companion is a fontconfig configuration; fontconfig reads a user configuration file
// only when its name starts with two digits and ends in ".conf".
inline constexpr char16_t CompanionConfigName[] = u"60-MCEUDC.conf";

// The folder the program takes its files from: BARTALLY_HOME when it is set and not empty,
// else the folder of the executable.
QString programFolder();
// $XDG_DATA_HOME/fonts, else ~/.local/share/fonts.
QString userFontFolder();
// $XDG_CONFIG_HOME/fontconfig/conf.d, else ~/.config/fontconfig/conf.d.
QString userFontConfigFolder();

struct InstallPaths
{
    QString fontSource;
    QString companionSource;
    QString fontTarget;
    QString companionTarget;
    QString cacheTool; // the fc-cache program; empty: none is run
};

// Sources from programFolder(), targets in the user's folders, fc-cache from PATH.
InstallPaths defaultInstallPaths();

struct InstallResult
{
    enum Status { Installed, FilesMissing, CopyFailed };
    Status status = Installed;
    QString failure; // CopyFailed: which file could not be written or read, and why
    QString cacheNote; // what became of the font cache refresh; never a failure

    bool ok() const { return status == Installed; }
};

// Copies the font and its companion over any earlier copies, each file replaced whole or
// not at all, then refreshes the font cache of the font's folder. Nothing is written when
// either source is missing.
InstallResult installGlyphFont(const InstallPaths &paths);

// Runs `tool -f folder`, giving it at most `timeoutMs`; says what happened.
QString refreshFontCache(const QString &tool, const QString &folder, int timeoutMs = 5000);

} // namespace glyphkit
