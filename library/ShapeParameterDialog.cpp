#include "library/ShapeParameterDialog.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/GridClass.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeView.h"
#include "settings/AppOptions.h"
#include "ui/MessageBoxes.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>

#include <utility>

using namespace grid;

namespace library {

namespace {

enum GridColumn { NumberColumn, NameColumn, ExpressionColumn, ValueColumn, GridColumns };
constexpr int ViewZoom = 200;

QTableWidgetItem *fixedItem(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// At start-up the main window is not on screen yet: the box then stands in the middle of
// the screen rather than where the hidden window would be.
void showLibraryError(QWidget *parent, const QString &text)
{
    ui::showBox(parent && parent->isVisible() ? parent : nullptr, QMessageBox::Critical,
        QGuiApplication::applicationDisplayName(), text);
}

TFrmSteelMap::TFrmSteelMap(
    TDataModuleFrm &data, const settings::AppOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_options(options)
{
    setObjectName(QStringLiteral("TFrmSteelMap"));
    setWindowTitle(QStringLiteral("钢筋构件"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(490, 506);
    createControls();
    setUpGrid();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmSteelMap::createControls()
{
    FlexPanelGJ = new ShapeView(this);
    FlexPanelGJ->setObjectName(QStringLiteral("FlexPanelGJ"));
    FlexPanelGJ->setGeometry(10, 8, 469, 273);
    FlexPanelGJ->setFlat(false);

    Label3 = new QLabel(QStringLiteral("钢筋长度计算公式"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(10, 288, 240, 16);

    MemoGJ = new QPlainTextEdit(this);
    MemoGJ->setObjectName(QStringLiteral("MemoGJ"));
    MemoGJ->setReadOnly(true);
    MemoGJ->setGeometry(10, 306, 469, 44);

    Label2 = new QLabel(QStringLiteral("钢筋参数列表"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(10, 356, 240, 16);

    SGrid = new QTableWidget(this);
    SGrid->setObjectName(QStringLiteral("SGrid"));
    SGrid->setGeometry(10, 374, 280, 124);
    SGrid->verticalHeader()->hide();
    // Rows of the sheet's height, so that five parameters show without scrolling.
    SGrid->verticalHeader()->setDefaultSectionSize(19);
    SGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long value ends in "…" (its tip shows it whole) rather than being cut off.
    SGrid->setWordWrap(false);
    SGrid->setTextElideMode(Qt::ElideRight);
    connect(SGrid, &QTableWidget::itemChanged, this, &TFrmSteelMap::SGridItemChanged);
    // Enter commits a parameter and goes on to the next, so the next value lands there.
    connect(SGrid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
        [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
            if (hint == QAbstractItemDelegate::SubmitModelCache)
                QTimer::singleShot(0, this, &TFrmSteelMap::nextParameter);
        });
    SGrid->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("提示：参数计算式中，可以引用(直径变量)：d"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(300, 378, 179, 60);

    BtnDy = new QPushButton(QStringLiteral("调用"), this);
    BtnDy->setObjectName(QStringLiteral("BtnDy"));
    BtnDy->setGeometry(300, 472, 82, 26);
    // Enter belongs to the grid's editor: it never writes into the sheet by itself.
    BtnDy->setAutoDefault(false);
    connect(BtnDy, &QPushButton::clicked, this, &TFrmSteelMap::BtnDyClick);

    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(397, 472, 82, 26);
    BtnClose->setAutoDefault(false);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TFrmSteelMap::showShape(int shapeId, int mode)
{
    m_shapeId = shapeId;
    m_mode = mode;
    return exec();
}

grid::GridClass *TFrmSteelMap::sheet() const
{
    document::Document *doc = m_sheetSource ? m_sheetSource() : nullptr;
    return doc ? &doc->sheet() : nullptr;
}

// Every show the program makes reads the shape again; the window system showing the
// dialog again after it was minimised changes nothing.
void TFrmSteelMap::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrmSteelMap::FormShow()
{
    setUpGrid();
    grid::GridClass *target = sheet();
    const int row = target ? target->currentCell().y() : -1;
    const bool onRow = target && target->contains(barlist::ColParameters, row);
    const auto read = m_data.shape(m_shapeId);
    if (!read)
        showLibraryError(this, m_data.lastError());
    if (!read || !*read) {
        keepDrawingOnly();
    } else {
        // A drawing that cannot be read is told; the shape can still be used without it.
        QString error;
        if (!m_form.load(**read, m_options.budgetFormulas(), &error))
            showLibraryError(this, error);
        FlexPanelGJ->setDrawing(m_form.drawing());
        FlexPanelGJ->setZoom(ViewZoom);
        MemoGJ->setPlainText(m_form.formula());
    }
    m_form.setDiameter(onRow ? diameterOf(target->text(barlist::ColDiameter, row)) : 0);
    if (m_mode == EditMode && onRow)
        m_form.restore(target->text(barlist::ColParameters, row));
    fillGrid();
}

// Without a shape read, the drawing and the formula shown before stay, with no
// parameters to fill in.
void TFrmSteelMap::keepDrawingOnly()
{
    if (!m_form.isLoaded())
        return;
    ShapeRecord kept;
    kept.id = m_form.shapeId();
    kept.drawing = m_form.drawing().toBytes();
    kept.cuttingFormula = m_form.formula();
    kept.budgetFormula = m_form.formula();
    m_form.load(kept, false);
}

void TFrmSteelMap::setUpGrid()
{
    const bool filling = std::exchange(m_filling, true);
    SGrid->clear();
    SGrid->setRowCount(0);
    SGrid->setColumnCount(GridColumns);
    SGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("钢筋参数"),
        QStringLiteral("参数计算式"), QStringLiteral("参数值")});
    SGrid->setColumnHidden(NumberColumn, true);
    SGrid->setColumnWidth(NameColumn, 55);
    SGrid->setColumnWidth(ExpressionColumn, 131);
    SGrid->setColumnWidth(ValueColumn, 70);
    m_filling = filling;
}

void TFrmSteelMap::fillGrid()
{
    const bool filling = std::exchange(m_filling, true);
    SGrid->setRowCount(m_form.count());
    for (int i = 0; i < m_form.count(); ++i) {
        SGrid->setItem(i, NumberColumn, fixedItem(QString::number(i + 1), Qt::AlignRight));
        SGrid->setItem(i, NameColumn, fixedItem(m_form.name(i), Qt::AlignHCenter));
        SGrid->setItem(i, ExpressionColumn, new QTableWidgetItem(m_form.expression(i)));
        SGrid->setItem(i, ValueColumn, fixedItem(QString(), Qt::AlignRight));
        showValue(i);
    }
    BtnDy->setEnabled(m_form.isLoaded());
    m_filling = filling;
}

void TFrmSteelMap::nextParameter()
{
    const int row = SGrid->currentRow() + 1;
    if (row < SGrid->rowCount())
        SGrid->setCurrentCell(row, ExpressionColumn);
}

// Enter on the grid outside an edit moves on as well; it never reaches the dialog's
// buttons, so no parameter is confirmed half typed.
bool TFrmSteelMap::eventFilter(QObject *watched, QEvent *event)
{
    // While a value is typed its editor has the keys: what reaches the grid is outside it.
    if (watched == SGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            nextParameter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSteelMap::showValue(int row)
{
    QTableWidgetItem *item = SGrid->item(row, ValueColumn);
    if (!item)
        return;
    const bool filling = std::exchange(m_filling, true);
    const ParameterValue value = m_form.value(row);
    item->setText(value.text);
    item->setToolTip(value.text);
    const QColor color = value.background();
    item->setBackground(color.isValid() ? QBrush(color) : QBrush());
    m_filling = filling;
}

// An expression counts once its edit is committed.
void TFrmSteelMap::SGridItemChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != ExpressionColumn || item->row() >= m_form.count())
        return;
    m_form.setExpression(item->row(), item->text());
    showValue(item->row());
}

void TFrmSteelMap::BtnDyClick()
{
    if (!m_form.isLoaded())
        return;
    // One question for each parameter without a value; a No stops before anything is
    // written, and the dialog stays for the user to complete the values.
    const std::size_t questions = m_form.incompleteRows().size();
    for (std::size_t i = 0; i < questions; ++i) {
        if (!ui::askYesNo(this, QStringLiteral("钢筋参数输入不全，你确认要调用吗？")))
            return;
    }
    const ShapeInsertion insertion = m_form.apply();
    FlexPanelGJ->setDrawing(m_form.drawing());
    if (document::Document *doc = m_sheetSource ? m_sheetSource() : nullptr)
        doc->edits().insertShape(doc->sheet().currentCell().y(), insertion);
    accept();
}

} // namespace library
