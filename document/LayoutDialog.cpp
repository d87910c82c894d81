/*
 * A dialog that edits the layout list in a three-column grid: ordinal, the caption of the sheet
 * column a line sets, and its width, one row per line under a caption row. The grid starts with
 * the default widths, then shows the caller's list when it has two or more lines. The buttons
 * restore the defaults, copy widths from the active sheet, or write the typed widths to Layout.sys
 * and, only if that write succeeds, replace the caller's list and accept. Edits are limited to the
 * width column, and Enter walks down it.
 */
#include "LayoutDialog.h"

#include "document/Layout.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"
#include "settings/ProgramFolder.h"
#include "ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace barlist;
using namespace grid;

namespace document {

namespace {

// Columns of the dialog's own grid, not of the bar-list sheet.
enum LayoutGridColumn { ColOrdinal = 0, ColCaption, ColWidth, LayoutGridColumns };

QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Enter moves through the grid; it must not confirm the dialog.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFrmLayout::TFrmLayout(QStringList &layoutList, const GridClass *activeSheet, QWidget *parent)
    : QDialog(parent)
    , m_layoutList(layoutList)
    , m_activeSheet(activeSheet)
{
    setWindowTitle(QStringLiteral("列布局"));
    Label1 = new QLabel(QStringLiteral("系统列默认初始值："), this);
    // Children go in the order they came: the view before the grid it shows.
    LGrid = new GridView(this);
    m_grid = new GridClass(this);
    LGrid->setGrid(m_grid);
    // Only width cells below the caption row take edits; captions and ordinals stay fixed.
    LGrid->canEdit = [](int column, int row) { return column == ColWidth && row >= 1; };
    // Enter goes down the width column.
    LGrid->moveCurrent = [](const QPoint &from, const QPoint &proposed, bool automatic) {
        // An automatic move (after Enter) goes one row down in the width column and stops at row
        // 16, the last line; any other move goes where the view proposed.
        return automatic ? QPoint(ColWidth, std::min(from.y() + 1, int(LayoutLineCount)))
                         : proposed;
    };
    setupButtons();
    setupGrid();
    fitViewToGrid();
    // The same two-line rule as applyLayout: a shorter list would not be applied to a sheet, so
    // the defaults stay on show.
    if (m_layoutList.size() > 1)
        showLayout(m_layoutList);
    LGrid->setFocus();
}

TFrmLayout::~TFrmLayout() = default;

void TFrmLayout::setupButtons()
{
    Button1 = plainButton(QStringLiteral("确定"), this);
    Button2 = plainButton(QStringLiteral("取消"), this);
    BtnGetCol = plainButton(QStringLiteral("获取当前文件列宽"), this);
    BtnDef = plainButton(QStringLiteral("恢复默认"), this);
    connect(Button1, &QPushButton::clicked, this, &TFrmLayout::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnGetCol, &QPushButton::clicked, this, &TFrmLayout::BtnGetColClick);
    connect(BtnDef, &QPushButton::clicked, this, &TFrmLayout::BtnDefClick);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(BtnGetCol);
    buttons->addWidget(BtnDef);

    auto *left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(LGrid, 1);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
}

// The grid as a new dialog shows it: captions, row captions and the default widths.
void TFrmLayout::setupGrid()
{
    m_grid->beginUpdate();
    m_grid->clear();
    m_grid->setColumnCount(LayoutGridColumns);
    m_grid->setRowCount(LayoutLineCount + 1);
    m_grid->setFixedRows(1);
    m_grid->setFixedColumns(1);
    const int widths[] = {35, 150, 80};
    const char16_t *captions[] = {u"序号", u"列名称", u"列宽(像素)"};
    for (int c = 0; c < LayoutGridColumns; ++c) {
        m_grid->setColumnWidth(c, widths[c]);
        m_grid->setText(c, 0, QString::fromUtf16(captions[c]));
    }
    CellStyle left;
    left.hAlign = HAlign::Left;
    m_grid->setColumnStyle(ColCaption, left);
    CellStyle right;
    right.hAlign = HAlign::Right;
    m_grid->setColumnStyle(ColWidth, right);
    for (int line = 0; line < LayoutLineCount; ++line) {
        m_grid->setText(ColCaption, line + 1, systemCaption(layoutColumn(line)));
        m_grid->setText(ColWidth, line + 1, QString::number(defaultLayoutWidth(line)));
    }
    m_grid->setCurrentCell(ColWidth, 1);
    m_grid->setSelection(QRect(ColWidth, 1, 1, 1));
    m_grid->endUpdate();
}

// The whole grid shows without scrolling.
void TFrmLayout::fitViewToGrid()
{
    int width = 0;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    int height = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        height += m_grid->rowHeight(r);
    const int frame = 2 * LGrid->frameWidth() + 2;
    // The sum of every column width and row height, plus the frame, is the smallest size at which
    // the whole grid shows without scrolling.
    LGrid->setMinimumSize(width + frame, height + frame);
}

// Lines beyond the dialog's rows are dropped.
void TFrmLayout::showLayout(const QStringList &layout)
{
    // A sheet with fewer columns gives fewer widths; the rows past them keep what they showed.
    const int lines = std::min<int>(int(layout.size()), LayoutLineCount);
    m_grid->beginUpdate();
    for (int line = 0; line < lines; ++line)
        m_grid->setText(ColWidth, line + 1, layout[line]);
    m_grid->endUpdate();
}

QStringList TFrmLayout::typedLayout() const
{
    QStringList layout;
    // Always 16 entries, blank ones included; a blank becomes 100 once layoutWidth reads it.
    for (int row = 1; row <= LayoutLineCount; ++row)
        layout << m_grid->text(ColWidth, row);
    return layout;
}

void TFrmLayout::Button1Click()
{
    // Commits an open editor first, so its text is in the grid before the widths are read.
    if (LGrid->isEditing())
        LGrid->finishEditing();
    const QStringList layout = typedLayout();
    QString error;
    if (!writeLayoutFile(settings::programFile(QStringLiteral("Layout.sys")), layout, &error)) {
        ui::showMessage(this, error);
        return;
    }
    // The caller's list changes only once the file is written; on a failed write the message shows
    // and the dialog stays open.
    m_layoutList = layout;
    accept();
}

void TFrmLayout::BtnGetColClick()
{
    // With no active document the button does nothing.
    if (!m_activeSheet)
        return;
    if (LGrid->isEditing())
        LGrid->cancelEditing();
    showLayout(layoutFromSheet(*m_activeSheet));
}

void TFrmLayout::BtnDefClick()
{
    if (LGrid->isEditing())
        LGrid->cancelEditing();
    // Rebuilds the whole grid, which brings back the default widths and puts the cursor on row 1.
    setupGrid();
}

} // namespace document
