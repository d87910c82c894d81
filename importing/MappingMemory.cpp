#include "importing/MappingMemory.h"

#include "settings/IniFile.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace importing {

namespace {

// Captions are the user's text: the settings file (GBK, "key=value" lines) cannot take every
// character of them, so they are stored by their digest.
constexpr QStringView kSection = u"ImportMapping";

QString keyOf(const QString &captions)
{
    return u"H"_s
        + QString::fromLatin1(
            QCryptographicHash::hash(captions.toUtf8(), QCryptographicHash::Sha1).toHex());
}

const char16_t *unitKey(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimetre:
        return u"mm";
    case LengthUnit::Metre:
        return u"m";
    case LengthUnit::Auto:
        break;
    }
    return u"auto";
}

} // namespace

QString captionsText(const SourceSheet &sheet, int headerRow)
{
    if (headerRow < 0 || size_t(headerRow) >= sheet.rows.size())
        return {};
    QStringList captions;
    for (const QString &cell : sheet.rows[size_t(headerRow)])
        captions << normalisedCaption(cell).replace(u'|', u'/');
    while (!captions.isEmpty() && captions.last().isEmpty())
        captions.removeLast();
    return captions.join(u'|');
}

QString mappingText(const Mapping &mapping)
{
    QStringList keys;
    for (const Field field : mapping.fields)
        keys << fieldKey(field);
    return keys.join(u',') + u';' + QString::fromUtf16(unitKey(mapping.unit));
}

std::optional<Mapping> mappingFromText(const QString &text)
{
    const qsizetype semicolon = text.lastIndexOf(u';');
    if (semicolon < 0)
        return std::nullopt;
    Mapping mapping;
    const QString unit = text.mid(semicolon + 1).trimmed();
    if (unit == u"mm")
        mapping.unit = LengthUnit::Millimetre;
    else if (unit == u"m")
        mapping.unit = LengthUnit::Metre;
    else if (unit != u"auto")
        return std::nullopt;
    const QString fields = text.left(semicolon);
    if (fields.isEmpty())
        return std::nullopt;
    for (const QStringView key : QStringView(fields).split(u',')) {
        const std::optional<Field> field = fieldFromKey(key.trimmed());
        if (!field || int(mapping.fields.size()) >= MaxColumns)
            return std::nullopt;
        mapping.fields.push_back(*field);
    }
    return mapping;
}

std::optional<Mapping> rememberedMapping(const QString &iniPath, const QString &captions, int headerRow)
{
    if (captions.isEmpty())
        return std::nullopt;
    settings::IniFile ini(iniPath);
    ini.load();
    if (!ini.contains(kSection, keyOf(captions)))
        return std::nullopt;
    std::optional<Mapping> mapping = mappingFromText(ini.value(kSection, keyOf(captions)));
    if (mapping)
        mapping->headerRow = headerRow;
    return mapping;
}

bool rememberMapping(const QString &iniPath, const QString &captions, const Mapping &mapping, QString *error)
{
    if (captions.isEmpty())
        return true;
    return settings::IniFile::writeValue(iniPath, kSection, keyOf(captions), mappingText(mapping), error);
}

} // namespace importing
