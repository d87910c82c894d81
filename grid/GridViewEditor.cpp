// The in-place editor of the sheet view.
#include "grid/GridView.h"

#include "grid/GridCommands.h"
#include "grid/GridViewPrivate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextEdit>
#include <QUndoStack>

#include <cmath>

namespace grid {

namespace {

constexpr int kEditorMargin = 2; // matches the painted text's distance from the edge

} // namespace

bool GridView::Private::canEditCell(const QPoint &cell) const
{
    if (!grid || !grid->contains(cell.x(), cell.y()) || isFixed(cell) || isHidden(cell))
        return false;
    if (grid->style(cell.x(), cell.y()).locked)
        return false;
    return !q->canEdit || q->canEdit(cell.x(), cell.y());
}

// Opens the editor on the current cell: with its text selected, or empty and then given
// the typed text.
bool GridView::Private::openEditor(const QString *typed)
{
    if (editor || !grid)
        return bool(editor);
    ensureLayout();
    const QPoint cell = cellsOf(grid->currentCell()).topLeft();
    if (grid->contains(cell.x(), cell.y()) && !isFixed(cell)
        && grid->style(cell.x(), cell.y()).locked) {
        QApplication::beep();
        emit q->lockedCellRefused(cell.x(), cell.y());
        return false;
    }
    if (!canEditCell(cell))
        return false;
    q->scrollToCell(cell.x(), cell.y());

    const CellStyle &style = grid->style(cell.x(), cell.y());
    auto *e = new QTextEdit(q->viewport());
    e->setFrameStyle(QFrame::Box | QFrame::Plain); // shows its extent when it outgrows the cell
    e->setAcceptRichText(false);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setLineWrapMode(style.wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->document()->setDocumentMargin(kEditorMargin - e->frameWidth());
    e->setFont(cellFont(style));
    QPalette palette = e->palette();
    palette.setColor(QPalette::Base, cellBackground(cell, style));
    palette.setColor(QPalette::Text, QColor::fromRgba(style.fontColor));
    e->setPalette(palette);
    if (!typed) {
        e->setPlainText(grid->text(cell.x(), cell.y()));
        e->selectAll();
    }
    e->document()->setModified(false);
    e->installEventFilter(q);
    QObject::connect(
        e->document(), &QTextDocument::contentsChanged, q, [this] { updateEditorGeometry(); });

    editor = e;
    editCell = cell;
    e->show();
    updateEditorGeometry();
    e->setFocus(Qt::OtherFocusReason);
    q->viewport()->update();
    emit q->editorStarted(cell.x(), cell.y());
    if (typed && editor && acceptsText(*typed) && editor)
        editor->insertPlainText(*typed);
    return true;
}

void GridView::Private::closeEditor()
{
    QTextEdit *e = editor;
    editor = nullptr;
    editCell = {-1, -1};
    if (!e)
        return;
    e->removeEventFilter(q);
    if (e->hasFocus())
        q->setFocus(Qt::OtherFocusReason);
    e->hide();
    e->deleteLater(); // we may be inside one of its own events
    q->viewport()->update();
}

void GridView::Private::updateEditorGeometry()
{
    if (!editor)
        return;
    ensureLayout();
    QRect rect = grid && grid->contains(editCell.x(), editCell.y())
        ? spanRect(cellsOf(editCell)).adjusted(0, 0, -1, -1)
        : QRect();
    if (rect.isEmpty() || !visibleArea(editCell).contains(rect.topLeft())) {
        // Scrolled away or under the fixed parts: out of sight, but keeping the focus.
        editor->setGeometry(-10, -10, 1, 1);
        return;
    }
    // Text longer than the cell grows the editor downwards, up to the viewport's edge.
    editor->setGeometry(rect);
    const int needed
        = int(std::ceil(editor->document()->size().height())) + 2 * editor->frameWidth();
    const int room = std::max(rect.height(), q->viewport()->height() - rect.top());
    if (needed > rect.height()) {
        rect.setHeight(std::min(needed, room));
        editor->setGeometry(rect);
    }
}

// Asks the owner about typed text; its handler may open a dialog or a popup, which must
// not end the edit by taking the focus.
bool GridView::Private::acceptsText(const QString &text)
{
    if (!q->editorAcceptsKey || text.isEmpty())
        return true;
    const QPoint cell = editCell;
    const bool wasInHook = inKeyHook;
    inKeyHook = true;
    const bool accepted = q->editorAcceptsKey(cell.x(), cell.y(), text);
    inKeyHook = wasInHook;
    return accepted;
}

bool GridView::Private::editorKey(QKeyEvent *event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        q->cancelEditing();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
            editor->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        q->finishEditing();
        if (grid)
            moveTo(autoStep(grid->currentCell()), true);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool forward = event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        q->finishEditing();
        if (grid)
            moveTo(tabStep(grid->currentCell(), forward), false);
        return true;
    }
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    return !acceptsText(text); // true swallows the key
}

bool GridView::Private::editorInputMethod(QInputMethodEvent *event)
{
    return !event->commitString().isEmpty() && !acceptsText(event->commitString());
}

void GridView::Private::editorFocusOut(QFocusEvent *event)
{
    // A popup or another window (a dialog, another program) leaves the edit open; the focus
    // moving to another widget of this window ends it.
    if (inKeyHook || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == editor)
            return;
    }
    q->finishEditing();
}

// Rows or columns inserted or removed before the edited cell move it along; removing it
// ends the edit without writing.
void GridView::Private::shiftEditCell(bool rows, int pos, int delta)
{
    if (!editor)
        return;
    int &index = rows ? editCell.ry() : editCell.rx();
    if (index < pos)
        return;
    if (delta < 0 && index < pos - delta) {
        q->cancelEditing();
        return;
    }
    index += delta;
}

bool GridView::isEditing() const
{
    return d->editor != nullptr;
}

void GridView::startEditing()
{
    d->openEditor(nullptr);
}

void GridView::finishEditing()
{
    if (!d->editor)
        return;
    const QPoint cell = d->editCell;
    const QString text = d->editor->toPlainText();
    const bool modified = d->editor->document()->isModified();
    d->closeEditor();
    GridClass *g = d->grid;
    if (g && modified && g->contains(cell.x(), cell.y()) && g->text(cell.x(), cell.y()) != text) {
        if (commitText)
            commitText(cell.x(), cell.y(), text);
        else
            g->undoStack()->push(CellsCommand::typing(g, cell.x(), cell.y(), text));
    }
    emit editorFinished(cell.x(), cell.y());
}

void GridView::cancelEditing()
{
    if (!d->editor)
        return;
    const QPoint cell = d->editCell;
    d->closeEditor();
    emit editorFinished(cell.x(), cell.y());
}

QWidget *GridView::editor() const
{
    return d->editor;
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->editor) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return d->editorKey(static_cast<QKeyEvent *>(event));
        case QEvent::InputMethod:
            return d->editorInputMethod(static_cast<QInputMethodEvent *>(event));
        case QEvent::FocusOut:
            d->editorFocusOut(static_cast<QFocusEvent *>(event));
            return false;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Typing in an input method on a cell opens the editor and hands the text over.
void GridView::inputMethodEvent(QInputMethodEvent *event)
{
    if (!d->editor && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) {
        const QString none;
        if (d->openEditor(&none) && d->editor) {
            QApplication::sendEvent(d->editor, event);
            return;
        }
    }
    QAbstractScrollArea::inputMethodEvent(event);
}

} // namespace grid
