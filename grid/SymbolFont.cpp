#include "grid/SymbolFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QRawFont>

namespace grid {

namespace {

QMutex coverageLock;

struct Face
{
    QString family; // what the name stands for here, when it is no family of its own
    bool coversSymbols = false;
};
QHash<QString, Face> faces; // by the family name a font asks for

Face faceOf(const QString &family)
{
    QMutexLocker lock(&coverageLock);
    const auto it = faces.constFind(family);
    if (it != faces.constEnd())
        return *it;
    // The font the family resolves to here, substitutes included.
    const QFont font(family);
    const QRawFont raw = QRawFont::fromFont(font);
    Face face;
    for (char32_t c = FirstGradeSymbol; c <= LastGradeSymbol && !face.coversSymbols; ++c)
        face.coversSymbols = raw.isValid() && raw.supportsCharacter(c);
    if (const QString resolved = QFontInfo(font).family(); resolved != family)
        face.family = resolved;
    faces.insert(family, face);
    return face;
}

} // namespace

bool loadSymbolFont(const QString &path)
{
    const bool loaded = QFontDatabase::addApplicationFont(path) >= 0;
    QMutexLocker lock(&coverageLock);
    faces.clear();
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
    const Face face = faceOf(families.front());
    // A name that is no family here ("宋体" without that font) would lose to the bundled
    // family after it, which then rules the line and leaves the rest to the generic
    // fallbacks: the face the name stands for comes right after it.
    if (!face.family.isEmpty() && !families.contains(face.family))
        families.insert(1, face.family);
    if (face.coversSymbols)
        families.prepend(symbols);
    else
        families.insert(face.family.isEmpty() ? 1 : 2, symbols);
    font.setFamilies(families);
    return font;
}

} // namespace grid
