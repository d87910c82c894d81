#include "document/FormulaPopup.h"

#include "barlist/Columns.h"
#include "document/FormulaAids.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

namespace document {

namespace {

const QColor LineColor(220, 142, 14);
constexpr int PopupHeight = 280;
constexpr int PopupGap = 6; // between the cell and the popup
constexpr int PopupMinimumWidth = 120;
constexpr int PopupMinimumHeight = 80;
constexpr int PopupMaximumWidth = 640; // wider items show whole in their tool tip

// Alternating white and tip-coloured items with an orange line under each; the selected
// item in navy.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        QColor fill
            = index.row() % 2 ? QColor(Qt::white) : option.palette.color(QPalette::ToolTipBase);
        if (selected)
            fill = QColor(0, 0, 128);
        painter->save();
        painter->fillRect(r, fill);
        painter->setPen(LineColor);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(selected ? Qt::white : Qt::black);
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        // An item wider than the list ends in an ellipsis; its tool tip shows it whole.
        const QString text = metrics.elidedText(
            index.data().toString(), Qt::ElideRight, std::max(0, r.width() - TextMargin));
        painter->drawText(r.left() + 2, r.top() + 3 + metrics.ascent(), text);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(selected ? Qt::white : Qt::black, 1, Qt::DotLine));
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(index.data().toString()) + TextMargin,
            metrics.height() + 5};
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view,
        const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        if (QFontMetrics(option.font).horizontalAdvance(text) + TextMargin > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view, option.rect);
        else
            QToolTip::hideText();
        return true;
    }

    static constexpr int TextMargin = 6;
};

bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == ancestor)
            return true;
    }
    return false;
}

} // namespace

FormulaPopup::FormulaPopup(grid::GridView *view, const QString &formulaFile, MarkWriter writeMark)
    : QTabWidget(view)
    , m_view(view)
    , m_formulaFile(formulaFile)
    , m_writeMark(std::move(writeMark))
{
    setObjectName(QStringLiteral("PageFun"));
    // A window of its own, so that neither the sheet nor the document window cuts it off.
    setWindowFlags(Qt::Popup);
    resize(280, PopupHeight);
    LBxFun = addList("LBxFun", QStringLiteral("系统函数"));
    LBxVar = addList("LBxVar", QStringLiteral("工程变量"));
    ListCustom = addList("ListCustom", QStringLiteral("自定义变量"));
    LBxFun->addItems(functionListItems());
    // The list of the page that goes away had the focus; the new page's list takes it.
    connect(this, &QTabWidget::currentChanged, this, [this](int page) {
        if (isVisible())
            list(page)->setFocus(Qt::OtherFocusReason);
    });
    hide();
    connect(qApp, &QApplication::focusChanged, this, &FormulaPopup::focusChanged);
}

// Focus moves while the widgets go; none of that may reach a half-destroyed popup.
FormulaPopup::~FormulaPopup()
{
    disconnect(qApp, nullptr, this, nullptr);
}

QListWidget *FormulaPopup::addList(const char *name, const QString &caption)
{
    auto *list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    list->setItemDelegate(new ItemDelegate(list));
    list->setUniformItemSizes(true);
    list->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { insertItem(list); });
    addTab(list, caption);
    return list;
}

QListWidget *FormulaPopup::list(int page) const
{
    return qobject_cast<QListWidget *>(widget(page));
}

QRect placeUnderCell(
    const QRect &cell, const QSize &size, const QRect &bounds, const QSize &minimum)
{
    const int width = std::min(size.width(), bounds.width());
    const int belowTop = std::max(cell.bottom() + PopupGap + 1, bounds.top());
    const int aboveBottom = std::min(cell.top() - PopupGap - 1, bounds.bottom());
    const int below = bounds.bottom() - belowTop + 1;
    const int above = aboveBottom - bounds.top() + 1;
    int height = size.height();
    int top = 0;
    if (below >= height) {
        top = belowTop;
    } else if (above >= height) {
        top = aboveBottom - height + 1;
    } else if (below >= above) {
        height = below;
        top = belowTop;
    } else {
        height = above;
        top = bounds.top();
    }
    if (width < minimum.width() || height < minimum.height())
        return {};
    const int left = std::max(bounds.left(), std::min(cell.left(), bounds.right() + 1 - width));
    return {left, top, width, height};
}

// The width that shows every item of the lists whole, within `limit`.
int FormulaPopup::widthForItems(int limit) const
{
    int widest = 0;
    for (int page = 0; page < count(); ++page) {
        QListWidget *items = list(page);
        const QFontMetrics metrics(items->font());
        for (int i = 0; i < items->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(items->item(i)->text()));
    }
    const int chrome = 2 * list(0)->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
        + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + ItemDelegate::TextMargin + 4;
    return std::min(widest + chrome, limit);
}

bool FormulaPopup::popUpUnder(const QRect &cell)
{
    refreshLists();
    // The popup may take the whole screen the sheet is on.
    const QScreen *screen = m_view->screen();
    const QRect bounds = screen ? screen->availableGeometry() : QRect(QPoint(), QSize(1 << 20, 1 << 20));
    const QRect global(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    const int width = std::max(cell.width() + 20,
        widthForItems(std::min(PopupMaximumWidth, bounds.width())));
    const QRect place = placeUnderCell(
        global, QSize(width, PopupHeight), bounds, QSize(PopupMinimumWidth, PopupMinimumHeight));
    if (place.isEmpty()) {
        hide();
        return false;
    }
    setGeometry(place);
    show();
    raise();
    activateWindow();
    list(currentIndex())->setFocus(Qt::OtherFocusReason);
    return true;
}

bool FormulaPopup::eventFilter(QObject *watched, QEvent *event)
{
    auto *target = qobject_cast<QListWidget *>(watched);
    if (target && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            insertItem(target);
            return true;
        }
        if (key == Qt::Key_Escape) {
            hidePopup();
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void FormulaPopup::focusChanged(QWidget *old, QWidget *now)
{
    if (isInside(old, this) && !isInside(now, this) && isVisible()) {
        // Switching pages hides the focused list for a moment; only a focus that stays
        // outside closes the popup.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !isInside(QApplication::focusWidget(), this))
                PageFunExit();
        });
    }
}

// The lists that depend on the sheet and on the formula file, as they are now.
void FormulaPopup::refreshLists()
{
    LBxVar->clear();
    if (grid::GridClass *sheet = m_view->grid())
        LBxVar->addItems(projectVariableItems(*sheet));
    ListCustom->clear();
    // An unreadable file leaves the list empty; the other pages still work.
    if (const std::optional<QStringList> items = customFormulaItems(m_formulaFile))
        ListCustom->addItems(*items);
}

void FormulaPopup::PageFunExit()
{
    hide();
    if (QWidget *editor = m_view->editor())
        editor->setFocus(Qt::OtherFocusReason);
    else
        m_view->setFocus(Qt::OtherFocusReason);
}

void FormulaPopup::hidePopup()
{
    if (isVisible())
        PageFunExit();
}

void FormulaPopup::insertItem(QListWidget *target)
{
    QListWidgetItem *item = target->currentItem();
    if (!item)
        return;
    if (target == ListCustom) {
        insertCustom(item->text());
        return;
    }
    if (const std::optional<QString> text = insertionText(item->text()))
        insertIntoEditor(*text);
}

// The formula goes to the editor; a blank bar mark takes the description. The short name
// is not written into the formula cell: the committed formula takes that cell at once.
void FormulaPopup::insertCustom(const QString &entry)
{
    const QStringList fields = splitCustomFields(entry);
    if (entry.contains(SectionMark) || fields.size() < 3) {
        hidePopup();
        return;
    }
    const QString mark = fields[1];
    insertIntoEditor(fields[2].trimmed(), [this, mark] {
        grid::GridClass *sheet = m_view->grid();
        const int row = m_view->currentCell().y();
        if (m_writeMark && sheet && sheet->contains(barlist::ColMark, row)
            && sheet->text(barlist::ColMark, row).trimmed().isEmpty())
            m_writeMark(row, mark);
    });
}

void FormulaPopup::insertIntoEditor(const QString &text, const std::function<void()> &alsoWrite)
{
    auto *editor = qobject_cast<QTextEdit *>(m_view->editor());
    if (!editor) {
        hidePopup();
        return;
    }
    editor->setPlainText(appendToEditorText(editor->toPlainText(), text));
    editor->document()->setModified(true);
    hidePopup();
    m_view->finishEditing();
    // Written with the editor closed: a change of the sheet ends an open edit.
    if (alsoWrite)
        alsoWrite();
    m_view->startEditing();
    if (auto *reopened = qobject_cast<QTextEdit *>(m_view->editor())) {
        reopened->moveCursor(QTextCursor::End);
        reopened->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace document
