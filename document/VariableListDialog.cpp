/*
 * Lists the variable names found in the active document's sheet, with a count and a total for
 * each, and inserts a total row for the chosen name. The constructor builds the table and then
 * fills it once through FormCreate, so the list is not refreshed while the dialog stays open. Both
 * FormCreate and BtnInsertClick ask m_active for the document window at call time. An insert can
 * therefore reach a different window than the one listed, and it does nothing when no window is
 * open.
 */
#include "document/VariableListDialog.h"

#include "document/FormulaAids.h"
#include "document/DocumentWindow.h"
#include "document/Layout.h"
#include "grid/GridView.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace document {

TFrmVarSum::TFrmVarSum(std::function<TFrmChild *()> active, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_active(std::move(active))
{
    setObjectName(QStringLiteral("TFrmVarSum"));
    setWindowTitle(QStringLiteral("变量列表"));
    // Qt frees the dialog when it closes, so no pointer to it may be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(423, 379);

    auto *pages = new QTabWidget(this);
    auto *page = new QWidget;
    pages->addTab(page, QStringLiteral("变量汇总"));
    EGridVar = new QTableWidget(0, 3, page);
    EGridVar->setObjectName(QStringLiteral("EGridVar"));
    EGridVar->setHorizontalHeaderLabels(
        {QStringLiteral("变量名称"), QStringLiteral("个数"), QStringLiteral("合计")});
    EGridVar->verticalHeader()->setFixedWidth(30);
    EGridVar->setColumnWidth(0, 180);
    EGridVar->setColumnWidth(1, 50);
    EGridVar->setColumnWidth(2, 80);
    EGridVar->setSelectionBehavior(QAbstractItemView::SelectRows);
    EGridVar->setSelectionMode(QAbstractItemView::SingleSelection);
    EGridVar->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *insert = new QPushButton(QStringLiteral("插入(&I)"), page);
    insert->setObjectName(QStringLiteral("BtnInsert"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), page);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(insert, &QPushButton::clicked, this, &TFrmVarSum::BtnInsertClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(insert);
    buttons->addWidget(close);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(EGridVar);
    pageLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    // This call must come last, because it fills EGridVar, which has to exist by then.
    FormCreate();
}

void TFrmVarSum::FormCreate()
{
    TFrmChild *child = m_active();
    if (!child)
        return;
    const std::vector<document::VariableSummary> lines = document::variableSummary(child->sheet());
    EGridVar->setRowCount(int(lines.size()));
    // Count and total cells get the tooltip background, which sets them apart from the name
    // column.
    const QColor tip = palette().color(QPalette::ToolTipBase);
    for (int i = 0; i < int(lines.size()); ++i) {
        const document::VariableSummary &line = lines[size_t(i)];
        const QString texts[] = {line.name, QString::number(line.count), line.weight};
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(aligns[c] | Qt::AlignVCenter);
            if (c > 0)
                item->setBackground(tip);
            EGridVar->setItem(i, c, item);
        }
    }
    // Selecting the first row lets Insert work at once; with an empty list currentRow() stays -1
    // and BtnInsertClick returns.
    if (!lines.empty())
        EGridVar->setCurrentCell(0, 0);
}

// A new row above the current one: "合计" and the sum of the chosen name, evaluated at once.
void TFrmVarSum::BtnInsertClick()
{
    TFrmChild *child = m_active();
    const int line = EGridVar->currentRow();
    if (!child || line < 0)
        return;
    grid::GridView *view = child->view();
    // An open cell editor is finished first, so its text reaches the sheet before the insert moves
    // rows.
    if (view->isEditing())
        view->finishEditing();
    grid::GridClass &sheet = child->sheet();
    const QRect selection = view->selection();
    // The new row goes at the top of a non-empty selection, or else at the current cell's row, but
    // never above the fixed rows; with 1 fixed row and the cursor on row 0, the row is 1.
    const int row = std::max(sheet.fixedRows(),
        selection.isValid() && !selection.isEmpty() ? selection.top() : view->currentCell().y());
    // The name comes from column 0 of the selected dialog row.
    child->document().edits().insertTotalRow(row, EGridVar->item(line, 0)->text());
    view->setCurrentCell(barlist::ColFormula, row);
}

} // namespace document
