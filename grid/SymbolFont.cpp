#include "grid/SymbolFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRawFont>

namespace grid {

namespace {

QMutex coverageLock;
QHash<QString, bool> coverage; // by family: has glyphs of its own for a symbol

bool coversSymbols(const QString &family)
{
    QMutexLocker lock(&coverageLock);
    const auto it = coverage.constFind(family);
    if (it != coverage.constEnd())
        return *it;
    // The font the family resolves to here, substitutes included.
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    bool covers = false;
    for (char32_t c = FirstGradeSymbol; c <= LastGradeSymbol && !covers; ++c)
        covers = raw.isValid() && raw.supportsCharacter(c);
    coverage.insert(family, covers);
    return covers;
}

} // namespace

bool loadSymbolFont(const QString &path)
{
    const bool loaded = QFontDatabase::addApplicationFont(path) >= 0;
    QMutexLocker lock(&coverageLock);
    coverage.clear();
    return loaded;
}

QFont withGradeSymbols(QFont font)
{
    const QString symbols = QString::fromUtf16(SymbolFontFamily);
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    families.removeAll(symbols);
    if (families.isEmpty() || families.front().isEmpty()) {
        font.setFamilies({symbols});
        return font;
    }
    if (coversSymbols(families.front()))
        families.prepend(symbols);
    else
        families.insert(1, symbols);
    font.setFamilies(families);
    return font;
}

} // namespace grid
