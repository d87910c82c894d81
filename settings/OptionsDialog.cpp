#include "OptionsDialog.h"

#include "settings/NamedWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace settings {

namespace {

QFont dialogFont()
{
    return QFont(DefaultFontName.toString(), 9);
}

// A letter "A" over a bar, the usual picture of a font chooser.
QIcon fontIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("serif"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(QRect(0, -1, 16, 14), Qt::AlignCenter, QStringLiteral("A"));
    painter.fillRect(QRect(2, 13, 12, 2), QColor(200, 0, 0));
    return QIcon(pixmap);
}

} // namespace

TFrmsysset::TFrmsysset(AppOptions &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    setWindowTitle(QStringLiteral("选项"));
    setFont(dialogFont());

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(createSystemPage(), QStringLiteral("系统设置(S)"));
    BtnOK = named<QPushButton>("BtnOK", QStringLiteral("确定(&O)"), this);
    Btncancel = named<QPushButton>("Btncancel", QStringLiteral("取消(&C)"), this);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmsysset::BtnOKClick);
    connect(Btncancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(Btncancel);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(m_tabs, 1);
    main->addLayout(buttons);
    setFixedSize(419, 398);

    showForm(readOptionsForm(configPath()));
}

TFrmsysset::~TFrmsysset() = default;

QWidget *TFrmsysset::createSystemPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    for (QGroupBox *group : {createSaveGroup(), createSheetGroup(), createPrintGroup(),
             createFormulaGroup(), createCardGroup()}) {
        // Five groups share a fixed page: keep them close.
        group->layout()->setContentsMargins(8, 2, 8, 4);
        group->layout()->setSpacing(4);
        layout->addWidget(group);
    }
    layout->addStretch();
    return page;
}

QGroupBox *TFrmsysset::createSaveGroup()
{
    auto *group = new QGroupBox(QStringLiteral("自动保存"));
    ChkBoxAutoSave = named<QCheckBox>("ChkBoxAutoSave", QStringLiteral("自动保存"));
    txttime = named<QLineEdit>("txttime");
    txttime->setFixedWidth(40);
    ChkBoxHint = named<QCheckBox>("ChkBoxHint", QStringLiteral("弹出保存提示窗口"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(ChkBoxAutoSave);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("每隔")));
    layout->addWidget(txttime);
    layout->addWidget(new QLabel(QStringLiteral("分")));
    layout->addSpacing(12);
    layout->addWidget(ChkBoxHint);
    layout->addStretch();
    return group;
}

QGroupBox *TFrmsysset::createSheetGroup()
{
    auto *group = new QGroupBox(QStringLiteral("表格设置"));
    SpEdit = named<QSpinBox>("SpEdit");
    SpEdit->setRange(MinRowHeight, MaxRowHeight);
    SpEdit->setToolTip(QStringLiteral("%1 到 %2 像素").arg(MinRowHeight).arg(MaxRowHeight));
    SpEdit->setFixedWidth(70);
    TxtFont = named<QLineEdit>("TxtFont");
    TxtFont->setReadOnly(true);
    TxtSize = named<QLineEdit>("TxtSize");
    TxtSize->setReadOnly(true);
    TxtSize->setFixedWidth(36);
    BtnFont = named<QPushButton>("BtnFont");
    BtnFont->setFlat(true);
    BtnFont->setIcon(fontIcon());
    BtnFont->setToolTip(QStringLiteral("选择字体"));
    BtnFont->setFixedSize(24, 22);
    connect(BtnFont, &QPushButton::clicked, this, &TFrmsysset::BtnFontClick);

    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("默认行高：")), 0, 0);
    layout->addWidget(SpEdit, 0, 1, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("表格字体：")), 1, 0);
    auto *font = new QHBoxLayout;
    font->addWidget(TxtFont, 1);
    font->addWidget(BtnFont);
    font->addSpacing(12);
    font->addWidget(new QLabel(QStringLiteral("字号：")));
    font->addWidget(TxtSize);
    font->addWidget(new QLabel(QStringLiteral("号")));
    layout->addLayout(font, 1, 1);
    layout->setColumnStretch(1, 1);
    return group;
}

QGroupBox *TFrmsysset::createPrintGroup()
{
    auto *group = new QGroupBox(QStringLiteral("打印设置"));
    ChBotlb = named<QCheckBox>("ChBotlb", QStringLiteral("启动时显示“符号栏”"));
    CbxRecalc = named<QCheckBox>("CbxRecalc", QStringLiteral("保存或打印时自动重算公式"));
    ChBPrintMul
        = named<QCheckBox>("ChBPrintMul", QStringLiteral("打印时，将\"*、/\" 转换为\"×、÷\""));
    auto *layout = new QGridLayout(group);
    layout->addWidget(ChBotlb, 0, 0);
    layout->addWidget(CbxRecalc, 0, 1);
    layout->addWidget(ChBPrintMul, 1, 0, 1, 2);
    return group;
}

QGroupBox *TFrmsysset::createFormulaGroup()
{
    auto *group = new QGroupBox(QStringLiteral("默认钢筋公式"));
    RadioGroupGS = new QButtonGroup(this);
    RadioGroupGS->setObjectName(QStringLiteral("RadioGroupGS"));
    auto *layout = new QGridLayout(group);
    const QString items[] = {QStringLiteral("钢筋下料公式"), QStringLiteral("钢筋预算公式")};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(items[i]);
        RadioGroupGS->addButton(button, i);
        layout->addWidget(button, 0, i);
    }
    return group;
}

QGroupBox *TFrmsysset::createCardGroup()
{
    auto *group = new QGroupBox(QStringLiteral("料牌"));
    TxtCorpName = named<QLineEdit>("TxtCorpName");
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("钢筋料牌公司名称：")));
    layout->addWidget(TxtCorpName, 1);
    return group;
}

void TFrmsysset::showForm(const OptionsForm &form)
{
    ChkBoxAutoSave->setChecked(form.autoSave);
    txttime->setText(form.interval);
    ChkBoxHint->setChecked(form.askBeforeSave);
    SpEdit->setValue(form.rowHeight);
    TxtFont->setText(form.fontName);
    TxtSize->setText(form.fontSize);
    ChBotlb->setChecked(form.showSymbolBar);
    CbxRecalc->setChecked(form.recalc);
    ChBPrintMul->setChecked(form.printReplace);
    RadioGroupGS->button(form.formulaSet == 1 ? 1 : 0)->setChecked(true);
    TxtCorpName->setText(form.corpName);
}

OptionsForm TFrmsysset::form() const
{
    OptionsForm form;
    form.autoSave = ChkBoxAutoSave->isChecked();
    form.interval = txttime->text();
    form.askBeforeSave = ChkBoxHint->isChecked();
    form.rowHeight = SpEdit->value();
    form.fontName = TxtFont->text();
    form.fontSize = TxtSize->text();
    form.showSymbolBar = ChBotlb->isChecked();
    form.recalc = CbxRecalc->isChecked();
    form.printReplace = ChBPrintMul->isChecked();
    form.formulaSet = RadioGroupGS->checkedId() == 1 ? 1 : 0;
    form.corpName = TxtCorpName->text();
    return form;
}

void TFrmsysset::BtnOKClick()
{
    QString error;
    if (!writeOptionsForm(configPath(), form(), m_options, &error)) {
        QMessageBox::information(this, QStringLiteral("提示"), error);
        return;
    }
    accept();
}

// The chooser starts from the program's default font, not from the edits.
void TFrmsysset::BtnFontClick()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, dialogFont(), this);
    if (!ok)
        return;
    TxtFont->setText(font.family());
    TxtSize->setText(QString::number(font.pointSize()));
}

} // namespace settings
