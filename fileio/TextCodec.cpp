#include "fileio/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace fileio {

QByteArray encodeText(const QString &text)
{
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.encode(text);
    if (!gbk.hasError())
        return bytes;
    QStringEncoder gb18030("GB18030");
    return gb18030.encode(text);
}

QString decodeText(const QByteArray &bytes)
{
    // The decoders put U+FFFD for bytes they cannot map, without always flagging an
    // error: count them instead.
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(bytes);
    const qsizetype bad = text.count(QChar::ReplacementCharacter);
    if (bad == 0)
        return text;
    QStringDecoder gb18030("GB18030");
    const QString wide = gb18030.decode(bytes);
    return wide.count(QChar::ReplacementCharacter) < bad ? wide : text;
}

} // namespace fileio
