/*
 * Each helper builds a modal QFileDialog on the stack, starting in the program folder unless given
 * a start. It returns the first selected path, or an empty string when cancelled or when nothing
 * was chosen. Documents use the *.BTL filter: opening needs an existing file, while saving accepts
 * any name.
 */
#include "ui/FileDialogs.h"

#include "settings/ProgramFolder.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ui {

QString askDocumentPath(QWidget *parent, const QString &title, bool saving)
{
    QFileDialog dialog(
        parent, title, settings::programFolder(), QStringLiteral("明川钢筋下料文件(*.BTL)"));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("BTL"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // Desktop dialogs do not all honour the default suffix.
    if (saving && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".BTL");
    return path;
}

QString askOpenPath(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, settings::programFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file can be accepted; the caller's filter is used as given.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString askSavePath(QWidget *parent, const QString &title, const QString &filter,
    const QString &suffix, const QString &start)
{
    // The dialog itself asks before it names an existing file.
    QFileDialog dialog(parent, title, start.isEmpty() ? settings::programFolder() : start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets suffix only through the dialog's default-suffix
    // handling.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace ui
