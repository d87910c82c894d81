/*
 * A fixed-size dialog shows a drawn symbol, an outcome label and an OK button that closes it. The
 * label starts with the success text. FormCreate runs installGlyphFont, logs any cache note and
 * passes the result to showOutcome, which changes the label only for a failure and first shows a
 * modal message box. main calls FormCreate before show, so any failure box appears before the
 * window does.
 */
#include "glyphkit/FrmMain.h"

#include "glyphkit/GlyphInstaller.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace glyphkit {

namespace {

const char16_t kSuccess[] = u"提示：明川软件特殊字符安装成功!";
const char16_t kFailure[] = u"提示：明川软件特殊字符安装失败?";
const char16_t kFilesMissing[] = u"未找到\"MCEUDC.TTE\"、\"MCEUDC.EUF\"文件";

// The program's picture: a grade symbol on a tile, drawn here so no file can go missing.
QPixmap symbolPicture()
{
    // The 40 by 40 size matches the geometry given to Image1, so the label shows the picture
    // unscaled.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(1, 1, 38, 38), 6, 6);
    QPen pen(Qt::white, 2.6);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The circle has radius 11 around the centre (20, 20). The bars at x 17.2 and 22.8 sit 2.8
    // either side of it and run from y 6 to 34, where the base line joins them.
    p.drawEllipse(QPointF(20, 20), 11, 11);
    p.drawLine(QPointF(17.2, 6), QPointF(17.2, 34));
    p.drawLine(QPointF(22.8, 6), QPointF(22.8, 34));
    p.drawLine(QPointF(13.5, 34), QPointF(26.5, 34));
    return pixmap;
}

void showMessage(const QString &text)
{
    // exec blocks until the box is dismissed, so the label is set only after the user closes it.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QDialog(parent)
    , Image1(new QLabel(this))
    , LblMemo(new QLabel(QString::fromUtf16(kSuccess), this))
    , BtnOK(new QPushButton(QStringLiteral("确定(&O)"), this))
{
    setWindowTitle(QStringLiteral("明川软件"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The size is fixed because every child is placed at absolute coordinates and none would
    // follow a resize.
    setFixedSize(267, 90);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(14, 10, 40, 40);
    Image1->setPixmap(symbolPicture());
    LblMemo->setObjectName(QStringLiteral("LblMemo"));
    LblMemo->setGeometry(62, 10, 200, 40);
    LblMemo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(96, 58, 75, 25);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMain::BtnOKClick);

    // screen() can be null before the window is shown; the move is then skipped and the window
    // keeps its default position.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmMain::FormCreate()
{
    // This overload uses the default install paths.
    FormCreate(defaultInstallPaths());
}

void TFrmMain::FormCreate(const InstallPaths &paths)
{
    const InstallResult result = installGlyphFont(paths);
    // The cache note is only logged and never shown, since a failed refresh does not fail the
    // install.
    if (!result.cacheNote.isEmpty())
        qInfo().noquote() << result.cacheNote;
    showOutcome(result);
}

void TFrmMain::showOutcome(const InstallResult &result)
{
    switch (result.status) {
    case InstallResult::Installed:
        LblMemo->setText(QString::fromUtf16(kSuccess));
        // Returning here keeps the success text; both failure cases break out to the failure label
        // below.
        return;
    case InstallResult::FilesMissing:
        showMessage(QString::fromUtf16(kFilesMissing));
        break;
    case InstallResult::CopyFailed:
        showMessage(QStringLiteral("明川软件特殊字符安装失败。\n%1").arg(result.failure));
        break;
    }
    LblMemo->setText(QString::fromUtf16(kFailure));
}

void TFrmMain::BtnOKClick()
{
    close();
}

} // namespace glyphkit
