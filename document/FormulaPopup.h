#pragma once

#include <QTabWidget>

#include <functional>

class QListWidget;
class QListWidgetItem;

namespace grid {
class GridView;
} // namespace grid

namespace document {

// The formula popup over the sheet: functions, the project's formulas and the custom
// formulas of Formula.dat. Opened from the formula column's editor; what it inserts goes
// into that editor, which is then committed and opened again.
// Where a popup of `size` goes for `cell`, both in the coordinates of `bounds`, the room it
// may take: below the cell, else above it, else on the roomier side made shorter; moved
// left where it would stick out on the right. Empty when the room is smaller than
// `minimum`.
QRect placeUnderCell(
    const QRect &cell, const QSize &size, const QRect &bounds, const QSize &minimum);

class FormulaPopup : public QTabWidget
{
    Q_OBJECT

public:
    // A custom formula brings its name as the row's bar mark, when the row has none:
    // `writeMark` writes it (through the document's edits).
    using MarkWriter = std::function<void(int row, const QString &mark)>;
    FormulaPopup(grid::GridView *view, const QString &formulaFile, MarkWriter writeMark);
    ~FormulaPopup() override;

    // Shows the popup below `cell` (in the view's viewport), or above it where there is no
    // room below, as a window of its own wholly on the screen, wide enough for its items
    // (up to a limit), and focuses its list. False, and nothing shown, where even the
    // screen has no room for it.
    bool popUpUnder(const QRect &cell);
    QListWidget *list(int page) const;

    QListWidget *LBxFun = nullptr;
    QListWidget *LBxVar = nullptr;
    QListWidget *ListCustom = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *addList(const char *name, const QString &caption);
    void refreshLists();
    int widthForItems(int limit) const;
    void PageFunExit();
    void focusChanged(QWidget *old, QWidget *now);
    void insertItem(QListWidget *list);
    void insertCustom(const QString &entry);
    void insertIntoEditor(const QString &text, const std::function<void()> &alsoWrite = {});
    void hidePopup();

    grid::GridView *m_view;
    QString m_formulaFile;
    MarkWriter m_writeMark;
};

} // namespace document
