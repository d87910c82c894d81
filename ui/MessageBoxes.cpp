/*
 * The three prompt helpers share the "提示" title and information icon, through showBox or ask;
 * questions default to Yes, and showBox offers OK alone.
 */
#include "ui/MessageBoxes.h"

namespace ui {

namespace {

const QString MessageTitle = QStringLiteral("提示");

QMessageBox::StandardButton ask(
    QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Information, MessageTitle, text, buttons, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // exec returns the clicked standard button's value, so the cast yields Yes, No or Cancel;
    // askYesNo treats anything but Yes as no.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Information, MessageTitle, text);
}

bool askYesNo(QWidget *parent, const QString &text)
{
    return ask(parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton askYesNoCancel(QWidget *parent, const QString &text)
{
    return ask(parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace ui
