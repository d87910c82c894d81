/*
 * A report window for the summary, with toolbar buttons to preview, print, export and close, radio
 * buttons that choose the kind, and a button that inserts the summary into the sheet. Each change
 * of kind rebuilds m_summary from the document's sheet and refills SumGrid. Preview, printing,
 * export and insertion all use that stored summary, and preview and printing use the layout that
 * the constructor sets up once for SumGrid.
 */
#include "reports/SummaryDialog.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/CellPainter.h"
#include "grid/GridView.h"
#include "reports/Workbook.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace reports {

namespace {

constexpr int kTableRowHeight = 21;
// What exported files are named after, with the document's name before it.
constexpr char16_t kReportName[] = u"汇总表";

} // namespace

TFrmTotal::TFrmTotal(document::Document &document, barlist::ProgressSink &progress,
    const IconSource &icon, QWidget *parent)
    : ReportWindow(QStringLiteral("TFrmTotal"), QStringLiteral("钢筋汇总"), icon, parent)
    , m_document(document)
    , m_progress(progress)
{
    connect(addButton("ToolButton1", QStringLiteral("TBBtnPreview"), QStringLiteral("打印预览")),
        &QToolButton::clicked, this, &TFrmTotal::preview);
    connect(addButton("ToolButton2", QStringLiteral("TBbtnPrint"), QStringLiteral("打印")),
        &QToolButton::clicked, this, &TFrmTotal::print);
    connect(addButton("ToolButton3", QStringLiteral("ToolExcel"), QStringLiteral("导出EXCEL")),
        &QToolButton::clicked, this, &TFrmTotal::exportWorkbook);
    connect(addButton("ToolButton19", QStringLiteral("TBbtnExit"), QStringLiteral("退出")),
        &QToolButton::clicked, this, &QDialog::reject);
    QToolBar *bar = toolBar();
    bar->addSeparator();
    auto *kinds = new QButtonGroup(this);
    auto radio = [&](const char *name, SummaryKind kind) {
        auto *r = new QRadioButton(summaryCaption(kind), bar);
        r->setObjectName(QLatin1String(name));
        kinds->addButton(r, int(kind));
        bar->addWidget(r);
        return r;
    };
    RoBtnDia = radio("RoBtnDia", SummaryKind::Diameter);
    RoBtnDist = radio("RoBtnDist", SummaryKind::Grade);
    RoBtnGj = radio("RoBtnGj", SummaryKind::Member);
    // This matches the default of m_kind. Checking it from code emits no idClicked, so no rebuild
    // runs before the table has been added.
    RoBtnDia->setChecked(true);
    // Each button's id is the SummaryKind value given to addButton, so casting the id back yields
    // that kind.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) { setKind(SummaryKind(id)); });
    bar->addSeparator();
    auto *insert = new QPushButton(QStringLiteral("插入计算稿中"), bar);
    insert->setObjectName(QStringLiteral("BtnInsGrid"));
    // Without this, Enter in the dialog could press the insert button and change the sheet.
    insert->setAutoDefault(false);
    bar->addWidget(insert);
    connect(insert, &QPushButton::clicked, this, &TFrmTotal::insertIntoSheet);

    addTable(SumGrid);
    placeOnScreen(QSize(603, 523), true);
    // rebuild fills SumGrid before setUpSummaryLayout is handed the table.
    rebuild();
    setUpSummaryLayout(m_layout, SumGrid, m_document.parameters.project);
    setDocumentPath(m_document.hasFile() ? m_document.caption() : QString());
}

TFrmTotal::~TFrmTotal() = default;

void TFrmTotal::setKind(SummaryKind kind)
{
    m_kind = kind;
    QRadioButton *button = kind == SummaryKind::Diameter ? RoBtnDia
        : kind == SummaryKind::Grade                     ? RoBtnDist
                                                         : RoBtnGj;
    // This keeps the radio buttons in step when setKind is called from code; after a click the
    // button is already checked.
    button->setChecked(true);
    rebuild();
}

void TFrmTotal::rebuild()
{
    m_summary = buildSummary(m_document.sheet(), m_kind, m_progress);
    SumGrid.beginUpdate();
    fillSummaryTable(SumGrid, m_summary);
    SumGrid.setDefaultRowHeight(kTableRowHeight);
    // Rows grow to show their texts whole.
    grid::fitRowHeights(SumGrid, 0, SumGrid.rowCount() - 1, kTableRowHeight);
    SumGrid.endUpdate();
}

void TFrmTotal::preview()
{
    prompt().preview(m_layout);
}

void TFrmTotal::print()
{
    printOnDefaultPrinter(m_layout);
}

void TFrmTotal::exportWorkbook()
{
    exportFile(QStringLiteral("导出到EXCEL"), QStringLiteral("Excel文件(*.xlsx)"),
        QStringLiteral("xlsx"), QString::fromUtf16(kReportName),
        [this](const QString &path, QString *error) {
            // The current on-screen widths are passed on, so a column the user widened is just as
            // wide in the workbook.
            return exportSummary(m_summary, path, error, columnWidths(SumGrid));
        });
}

void TFrmTotal::insertIntoSheet()
{
    // This inserts the summary last built, which changes only when setKind runs, not a new scan of
    // the sheet.
    insertSummary(m_document, m_summary);
}

} // namespace reports
