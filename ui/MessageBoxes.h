#pragma once

// The program's message boxes, all modal.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace ui {

// Titled "提示", with the information icon; a question's default button is Yes.
void showMessage(QWidget *parent, const QString &text);
bool askYesNo(QWidget *parent, const QString &text);
QMessageBox::StandardButton askYesNoCancel(QWidget *parent, const QString &text);

// A box with a title and icon of its own, for what went wrong in a window's work.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);

} // namespace ui
