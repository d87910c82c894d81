#pragma once

#include <QByteArray>
#include <QString>

namespace fileio {

// Text in our files is GBK, as other tools of the trade expect. A text that GBK cannot
// hold (rare characters, emoji) is written as GB18030 instead, which encodes every GBK
// character the same way except the euro sign, so nothing a user typed is lost; reading
// tries GBK first and falls back to GB18030 when the bytes are not valid GBK.
QByteArray encodeText(const QString &text);
QString decodeText(const QByteArray &bytes);

} // namespace fileio
