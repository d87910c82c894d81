#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace grid {
class GridClass;
class GridView;
} // namespace grid

namespace document {

// "列布局": the default widths of the sheet columns a new sheet starts with.
class TFrmLayout : public QDialog
{
    Q_OBJECT

public:
    // layoutList: the program's layout list, replaced and written to Layout.sys in the
    // program folder on "确定"; activeSheet: the active document's sheet or nullptr.
    TFrmLayout(
        QStringList &layoutList, const grid::GridClass *activeSheet, QWidget *parent = nullptr);
    ~TFrmLayout() override;

    // The texts of the width column, one per layout line.
    QStringList typedLayout() const;
    grid::GridClass *layoutGrid() const { return m_grid; }
    grid::GridView *layoutView() const { return LGrid; }

private:
    void setupGrid();
    void fitViewToGrid();
    void setupButtons();
    void showLayout(const QStringList &layout);
    void Button1Click();
    void BtnGetColClick();
    void BtnDefClick();

    QStringList &m_layoutList;
    const grid::GridClass *m_activeSheet;
    grid::GridClass *m_grid = nullptr;
    QLabel *Label1 = nullptr;
    grid::GridView *LGrid = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *BtnGetCol = nullptr;
    QPushButton *BtnDef = nullptr;
};

} // namespace document
