/*
 * Converts between QString and bytes in a Chinese legacy encoding. Encoding tries GBK and uses
 * GB18030 only when GBK reports an error. Decoding does the same, but keeps the GBK text when
 * GB18030 fails too.
 */
#include "document/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace document {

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
    QStringDecoder gbk("GBK");
    QString text = gbk.decode(bytes);
    if (!gbk.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    QString wide = gb18030.decode(bytes);
    return gb18030.hasError() ? text : wide;
}

} // namespace document
