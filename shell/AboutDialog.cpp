#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// The program's mark: three bars on a blue square.
QPixmap programMark()
{
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(31, 78, 140));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 52, 52), 9, 9);
    painter.setPen(QPen(QColor(236, 240, 245), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        painter.drawLine(QPointF(14 + 12 * i, 44), QPointF(14 + 12 * i, 12));
    painter.setPen(QPen(QColor(236, 240, 245), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 20), QPointF(46, 20));
    painter.drawLine(QPointF(10, 36), QPointF(46, 36));
    return pixmap;
}

} // namespace

TFrmAbout::TFrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);

    auto *mark = new QLabel;
    mark->setPixmap(programMark());
    mark->setAlignment(Qt::AlignTop);

    auto *name = new QLabel(QStringLiteral("明川钢筋下料软件"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto *version = new QLabel(QStringLiteral("版本 V1.96"));
    auto *description = new QLabel(QStringLiteral(
        "编制钢筋下料单：逐行填写钢筋编号、构件、等级、直径和断料尺寸计算式，"
        "程序随即算出断料尺寸、总根数、重量和接头数，并可用变量和求和函数引用其他行。"
        "下料单保存为 BTL 文件。"));
    description->setWordWrap(true);
    description->setMinimumWidth(300);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(description);
    text->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(mark);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());
}

} // namespace shell
