/*
 * Shows a ReportLayout one page at a time in a dialog and sends it to a printer or a PDF file.
 * Toolbar buttons, the page box, the zoom box, the margins check box and keys all lead to
 * showPage, setZoom or setMarginsShown, and each of these ends in updateView. updateView paginates
 * the layout at the view's dpi, paints the current page into an image for PageView, and brings the
 * controls and status line up to date. printWithDialog paginates at the printer's resolution, lets
 * the user choose printer, range and paper, copies the paper back into the layout, and hands the
 * job to printOn.
 */
#include "reports/PreviewWindow.h"

#include "reports/ReportLayout.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// Pagination and zoom both rest on this: at 100% a page inch takes 96 logical pixels, and the page
// count is fixed at this dpi.
constexpr qreal kScreenDpi = 96;
constexpr int kPageGap = 16; // around the page, in the window's background
constexpr int kShadow = 4;
// Percentages for the zoom box and for Ctrl+plus and Ctrl+minus; the two fitted zooms, 0 and -1,
// are not in this list.
const int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

// The page on its background; it paints the image the window renders for it.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent)
        : QWidget(parent)
    {
        // paintEvent fills the whole rect itself, so no automatic background is needed.
        setAutoFillBackground(false);
    }
    QImage image;
    QRectF margins; // the printable area in page pixels, empty when not shown
    std::vector<qreal> guides; // horizontal lines of the header and footer, page pixels

    QSize sizeHint() const override
    {
        // The image's logical size plus kPageGap on every side; a 1000x700 logical image gives
        // 1032x732, and updateView resizes the widget to this.
        const QSizeF s = image.deviceIndependentSize();
        return QSize(int(s.width()) + 2 * kPageGap, int(s.height()) + 2 * kPageGap);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QSizeF s = image.deviceIndependentSize();
        // Centred across, but never closer than kPageGap to the left edge; the top always sits
        // kPageGap down.
        const QRectF page(
            qMax<qreal>(kPageGap, (width() - s.width()) / 2), kPageGap, s.width(), s.height());
        // The shadow is drawn first, shifted by kShadow, so the page covers all of it except a
        // strip on the right and bottom.
        p.fillRect(page.translated(kShadow, kShadow), palette().color(QPalette::Shadow));
        p.drawImage(page, image);
        if (!margins.isEmpty()) {
            // Painted width divided by the image's logical width, scaling stored page pixels onto
            // the painted page; the floor of 1 avoids dividing by zero for an empty image.
            const qreal k = s.width() / std::max(1.0, image.width() / image.devicePixelRatio());
            QPen pen(QColor(0x40, 0x80, 0xff), 1, Qt::DashLine);
            p.setPen(pen);
            const QRectF area(page.left() + margins.left() * k, page.top() + margins.top() * k,
                margins.width() * k, margins.height() * k);
            // The printable area is drawn as dashed lines across the full page, not as a closed
            // box.
            p.drawLine(QPointF(area.left(), page.top()), QPointF(area.left(), page.bottom()));
            p.drawLine(QPointF(area.right(), page.top()), QPointF(area.right(), page.bottom()));
            for (qreal y : {area.top(), area.bottom()})
                p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
            pen.setStyle(Qt::DotLine);
            p.setPen(pen);
            for (qreal g : guides) {
                const qreal y = page.top() + g * k;
                p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
            }
        }
    }
};

// A range of 0 to 0 is passed whenever the user did not choose a page range.
bool printOn(ReportLayout &layout, QPrinter &printer, QString *error)
{
    const int from = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
    const int to = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        // Anything other than a PDF with a file name goes through layout.print; full page lets the
        // layout place itself against the paper edge.
        printer.setFullPage(true);
        printer.setDocName(layout.documentName);
        return layout.print(printer, from, to, error);
    }
    // A PDF file: written beside the target and put in its place only when complete.
    const QString path = printer.outputFileName();
    QString why;
    // Copy count is at least 1 before it is passed to writePdf.
    if (layout.writePdf(
            path, &why, from, to, std::max(1, printer.copyCount()), printer.collateCopies()))
        return true;
    if (error)
        *error = QStringLiteral("无法写入 %1：%2").arg(path, why);
    return false;
}

// Returns true only when printing succeeded; cancelling returns false without a message.
bool printWithDialog(ReportLayout &layout, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(layout.documentName);
    printer.setPageLayout(layout.pageLayout());
    printer.setFullPage(true);
    // Paginating at the printer's resolution first gives the dialog its page bounds.
    const int pages = layout.paginate(printer.resolution());
    printer.setFromTo(1, pages);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, pages);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
        | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog may have changed the paper or the orientation: the report follows.
    const QPageLayout chosen = printer.pageLayout();
    layout.paper = chosen.pageSize();
    layout.orientation = chosen.orientation();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool printed = printOn(layout, printer, &error);
    QApplication::restoreOverrideCursor();
    // A failure that left no text still gets a generic message.
    if (!printed)
        ui::showBox(parent, QMessageBox::Warning, QStringLiteral("打印"),
            error.isEmpty() ? QStringLiteral("打印失败。") : error);
    return printed;
}

TPreviewWindow::TPreviewWindow(ReportLayout &layout, QWidget *parent)
    : QDialog(parent)
    , m_layout(layout)
{
    setObjectName(QStringLiteral("TPreviewWindow"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(layout.documentName));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Accepting closes the preview after printing. Otherwise the layout was last paginated at the
    // printer's resolution, possibly on new paper, so updateView paginates and paints it again at
    // the view's dpi.
    print = [this] {
        if (printWithDialog(m_layout, this))
            accept();
        else
            updateView();
    };

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [this, bar](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        // Buttons never take focus, so the page keeps the paging keys after a click.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    m_previous = button("BtnPrevious", QStringLiteral("上一页"), QStringLiteral("上一页 (PgUp)"));
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageNumber"));
    m_pageBox->setToolTip(QStringLiteral("页码"));
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    // The box counts from 1 and showPage from 0; updateView blocks this signal when it writes the
    // box back.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    m_next = button("BtnNext", QStringLiteral("下一页"), QStringLiteral("下一页 (PgDn)"));
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    bar->addSeparator();
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("Zoom"));
    m_zoomBox->setToolTip(QStringLiteral("缩放 (Ctrl++, Ctrl+-)"));
    // Item data is the zoom: 0 fits the whole page, -1 fits the page width, other values are
    // percentages.
    m_zoomBox->addItem(QStringLiteral("整页"), 0);
    m_zoomBox->addItem(QStringLiteral("页宽"), -1);
    for (int z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoomBox->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_zoomBox);
    // activated fires only on the user's choice, so setZoom's setCurrentIndex does not loop back
    // here.
    connect(m_zoomBox, &QComboBox::activated, this,
        [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    auto *margins = new QCheckBox(QStringLiteral("显示边距"), bar);
    margins->setObjectName(QStringLiteral("ShowMargins"));
    margins->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(margins);
    connect(margins, &QCheckBox::toggled, this, &TPreviewWindow::setMarginsShown);
    bar->addSeparator();
    QToolButton *setup = button("BtnPageSetup", QStringLiteral("页面设置"),
        QStringLiteral("页面设置：新的设置在下次预览或打印时生效"));
    // pageSetup and print are callbacks an owner may replace; an empty one makes its button do
    // nothing.
    connect(setup, &QToolButton::clicked, this, [this] {
        if (pageSetup)
            pageSetup();
    });
    QToolButton *printButton
        = button("BtnPrint", QStringLiteral("打印"), QStringLiteral("打印 (Ctrl+P)"));
    connect(printButton, &QToolButton::clicked, this, [this] {
        if (print)
            print();
    });
    QToolButton *close = button("BtnClose", QStringLiteral("关闭"), QStringLiteral("关闭 (Esc)"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    // Not resizable: PageView keeps the size updateView gives it, so scroll bars appear when the
    // zoomed page is larger than the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Viewport resizes refit the page when a fitted zoom is active.
    m_scroll->viewport()->installEventFilter(this);
    // The page has the focus, so that the paging keys page; the page box would take them
    // for its own steps of ten.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->installEventFilter(this);
    m_pageBox->installEventFilter(this);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(true);
    m_status = new QLabel(status);
    status->addWidget(m_status);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(bar);
    layoutBox->addWidget(m_scroll, 1);
    layoutBox->addWidget(status);

    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Opens at four fifths of the screen's width and nine tenths of its height.
        resize(area.width() * 4 / 5, area.height() * 9 / 10);
    }
    // At least 1, so the clamp in showPage always has a valid range; later paginations at other
    // dpi do not change this count.
    m_pages = std::max(1, m_layout.paginate(kScreenDpi));
    m_pageBox->setMaximum(m_pages);
    m_pageBox->setSuffix(QStringLiteral(" / %1").arg(m_pages));
    updateView();
    m_view->setFocus();
}

TPreviewWindow::~TPreviewWindow() = default;

int TPreviewWindow::pageCount() const
{
    return m_pages;
}

void TPreviewWindow::showPage(int page)
{
    // Out-of-range requests, such as PgDn on the last page, land on the nearest page.
    page = std::clamp(page, 0, m_pages - 1);
    // Re-rendering is skipped only when the page is unchanged and an image already exists.
    if (page == m_page && !m_view->image.isNull())
        return;
    m_page = page;
    updateView();
    // A new page starts scrolled to its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void TPreviewWindow::setZoom(int percent)
{
    m_zoom = percent;
    // Selects the matching zoom box entry; every step and both fitted zooms are entries.
    const int index = m_zoomBox->findData(percent);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    updateView();
}

void TPreviewWindow::setMarginsShown(bool shown)
{
    m_margins = shown;
    updateView();
}

QImage TPreviewWindow::pageImage() const
{
    return m_view->image;
}

qreal TPreviewWindow::zoomFactor() const
{
    // A fixed percentage needs no room.
    if (m_zoom > 0)
        return m_zoom / 100.0;
    QSizeF paper = m_layout.paper.size(QPageSize::Inch);
    if (m_layout.orientation == QPageLayout::Landscape)
        paper.transpose();
    // Fitted zooms use the viewport less the gaps. For a 1000-pixel-wide viewport and A4 portrait
    // (8.27 in): 968 / (8.27 * 96 ≈ 794) ≈ 1.22 by width. Whole page also takes the smaller height
    // ratio.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPageGap, 2 * kPageGap);
    const qreal byWidth = room.width() / (paper.width() * kScreenDpi);
    const qreal byHeight = room.height() / (paper.height() * kScreenDpi);
    // Never below 10%, even in a tiny viewport.
    return std::max(0.1, m_zoom < 0 ? byWidth : std::min(byWidth, byHeight));
}

void TPreviewWindow::updateView()
{
    const qreal ratio = devicePixelRatioF();
    const qreal zoom = zoomFactor();
    // The dpi includes the device pixel ratio, so the image holds device pixels; zoom 1.5 at ratio
    // 2 gives 288 dpi.
    const qreal dpi = kScreenDpi * zoom * ratio;
    m_layout.paginate(dpi);
    const QSize size = m_layout.pageSize().toSize();
    // At least 1x1, so the image is never null.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_layout.paintPage(p, m_page);
    }
    // Set after painting so paintPage works in device pixels while PageView shows the image at its
    // logical size.
    image.setDevicePixelRatio(ratio);
    m_view->image = image;
    m_view->margins = QRectF();
    m_view->guides.clear();
    if (m_margins) {
        // The ratio cancels, leaving dpi / 25.4; at 96 dpi that is about 3.78 pixels per
        // millimetre.
        const qreal mm = dpi / 25.4 / ratio * ratio; // page pixels per millimetre
        const QSizeF page = m_layout.pageSize();
        m_view->margins = QRectF(QPointF(m_layout.marginLeft * mm, m_layout.marginTop * mm),
            QPointF(page.width() - m_layout.marginRight * mm,
                page.height() - m_layout.marginBottom * mm));
        // The header's lower edge and the footer's upper edge.
        m_view->guides = {(m_layout.marginTop + m_layout.headerHeight) * mm,
            page.height() - (m_layout.marginBottom + m_layout.footerHeight) * mm};
    }
    m_view->resize(m_view->sizeHint());
    m_view->update();

    // Stops the box's valueChanged from calling showPage while it is brought up to date.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_pages);
    m_status->setText(QStringLiteral("第 %1 页 共 %2 页    缩放 %3%")
                          .arg(m_page + 1)
                          .arg(m_pages)
                          .arg(qRound(zoom * 100)));
}

// PgUp and PgDn page wherever the focus is; Home and End go to the first and last page,
// except in the page box, where without Ctrl they move in its text.
bool TPreviewWindow::pageKey(QKeyEvent *event, bool inPageBox)
{
    // Returns true when the key was used, so callers stop passing it on.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return true;
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return true;
    case Qt::Key_Home:
        if (ctrl || !inPageBox) {
            showPage(0);
            return true;
        }
        return false;
    case Qt::Key_End:
        if (ctrl || !inPageBox) {
            showPage(m_pages - 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (pageKey(event, false))
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    // Ctrl+= counts as Ctrl++, since plus usually needs Shift.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        if (ctrl) {
            // Steps from the current effective zoom, so a fitted zoom becomes a fixed one. From a
            // fitted 87%, minus picks the largest step below, 75, and plus picks the smallest step
            // above, 100; at 400 or 25 the zoom stays put.
            const int now = qRound(zoomFactor() * 100);
            int next = now;
            if (event->key() == Qt::Key_Minus) {
                for (int z : kZoomSteps)
                    if (z < now)
                        next = z;
            } else {
                for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
                    if (*it > now)
                        next = *it;
            }
            setZoom(next);
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl && print) {
            print();
            return;
        }
        break;
    default:
        break;
    }
    // Other keys go to the dialog, where Esc rejects.
    QDialog::keyPressEvent(event);
}

bool TPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The page box passes true so Home and End still edit its text unless Ctrl is held.
    if ((watched == m_view || watched == m_pageBox) && event->type() == QEvent::KeyPress
        && pageKey(static_cast<QKeyEvent *>(event), watched == m_pageBox))
        return true;
    // A page fitted to the window follows the room it has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom <= 0) {
        const QSize room = m_scroll->viewport()->size();
        // A resize that leaves the size as last fitted does not re-render.
        if (room != m_fittedTo) {
            m_fittedTo = room;
            updateView();
        }
    }
    // The resize still reaches the viewport, so it lays itself out as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace reports
