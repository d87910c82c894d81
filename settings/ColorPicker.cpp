#include "settings/ColorPicker.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

namespace settings {

namespace {

// The colour table: the common office palette, eight to a row.
constexpr QRgb kTable[] = {
    0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333, //
    0x800000, 0xff6600, 0x808000, 0x008000, 0x008080, 0x0000ff, 0x666699, 0x808080, //
    0xff0000, 0xff9900, 0x99cc00, 0x339966, 0x33cccc, 0x3366ff, 0x800080, 0x969696, //
    0xff00ff, 0xffcc00, 0xffff00, 0x00ff00, 0x00ffff, 0x00ccff, 0x993366, 0xc0c0c0, //
    0xff99cc, 0xffcc99, 0xffff99, 0xccffcc, 0xccffff, 0x99ccff, 0xcc99ff, 0xffffff, //
};
constexpr int kTableColumns = 8;
constexpr int kCellSize = 18;

QPixmap swatchPixmap(const QColor &color, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(color.isValid() ? color : QColor(Qt::white));
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    if (!color.isValid()) {
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(1, size.height() - 2, size.width() - 2, 1);
    }
    return pixmap;
}

} // namespace

ColorPicker::ColorPicker(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_swatch(new QLabel(this))
    , m_table(new QToolButton(this))
    , m_none(new QToolButton(this))
{
    m_swatch->setObjectName(QStringLiteral("swatch"));
    m_swatch->setFixedSize(46, 20);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setText(QStringLiteral("颜色表"));
    m_table->setToolTip(QStringLiteral("从颜色表中选择"));
    m_table->setPopupMode(QToolButton::InstantPopup);
    m_table->setMenu(makeTable());
    m_none->setObjectName(QStringLiteral("none"));
    m_none->setText(QStringLiteral("无"));
    m_none->setToolTip(QStringLiteral("不设颜色"));
    connect(m_none, &QToolButton::clicked, this, [this] { choose(QColor()); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_swatch);
    row->addWidget(m_table);
    row->addWidget(m_none);
    row->addStretch();
    showSwatch();
}

void ColorPicker::setColor(const QColor &color)
{
    m_color = color;
    showSwatch();
}

void ColorPicker::choose(const QColor &color)
{
    setColor(color);
    emit colorSelected(color);
}

void ColorPicker::chooseOther()
{
    const QColor start = m_color.isValid() ? m_color : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("颜色"));
    if (chosen.isValid())
        choose(chosen);
}

QMenu *ColorPicker::makeTable()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("colorTable"));
    auto *cells = new QWidget(menu);
    auto *grid = new QGridLayout(cells);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int index = 0;
    for (const QRgb rgb : kTable) {
        const QColor color = QColor::fromRgb(rgb);
        auto *cell = new QToolButton(cells);
        cell->setObjectName(QStringLiteral("color_%1").arg(color.name().mid(1)));
        cell->setAutoRaise(true);
        cell->setIconSize(QSize(kCellSize - 4, kCellSize - 4));
        cell->setIcon(swatchPixmap(color, cell->iconSize()));
        cell->setToolTip(color.name());
        connect(cell, &QToolButton::clicked, this, [this, menu, color] {
            menu->close();
            choose(color);
        });
        grid->addWidget(cell, index / kTableColumns, index % kTableColumns);
        ++index;
    }
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(cells);
    menu->addAction(action);
    menu->addSeparator();
    menu->addAction(QStringLiteral("其他颜色(&M)…"), this, &ColorPicker::chooseOther);
    return menu;
}

void ColorPicker::showSwatch()
{
    m_swatch->setPixmap(swatchPixmap(m_color, m_swatch->size()));
    m_swatch->setToolTip(m_color.isValid() ? m_color.name() : QStringLiteral("无"));
}

} // namespace settings
