#include "reports/SummaryDialog.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/CellPainter.h"
#include "grid/GridView.h"
#include "reports/PreviewWindow.h"
#include "reports/Workbook.h"
#include "settings/ProgramFolder.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

constexpr int kTableRowHeight = 21;
constexpr int kTitlePixels = 19; // the title's character height

void showError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

TFrmTotal::TFrmTotal(document::Document &document, barlist::ProgressSink &progress,
    const std::function<QIcon(const QString &)> &icon, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_progress(progress)
{
    setObjectName(QStringLiteral("TFrmTotal"));
    setWindowTitle(QStringLiteral("钢筋汇总"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(20, 20));
    auto button = [&](const char *name, const QString &image, const QString &hint) {
        return addToolButton(bar, name, icon ? icon(image) : QIcon(), hint);
    };
    connect(button("ToolButton1", QStringLiteral("TBBtnPreview"), QStringLiteral("打印预览")),
        &QToolButton::clicked, this, &TFrmTotal::preview);
    connect(button("ToolButton2", QStringLiteral("TBbtnPrint"), QStringLiteral("打印")),
        &QToolButton::clicked, this, &TFrmTotal::print);
    connect(button("ToolButton3", QStringLiteral("ToolExcel"), QStringLiteral("导出EXCEL")),
        &QToolButton::clicked, this, &TFrmTotal::exportWorkbook);
    connect(button("ToolButton19", QStringLiteral("TBbtnExit"), QStringLiteral("退出")),
        &QToolButton::clicked, this, &QDialog::reject);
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
    RoBtnDia->setChecked(true);
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) { setKind(SummaryKind(id)); });
    bar->addSeparator();
    auto *insert = new QPushButton(QStringLiteral("插入计算稿中"), bar);
    insert->setObjectName(QStringLiteral("BtnInsGrid"));
    insert->setAutoDefault(false);
    bar->addWidget(insert);
    connect(insert, &QPushButton::clicked, this, &TFrmTotal::insertIntoSheet);

    m_view = new grid::GridView(this);
    m_view->canEdit = [](int, int) { return false; };
    m_view->setGrid(&SumGrid);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(bar);
    box->addWidget(m_view, 1);
    setFixedSize(603, 523);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The printer of this dialog: its own margins, portrait A4, the caption row and the
    // number column on every page.
    m_layout.documentName = QStringLiteral("钢筋工程量汇总表");
    m_layout.paper = QPageSize(QPageSize::A4);
    m_layout.orientation = QPageLayout::Portrait;
    m_layout.marginTop = 15;
    m_layout.marginLeft = 20;
    m_layout.marginRight = 12;
    m_layout.marginBottom = 10;
    m_layout.headerHeight = 20;
    m_layout.footerHeight = 8;
    m_layout.range = PrintRange {1, 1, -1, 1, 1};
    m_layout.extendToPageHeight = false;
    m_layout.monochrome = false;
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(kTitlePixels);
    m_layout.titles
        = {ReportTitle {QStringLiteral("钢筋工程量汇总表"), title, 0, Qt::AlignHCenter}};
    m_layout.setGrid(&SumGrid);
    showPreview = [this](ReportLayout &layout) {
        TPreviewWindow window(layout, this);
        window.exec();
    };
    rebuild();
}

TFrmTotal::~TFrmTotal() = default;

void TFrmTotal::setKind(SummaryKind kind)
{
    m_kind = kind;
    QRadioButton *button = kind == SummaryKind::Diameter ? RoBtnDia
        : kind == SummaryKind::Grade                     ? RoBtnDist
                                                         : RoBtnGj;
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
    m_layout.fitToPageWidth = true;
    m_layout.header.clear();
    QFont font(SumGrid.defaultFontName());
    font.setPointSize(std::max(1, SumGrid.defaultFontSize()));
    const QString project = barlist::parameterItem(m_document.parameters, barlist::ParamProject);
    m_layout.header.append(
        PageLine {QStringLiteral("工程名称：") + project, Qt::AlignLeft, 4, 0, font});
    m_layout.header.append(
        PageLine {QStringLiteral("第&[Page]页 共&[Pages]页"), Qt::AlignRight, 4, 3, font});
    if (showPreview)
        showPreview(m_layout);
}

void TFrmTotal::print()
{
    // At once on the default printer, with the settings as they stand.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        showError(this, QStringLiteral("打印"), QStringLiteral("没有可用的打印机。"));
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    if (!printOn(m_layout, printer, &error))
        showError(
            this, QStringLiteral("打印"), error.isEmpty() ? QStringLiteral("打印失败。") : error);
}

void TFrmTotal::exportWorkbook()
{
    QString path;
    if (askWorkbookPath) {
        path = askWorkbookPath();
    } else {
        QFileDialog dialog(this, QStringLiteral("导出到EXCEL"), settings::programFolder(),
            QStringLiteral("Excel文件(*.xlsx)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (path.isEmpty())
        return;
    QString error;
    if (!exportSummary(m_summary, path, &error, columnWidths(SumGrid)))
        showError(this, QStringLiteral("导出到EXCEL"), error);
}

void TFrmTotal::insertIntoSheet()
{
    insertSummary(m_document, m_summary);
}

} // namespace reports
