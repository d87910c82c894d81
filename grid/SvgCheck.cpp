#include "grid/SvgCheck.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace grid {

bool checkSvg(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (bytes.size() > MaxSvgBytes)
        return fail(QStringLiteral("图形数据过大"));
    QXmlStreamReader reader(bytes);
    int depth = 0;
    QString rootName;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth == 0)
                rootName = reader.name().toString();
            if (++depth > MaxSvgDepth)
                return fail(QStringLiteral("图形数据的层次过深"));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("图形数据不是有效的 SVG 文档（第 %1 行第 %2 列：%3）")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(reader.errorString()));
    if (rootName != u"svg")
        return fail(QStringLiteral("图形数据不是 SVG 文档"));
    return true;
}

} // namespace grid
