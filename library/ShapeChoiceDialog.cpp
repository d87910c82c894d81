#include "library/ShapeChoiceDialog.h"

#include "library/ShapeLibrary.h"
#include "library/ShapeView.h"
#include "library/ShapeParameterDialog.h"
#include "settings/AppOptions.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace library {

namespace {

constexpr int ThumbnailWidth = 180;
constexpr int ThumbnailHeight = 80;
constexpr int ThumbnailZoom = 120;
constexpr int ThumbnailsPerRow = 3;
constexpr int ColumnPitch = 185;
constexpr int RowPitch = 85;
constexpr int Margin = 5;
const QString FormulaCaption = QStringLiteral("钢筋公式：");

} // namespace

TFrmGjShow::TFrmGjShow(TDataModuleFrm &data, TFrmSteelMap &parameters,
    const settings::AppOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_parameters(parameters)
    , m_options(options)
{
    setObjectName(QStringLiteral("TFrmGjShow"));
    setWindowTitle(QStringLiteral("钢筋构件选择"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    setFixedSize(597, 439);
    createControls();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    readCategories();
    connect(ComBoxIndex, &QComboBox::currentIndexChanged, this, &TFrmGjShow::loadCategory);
}

void TFrmGjShow::createControls()
{
    Label1 = new QLabel(QStringLiteral("分类："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 44, 16);

    ComBoxIndex = new QComboBox(this);
    ComBoxIndex->setObjectName(QStringLiteral("ComBoxIndex"));
    ComBoxIndex->setGeometry(52, 8, 200, 24);
    ComBoxIndex->setMaxVisibleItems(15);

    ScrollBoxGJ = new QScrollArea(this);
    ScrollBoxGJ->setObjectName(QStringLiteral("ScrollBoxGJ"));
    ScrollBoxGJ->setGeometry(8, 38, 582, 356);
    ScrollBoxGJ->setWidgetResizable(false);
    ScrollBoxGJ->setBackgroundRole(QPalette::Base);
    // Tab reaches the shapes; the arrow keys then move from shape to shape.
    ScrollBoxGJ->setFocusPolicy(Qt::StrongFocus);
    m_shelf = new QWidget;
    m_shelf->setObjectName(QStringLiteral("Shelf"));
    ScrollBoxGJ->setWidget(m_shelf);

    LabelID = new QLabel(QStringLiteral("编号："), this);
    LabelID->setObjectName(QStringLiteral("LabelID"));
    LabelID->setGeometry(8, 399, 44, 18);
    LblID = new QLabel(this);
    LblID->setObjectName(QStringLiteral("LblID"));
    LblID->setGeometry(52, 399, 200, 18);
    LblFormula = new QLabel(QStringLiteral("下料公式："), this);
    LblFormula->setObjectName(QStringLiteral("LblFormula"));
    // The whole width: a formula of a hooked or bent bar runs to some eighty characters.
    LblFormula->setGeometry(8, 420, 582, 18);

    BtnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(426, 397, 78, 23);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmGjShow::BtnOKClick);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(512, 397, 78, 23);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TimerLoad = new QTimer(this);
    TimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad->setInterval(2);
    TimerLoad->setSingleShot(true);
    connect(TimerLoad, &QTimer::timeout, this, &TFrmGjShow::TimerLoadTimer);

    // The dialog sees every wheel turn over any of its controls first.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

// At creation: a library that cannot be read is reported once, and the list stays empty.
void TFrmGjShow::readCategories()
{
    const auto names = m_data.categoryNames();
    if (!names)
        showLibraryError(parentWidget(), m_data.lastError());
    else
        ComBoxIndex->addItems(*names);
    ComBoxIndex->setCurrentIndex(ComBoxIndex->count() > 0 ? 0 : -1);
    m_loadPending = true;
}

// The first show loads the first category once the dialog is on screen; later shows find
// everything as it was left.
void TFrmGjShow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loadPending && !event->spontaneous())
        TimerLoad->start();
}

void TFrmGjShow::TimerLoadTimer()
{
    TimerLoad->stop();
    loadCategory();
    m_loadPending = false;
}

void TFrmGjShow::clearThumbnails()
{
    while (!m_thumbnails.isEmpty())
        delete m_thumbnails.takeLast();
}

// The selection is kept: a shape chosen in another category can still be confirmed.
void TFrmGjShow::loadCategory()
{
    clearThumbnails();
    m_shelf->resize(ThumbnailsPerRow * ColumnPitch + Margin, Margin);
    // No list (the library could not be read, and said so at start-up): nothing to load.
    if (ComBoxIndex->currentIndex() < 0)
        return;
    const auto id = m_data.categoryId(ComBoxIndex->currentText());
    if (!id) {
        showLibraryError(this, m_data.lastError());
        return;
    }
    if (*id == 0)
        return;
    const auto shapes = m_data.shapesOf(*id);
    if (!shapes) {
        showLibraryError(this, m_data.lastError());
        return;
    }
    const bool budget = m_options.budgetFormulas();
    QString refused; // the first drawing the library could not give; the others show
    for (const ShapeRecord &shape : *shapes) {
        std::optional<QByteArray> drawing = m_data.drawing(shape.id);
        if (!drawing && refused.isEmpty())
            refused = m_data.lastError();
        addThumbnail(int(m_thumbnails.size()), shape.id, shape.nid, shape.formula(budget),
            drawing.value_or(QByteArray()));
    }
    const int rows = (int(m_thumbnails.size()) + ThumbnailsPerRow - 1) / ThumbnailsPerRow;
    m_shelf->resize(ThumbnailsPerRow * ColumnPitch + Margin, rows * RowPitch + Margin);
    if (!refused.isEmpty())
        showLibraryError(this, refused);
}

ShapeView *TFrmGjShow::addThumbnail(
    int index, int id, const QString &nid, const QString &formula, const QByteArray &drawing)
{
    auto *view = new ShapeView(m_shelf);
    view->setObjectName(QStringLiteral("Shape%1").arg(id));
    view->setGeometry((index % ThumbnailsPerRow) * ColumnPitch + Margin,
        (index / ThumbnailsPerRow) * RowPitch + Margin, ThumbnailWidth, ThumbnailHeight);
    view->setCursor(Qt::PointingHandCursor);
    view->installEventFilter(this);
    view->setFlat(true);
    view->loadDrawing(drawing);
    view->setZoom(ThumbnailZoom);
    view->setTag(id);
    view->setText(nid + u'|' + formula);
    view->setToolTip(QStringLiteral("编号：") + nid + u'\n' + FormulaCaption + formula);
    connect(view, &ShapeView::clicked, this, [this, view] { thumbnailClicked(view); });
    connect(view, &ShapeView::doubleClicked, this, [this, view] {
        thumbnailClicked(view);
        BtnOKClick();
    });
    view->show();
    m_thumbnails.append(view);
    return view;
}

void TFrmGjShow::thumbnailClicked(ShapeView *thumbnail)
{
    m_selectedId = thumbnail->tag();
    const QString text = thumbnail->text();
    const qsizetype bar = text.indexOf(u'|');
    LblID->setText(bar < 0 ? text : text.left(bar));
    LblFormula->setText(FormulaCaption + (bar < 0 ? QString() : text.mid(bar + 1)));
    fitFormula();
    markSelected();
}

// The longest formulas take a smaller type rather than lose their end.
void TFrmGjShow::fitFormula()
{
    QFont font = this->font();
    const qreal smallest = std::max<qreal>(6, font.pointSizeF() * 0.7);
    while (font.pointSizeF() > smallest
        && QFontMetrics(font).horizontalAdvance(LblFormula->text()) > LblFormula->width()) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    LblFormula->setFont(font);
    LblFormula->setToolTip(LblFormula->text());
}

// The clicked shape stands out with a sunken border and a red frame. A category loaded
// anew draws every shape plain: the selection itself stays (LblID says which).
void TFrmGjShow::markSelected()
{
    for (ShapeView *view : std::as_const(m_thumbnails)) {
        const bool selected = m_selectedId != 0 && view->tag() == m_selectedId;
        view->setFlat(!selected);
        view->setDocumentFrameColor(selected ? Qt::red : Qt::black);
    }
}

void TFrmGjShow::BtnOKClick()
{
    if (LblID->text().isEmpty()) {
        ui::showMessage(this, QStringLiteral("请选中一个钢筋构件后，再试?"));
        return;
    }
    hide();
    m_parameters.showShape(m_selectedId, TFrmSteelMap::InsertMode);
    accept();
}

// One wheel turn scrolls the thumbnails one step wherever the mouse is; the category list
// never turns with the wheel, so a category is only changed on purpose.
void TFrmGjShow::scrollOneStep(int delta)
{
    ScrollBoxGJ->verticalScrollBar()->triggerAction(
        delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

void TFrmGjShow::wheelEvent(QWheelEvent *event)
{
    scrollOneStep(event->angleDelta().y());
    event->accept();
}

// The arrow keys move the selection as a click would: one shape aside, or a row up or down.
bool TFrmGjShow::moveSelection(int key)
{
    int step = 0;
    switch (key) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -ThumbnailsPerRow;
        break;
    case Qt::Key_Down:
        step = ThumbnailsPerRow;
        break;
    default:
        return false;
    }
    if (m_thumbnails.isEmpty())
        return true;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_thumbnails.size(); ++i)
        if (m_thumbnails[i]->tag() == m_selectedId)
            at = i;
    const qsizetype to = at < 0 ? 0 : at + step;
    if (to < 0 || to >= m_thumbnails.size())
        return true;
    thumbnailClicked(m_thumbnails[to]);
    ScrollBoxGJ->ensureWidgetVisible(m_thumbnails[to]);
    return true;
}

bool TFrmGjShow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBoxGJ && event->type() == QEvent::KeyPress
        && moveSelection(static_cast<QKeyEvent *>(event)->key()))
        return true;
    if (event->type() == QEvent::Wheel) {
        scrollOneStep(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace library
