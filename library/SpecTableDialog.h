#pragma once

#include "grid/GridClass.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace grid {
class GridView;
} // namespace grid

namespace document {
class TFrmChild;
} // namespace document

namespace library {

// The steel specification table, opened from a sheet to pick a bar specification into the
// current row, or from the main window to maintain the table.
class TFrmSpec : public QDialog
{
    Q_OBJECT

public:
    enum class Use { Pick, Maintain };

    // `target` is the active document window that 调用 fills; nullptr when there is none.
    TFrmSpec(Use use, document::TFrmChild *target, QWidget *parent = nullptr);

    grid::GridClass &table() { return m_table; }
    grid::GridView *grid() const { return TGrid; }
    QMenu *popupMenu() const { return PopupMenu1; }

    void LBoxSpecClick();
    void BtnDyClick();
    void PmenCutClick();
    void PmenCopyClick();
    void PmenPauseClick();
    void PmenInsRowClick();
    void PmenAddRowClick();
    void PmenDelRowClick();
    void PmenRowhighClick();
    void PmenClearClick();
    void PmenSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createPopupMenu();
    void setupPick();
    QRect selectedArea() const;
    void showCurrentRow();

    grid::GridClass m_table;
    bool m_fileUnreadable = false; // SteelSpec.SPC is there but could not be read
    QString m_loadError;
    bool m_loadErrorShown = false;
    bool m_picking = false;
    document::TFrmChild *m_target = nullptr;
    QListWidget *LBoxSpec = nullptr;
    grid::GridView *TGrid = nullptr;
    QLabel *LblMemo = nullptr;
    QPushButton *BtnDy = nullptr;
    QPushButton *BtnClose = nullptr;
    QMenu *PopupMenu1 = nullptr;
};

} // namespace library
