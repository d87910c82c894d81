#pragma once

// The program's file dialogs, all modal and starting in the program folder unless told
// otherwise.

#include <QString>

class QWidget;

namespace ui {

// The open or save dialog for documents. Returns the chosen path with ".BTL" added when
// typed without an extension; empty when cancelled.
QString askDocumentPath(QWidget *parent, const QString &title, bool saving);

// The open dialog for an existing file of another kind, for a filter like
// "电子表格 (*.xlsx)"; empty when cancelled.
QString askOpenPath(QWidget *parent, const QString &title, const QString &filter);

// The save dialog for an export, for a filter like "PDF文件(*.pdf)": `suffix` is added to a
// name typed without one, and an existing file is replaced only when the user agrees.
// `start` is a folder or a file name to propose. Empty when cancelled.
QString askSavePath(QWidget *parent, const QString &title, const QString &filter,
    const QString &suffix, const QString &start = {});

} // namespace ui
