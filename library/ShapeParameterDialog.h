#pragma once

#include "library/ShapeForm.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace grid {
class GridClass;
} // namespace grid

namespace settings {
struct AppOptions;
}

namespace library {

class ShapeView;
class TDataModuleFrm;

// A failed read of the shape library, in the program's error box.
void showLibraryError(QWidget *parent, const QString &text);

// "钢筋构件": one library shape large, its length formula and a grid with an expression per
// parameter; 调用 writes the shape into the current row of the active sheet. Created once
// and reused: every show reads the shape again.
class TFrmSteelMap : public QDialog
{
    Q_OBJECT

public:
    enum Mode { InsertMode = 0, EditMode = 1 };
    // Where 调用 writes and where "d" and the stored expressions come from: the document of
    // the active document window, or nullptr when none is open.
    using SheetSource = std::function<document::Document *()>;

    TFrmSteelMap(
        TDataModuleFrm &data, const settings::AppOptions &options, QWidget *parent = nullptr);

    void setSheetSource(SheetSource source) { m_sheetSource = std::move(source); }
    // Loads the shape (in edit mode with the expressions the current row keeps) and shows
    // the dialog modally.
    int showShape(int shapeId, int mode);
    int shapeId() const { return m_shapeId; }
    int mode() const { return m_mode; }

    ShapeForm &form() { return m_form; }
    ShapeView *view() const { return FlexPanelGJ; }
    QPlainTextEdit *memo() const { return MemoGJ; }
    QTableWidget *grid() const { return SGrid; }

    void BtnDyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void FormShow();
    void setUpGrid();
    void fillGrid();
    void showValue(int row);
    void nextParameter();
    void keepDrawingOnly();
    void SGridItemChanged(QTableWidgetItem *item);
    grid::GridClass *sheet() const;

    TDataModuleFrm &m_data;
    const settings::AppOptions &m_options;
    SheetSource m_sheetSource;
    int m_shapeId = 0;
    int m_mode = InsertMode;
    ShapeForm m_form;
    bool m_filling = false;

    ShapeView *FlexPanelGJ = nullptr;
    QLabel *Label3 = nullptr;
    QPlainTextEdit *MemoGJ = nullptr;
    QLabel *Label2 = nullptr;
    QTableWidget *SGrid = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *BtnDy = nullptr;
    QPushButton *BtnClose = nullptr;
};

} // namespace library
