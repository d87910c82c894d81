#pragma once

#include <QIcon>

class QStyle;

namespace shell {

// The picture of a tool button, by the button's name: the style's own picture where it
// has a fitting one, else a small drawing of ours.
QIcon toolIcon(const QString &name, const QStyle *style);

} // namespace shell
