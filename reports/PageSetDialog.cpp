#include "reports/PageSetDialog.h"

#include "settings/NamedWidget.h"

#include "settings/AppOptions.h"
#include "settings/IniFile.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

using settings::named;

namespace {

QSpinBox *spin(const char *name, int minimum, int maximum)
{
    auto *box = named<QSpinBox>(name);
    box->setRange(minimum, maximum);
    box->setFixedWidth(56);
    return box;
}

QLabel *label(const char *text)
{
    return new QLabel(QString::fromUtf8(text));
}

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// A key that would type anything but a digit or the point. Editing keys, Enter, Esc and
// shortcuts type no printable text and pass.
bool typesOtherText(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.isPrint() && !isNumberChar(c); });
}

// The groups one below the other, kept close: the dialog has a fixed small size.
QWidget *stackedPage(std::initializer_list<QGroupBox *> groups)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    for (QGroupBox *group : groups) {
        group->layout()->setContentsMargins(8, 2, 8, 4);
        group->layout()->setSpacing(4);
        layout->addWidget(group);
    }
    layout->addStretch();
    return page;
}

} // namespace

TFrmPageSet::TFrmPageSet(QString iniPath, QWidget *parent)
    : QDialog(parent)
    , chooseFont([this](const QFont &initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, this);
        return ok ? std::optional(font) : std::nullopt;
    })
    , m_iniPath(std::move(iniPath))
{
    setWindowTitle(QStringLiteral("页面设置"));
    setFont(QFont(settings::DefaultFontName.toString(), 9));

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(createPageTab(), QStringLiteral(" 页面 "));
    m_tabs->addTab(createGeneralTab(), QStringLiteral(" 综合 "));
    BtnOK = named<QPushButton>("BtnOK", QStringLiteral("确定(&O)"), this);
    BtnCancel = named<QPushButton>("BtnCancel", QStringLiteral("取消(&C)"), this);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmPageSet::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(m_tabs, 1);
    main->addLayout(buttons);
    orderTabs();

    setFixedSize(439, 305);
    // On the screen's centre rather than over the main window.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    PageSetupValues values;
    settings::IniFile ini(m_iniPath);
    // A file that cannot be read loads as empty: the dialog shows the defaults.
    if (ini.exists()) {
        ini.load();
        values = PageSetupValues::read(ini);
    }
    showValues(values);
}

TFrmPageSet::~TFrmPageSet() = default;

QWidget *TFrmPageSet::createPageTab()
{
    return stackedPage({createOrientationGroup(), createMarginGroup()});
}

QWidget *TFrmPageSet::createGeneralTab()
{
    return stackedPage({createLineGroup(), createTableGroup()});
}

QGroupBox *TFrmPageSet::createOrientationGroup()
{
    auto *group = new QGroupBox(QStringLiteral("方 向"));
    RadioBtnZX = named<QRadioButton>("RadioBtnZX", QStringLiteral("纵向"));
    RadioBtnHX = named<QRadioButton>("RadioBtnHX", QStringLiteral("横向"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(RadioBtnZX);
    layout->addSpacing(40);
    layout->addWidget(RadioBtnHX);
    layout->addStretch();
    return group;
}

QGroupBox *TFrmPageSet::createMarginGroup()
{
    auto *group = new QGroupBox(QStringLiteral("边  距"));
    RzSpinUp = spin("RzSpinUp", 0, 100);
    RzSpinDown = spin("RzSpinDown", 0, 100);
    RzSpinLeft = spin("RzSpinLeft", 0, 100);
    RzSpinRight = spin("RzSpinRight", 0, 100);
    RzSpinHeader = spin("RzSpinHeader", 0, 100);
    RzSpinFooter = spin("RzSpinFooter", 0, 100);
    CheckBoxVA = named<QCheckBox>("CheckBoxVA", QStringLiteral("水平居中"));
    CheckBoxHA = named<QCheckBox>("CheckBoxHA", QStringLiteral("垂直居中"));

    auto *layout = new QGridLayout(group);
    const std::pair<const char *, QSpinBox *> rows[][2] = {
        {{"上边距：", RzSpinUp}, {"下边距：", RzSpinDown}},
        {{"左边距：", RzSpinLeft}, {"右边距：", RzSpinRight}},
        {{"页眉高：", RzSpinHeader}, {"页脚高：", RzSpinFooter}},
    };
    for (int row = 0; row < 3; ++row) {
        for (int side = 0; side < 2; ++side) {
            layout->addWidget(label(rows[row][side].first), row, side * 3);
            layout->addWidget(rows[row][side].second, row, side * 3 + 1);
        }
    }
    layout->addWidget(CheckBoxVA, 3, 0, 1, 2);
    layout->addWidget(CheckBoxHA, 3, 3, 1, 2);
    layout->setColumnMinimumWidth(2, 40);
    layout->setColumnStretch(5, 1);
    return group;
}

QGroupBox *TFrmPageSet::createLineGroup()
{
    auto *group = new QGroupBox(QStringLiteral("线 条"));
    CheckBoxBorLine = named<QCheckBox>("CheckBoxBorLine", QStringLiteral("外边框线加粗"));
    CheckBoxExtendPrint = named<QCheckBox>("CheckBoxExtendPrint", QStringLiteral("表格满页打印"));
    RzSpinLineTwips = spin("RzSpinLineTwips", 1, 100);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(CheckBoxBorLine);
    layout->addSpacing(8);
    layout->addWidget(CheckBoxExtendPrint);
    layout->addStretch();
    layout->addWidget(label("线条大小："));
    layout->addWidget(RzSpinLineTwips);
    layout->addWidget(new QLabel(QStringLiteral("Twips")));
    return group;
}

QLineEdit *TFrmPageSet::createNumberEdit(const char *name)
{
    auto *edit = named<QLineEdit>(name);
    edit->setFixedWidth(50);
    // The key filter stops typed letters; the validator stops pasted and dropped ones.
    edit->installEventFilter(this);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

QGroupBox *TFrmPageSet::createTableGroup()
{
    auto *group = new QGroupBox(QStringLiteral("表 格"));
    TxtCaptionFont = named<QLineEdit>("TxtCaptionFont");
    TxtCaptionSize = createNumberEdit("TxtCaptionSize");
    BtnChanel = named<QPushButton>("BtnChanel", QStringLiteral("改变"));
    TxtHeadFont = named<QLineEdit>("TxtHeadFont");
    TxtHeadSize = createNumberEdit("TxtHeadSize");
    BtnChanel1 = named<QPushButton>("BtnChanel1", QStringLiteral("改变"));
    TxtContentFont = named<QLineEdit>("TxtContentFont");
    TxtContentSize = createNumberEdit("TxtContentSize");
    BtnChanel2 = named<QPushButton>("BtnChanel2", QStringLiteral("改变"));
    TxtHeadRowHeight = createNumberEdit("TxtHeadRowHeight");
    TxtContentHeight = createNumberEdit("TxtContentHeight");

    struct FontRow
    {
        const char *fontLabel;
        QLineEdit *font;
        QPushButton *button;
        const char *sizeLabel;
        QLineEdit *size;
    };
    const FontRow rows[] = {
        {"标题字体：", TxtCaptionFont, BtnChanel, "标题字号：", TxtCaptionSize},
        {"表头字体：", TxtHeadFont, BtnChanel1, "表头字号：", TxtHeadSize},
        {"内容字体：", TxtContentFont, BtnChanel2, "内容字号：", TxtContentSize},
    };
    auto *layout = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        const FontRow &row = rows[i];
        row.button->setFixedWidth(44);
        connect(row.button, &QPushButton::clicked, this,
            [this, row] { changeFont(row.font, row.size); });
        layout->addWidget(label(row.fontLabel), i, 0);
        layout->addWidget(row.font, i, 1);
        layout->addWidget(row.button, i, 2);
        layout->addWidget(label(row.sizeLabel), i, 4);
        layout->addWidget(row.size, i, 5);
    }
    layout->addWidget(label("表头行高："), 3, 0);
    layout->addWidget(TxtHeadRowHeight, 3, 1, Qt::AlignLeft);
    layout->addWidget(label("内容行高："), 3, 4);
    layout->addWidget(TxtContentHeight, 3, 5);
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(3, 16);
    return group;
}

// Down each page, row by row, then the buttons.
void TFrmPageSet::orderTabs()
{
    QWidget *const order[] = {m_tabs, RadioBtnZX, RadioBtnHX, RzSpinUp, RzSpinDown, RzSpinLeft,
        RzSpinRight, RzSpinHeader, RzSpinFooter, CheckBoxVA, CheckBoxHA, CheckBoxBorLine,
        CheckBoxExtendPrint, RzSpinLineTwips, TxtCaptionFont, BtnChanel, TxtCaptionSize,
        TxtHeadFont, BtnChanel1, TxtHeadSize, TxtContentFont, BtnChanel2, TxtContentSize,
        TxtHeadRowHeight, TxtContentHeight, BtnOK, BtnCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFrmPageSet::showValues(const PageSetupValues &values)
{
    const PageSettings &page = values.page;
    RzSpinUp->setValue(page.up);
    RzSpinDown->setValue(page.down);
    RzSpinLeft->setValue(page.left);
    RzSpinRight->setValue(page.right);
    RzSpinHeader->setValue(page.header);
    RzSpinFooter->setValue(page.footer);
    CheckBoxVA->setChecked(page.centerHorizontally);
    CheckBoxHA->setChecked(page.centerVertically);
    (page.portrait ? RadioBtnZX : RadioBtnHX)->setChecked(true);
    // Tab enters the group at the checked button; once a button has had focus, the
    // buttons themselves keep the last one as the stop.
    (page.portrait ? RadioBtnHX : RadioBtnZX)->setFocusPolicy(Qt::ClickFocus);
    CheckBoxBorLine->setChecked(page.boldOuterBorder);
    CheckBoxExtendPrint->setChecked(page.extendToPageHeight);
    RzSpinLineTwips->setValue(page.lineTwips);
    TxtCaptionFont->setText(values.captionFont);
    TxtCaptionSize->setText(values.captionSize);
    TxtHeadFont->setText(values.headFont);
    TxtHeadSize->setText(values.headSize);
    TxtContentFont->setText(values.contentFont);
    TxtContentSize->setText(values.contentSize);
    TxtHeadRowHeight->setText(values.headRowHeight);
    TxtContentHeight->setText(values.contentHeight);
}

PageSetupValues TFrmPageSet::values() const
{
    PageSetupValues values;
    PageSettings &page = values.page;
    page.up = RzSpinUp->value();
    page.down = RzSpinDown->value();
    page.left = RzSpinLeft->value();
    page.right = RzSpinRight->value();
    page.header = RzSpinHeader->value();
    page.footer = RzSpinFooter->value();
    page.centerHorizontally = CheckBoxVA->isChecked();
    page.centerVertically = CheckBoxHA->isChecked();
    page.portrait = RadioBtnZX->isChecked();
    page.boldOuterBorder = CheckBoxBorLine->isChecked();
    page.extendToPageHeight = CheckBoxExtendPrint->isChecked();
    page.lineTwips = std::max(1, RzSpinLineTwips->value());
    values.captionFont = TxtCaptionFont->text();
    values.captionSize = TxtCaptionSize->text();
    values.headFont = TxtHeadFont->text();
    values.headSize = TxtHeadSize->text();
    values.contentFont = TxtContentFont->text();
    values.contentSize = TxtContentSize->text();
    values.headRowHeight = TxtHeadRowHeight->text();
    values.contentHeight = TxtContentHeight->text();
    return values;
}

bool TFrmPageSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && typesOtherText(*static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmPageSet::BtnOKClick()
{
    const PageSetupValues chosen = values();
    if (const QString problem = chosen.page.roomProblem(); !problem.isEmpty()) {
        ui::showBox(this, QMessageBox::Warning, QStringLiteral("页面设置"), problem);
        return;
    }
    QString error;
    if (!chosen.write(m_iniPath, &error)) {
        ui::showBox(this, QMessageBox::Critical, QStringLiteral("页面设置"), error);
        return;
    }
    accept();
}

// The chooser starts from the row's font and size; a size that is not a whole number is
// refused before it opens.
void TFrmPageSet::changeFont(QLineEdit *fontEdit, QLineEdit *sizeEdit)
{
    bool ok = false;
    const int size = sizeEdit->text().toInt(&ok);
    if (!ok) {
        ui::showBox(this, QMessageBox::Warning, QStringLiteral("错误"),
            QStringLiteral("\"%1\"不是有效的整数值").arg(sizeEdit->text()));
        return;
    }
    QFont initial(fontEdit->text());
    if (size > 0)
        initial.setPointSize(size);
    const std::optional<QFont> font = chooseFont(initial);
    if (!font)
        return;
    fontEdit->setText(font->family());
    sizeEdit->setText(QString::number(font->pointSize()));
}

} // namespace reports
