#pragma once

#include <QTabWidget>

#include <functional>

class QListWidget;
class QListWidgetItem;

namespace grid {
class GridView;
} // namespace grid

namespace calc {

// The formula popup over the sheet: functions, the project's formulas and the custom
// formulas of Formula.dat. Opened from the formula column's editor; what it inserts goes
// into that editor, which is then committed and opened again.
class FormulaPopup : public QTabWidget
{
    Q_OBJECT

public:
    FormulaPopup(grid::GridView *view, const QString &formulaFile);
    ~FormulaPopup() override;

    // Shows the popup below `cell` (in the view's viewport) and focuses its list.
    void popUpUnder(const QRect &cell);
    QListWidget *list(int page) const;

    QListWidget *LBxFun = nullptr;
    QListWidget *LBxVar = nullptr;
    QListWidget *ListCustom = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *addList(const char *name, const QString &caption);
    void PageFunEnter();
    void PageFunExit();
    void focusChanged(QWidget *old, QWidget *now);
    void insertItem(QListWidget *list);
    void insertCustom(const QString &entry);
    void insertIntoEditor(const QString &text, const std::function<void()> &alsoWrite = {});
    void hidePopup();

    grid::GridView *m_view;
    QString m_formulaFile;
};

} // namespace calc
