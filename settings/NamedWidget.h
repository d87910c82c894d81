#pragma once

#include <QLatin1String>

#include <utility>

namespace settings {

// A new widget with an object name, by which tests find the controls of a dialog.
template<typename Widget, typename... Args>
Widget *named(const char *name, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace settings
