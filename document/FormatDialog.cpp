#include "document/FormatDialog.h"

#include "settings/AppOptions.h"
#include "settings/ColorPicker.h"
#include "settings/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace document {

using settings::ColorPicker;
using settings::named;

namespace {

const QString kSample = u"明川钢筋下料软件"_s;
constexpr int kStandardSize = 9;

QLabel *label(const char *text)
{
    return new QLabel(QString::fromUtf8(text));
}

QComboBox *choiceBox(const char *name, std::initializer_list<const char16_t *> items)
{
    auto *box = named<QComboBox>(name);
    for (const char16_t *item : items)
        box->addItem(QString::fromUtf16(item));
    return box;
}

// A whole number of points in the size box's range, or nothing.
std::optional<int> typedSize(const QString &text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size < TFrmFormat::MinFontSize || size > TFrmFormat::MaxFontSize)
        return std::nullopt;
    return size;
}

// The preview frame: a white box with the sample text centred in it.
QFrame *previewFrame(const char *name, QLabel *&sample)
{
    auto *frame = named<QFrame>(name);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    frame->setMinimumHeight(70);
    sample = new QLabel(kSample, frame);
    sample->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(sample);
    return frame;
}

void setFill(QFrame *frame, const QColor &color)
{
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, color.isValid() ? color : QColor(Qt::white));
    frame->setPalette(palette);
}

} // namespace

TFrmFormat::TFrmFormat(grid::GridClass &sheet, const QRect &selection, QWidget *parent)
    : QDialog(parent)
    , m_sheet(sheet)
    , m_selection(selection)
    , m_color(Qt::black)
{
    setWindowTitle(u"单元格格式"_s);
    setFont(QFont(settings::DefaultFontName.toString(), 9));

    auto *tabs = named<QTabWidget>("PageControl1", this);
    tabs->addTab(createFontPage(), u"字体"_s);
    tabs->addTab(createGeneralPage(), u"综合"_s);

    BtnOk = named<QPushButton>("BtnOk", u"确定"_s, this);
    BtnClose = named<QPushButton>("BtnClose", u"取消"_s, this);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmFormat::BtnOkClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(tabs, 1);
    main->addLayout(buttons);

    setFixedSize(sizeHint().expandedTo(QSize(379, 312)));
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

TFrmFormat::~TFrmFormat() = default;

QWidget *TFrmFormat::createFontPage()
{
    RzFontComboBox = named<QFontComboBox>("RzFontComboBox");
    CBoxForm = choiceBox("CBoxForm", {u"常规", u"加粗", u"倾斜"});
    CBoxSize = choiceBox("CBoxSize",
        {u"6", u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26",
            u"28", u"36", u"48", u"72"});
    CBoxSize->setEditable(true);
    CBoxSize->setInsertPolicy(QComboBox::NoInsert);
    CBoxSize->setCurrentText(QString::number(kStandardSize));
    CBoxLine = choiceBox("CBoxLine", {u"无", u"单下划线", u"删除线"});
    NxColor = named<ColorPicker>("NxColor", QColor(Qt::black));
    CkBoxStdFont = named<QCheckBox>("CkBoxStdFont", u"标准字体"_s);

    connect(RzFontComboBox, &QFontComboBox::currentFontChanged, this,
        &TFrmFormat::RzFontComboBoxChange);
    connect(CBoxForm, &QComboBox::activated, this, &TFrmFormat::CBoxFormSelect);
    connect(CBoxSize, &QComboBox::activated, this, &TFrmFormat::CBoxSizeSelect);
    connect(CBoxSize, &QComboBox::editTextChanged, this, &TFrmFormat::CBoxSizeEdited);
    connect(CBoxLine, &QComboBox::activated, this, &TFrmFormat::CBoxLineSelect);
    connect(NxColor, &ColorPicker::colorSelected, this, &TFrmFormat::NxColorSelect);
    connect(CkBoxStdFont, &QCheckBox::clicked, this, &TFrmFormat::CkBoxStdFontClick);

    auto *choices = new QGridLayout;
    choices->setSpacing(6);
    choices->addWidget(label("字体："), 0, 0);
    choices->addWidget(RzFontComboBox, 0, 1, 1, 3);
    choices->addWidget(label("字  形："), 1, 0);
    choices->addWidget(CBoxForm, 1, 1);
    choices->addWidget(label("字号："), 1, 2);
    choices->addWidget(CBoxSize, 1, 3);
    choices->addWidget(label("下划线："), 2, 0);
    choices->addWidget(CBoxLine, 2, 1);
    choices->addWidget(label("颜色："), 2, 2);
    choices->addWidget(NxColor, 2, 3);
    choices->addWidget(CkBoxStdFont, 3, 1, 1, 3);
    choices->setColumnStretch(1, 1);
    choices->setColumnStretch(3, 1);

    auto *group = new QGroupBox(u"预览"_s);
    auto *groupLayout = new QVBoxLayout(group);
    QFrame *frame = previewFrame("SPrivew", LblFont);
    setFill(frame, Qt::white);
    groupLayout->addWidget(frame);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(group, 1);
    return page;
}

QWidget *TFrmFormat::createGeneralPage()
{
    CBoxLevel = choiceBox("CBoxLevel", {u"默认", u"居左", u"居中", u"居右"});
    CBoxUpr = choiceBox("CBoxUpr", {u"默认", u"靠上", u"居中", u"靠下"});
    NxBjColor = named<ColorPicker>("NxBjColor", QColor(Qt::white));
    CkBoxWrap = named<QCheckBox>("CkBoxWrap", u"自动换行"_s);
    CkBoxLock = named<QCheckBox>("CkBoxLock", u"锁定单元格"_s);
    connect(CBoxLevel, &QComboBox::activated, this, &TFrmFormat::alignmentsChanged);
    connect(CBoxUpr, &QComboBox::activated, this, &TFrmFormat::alignmentsChanged);
    connect(NxBjColor, &ColorPicker::colorSelected, this, &TFrmFormat::backgroundChanged);

    auto *align = new QGroupBox(u"对齐"_s);
    auto *alignLayout = new QGridLayout(align);
    alignLayout->addWidget(label("水平对齐："), 0, 0);
    alignLayout->addWidget(CBoxLevel, 0, 1);
    alignLayout->addWidget(label("垂直对齐："), 1, 0);
    alignLayout->addWidget(CBoxUpr, 1, 1);

    auto *fill = new QGroupBox(u"背景颜色"_s);
    auto *fillLayout = new QVBoxLayout(fill);
    fillLayout->addWidget(NxBjColor);

    auto *general = new QGroupBox(u"综合"_s);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(CkBoxWrap);
    generalLayout->addWidget(CkBoxLock);

    auto *right = new QVBoxLayout;
    right->addWidget(fill);
    right->addWidget(general);
    auto *upper = new QHBoxLayout;
    upper->addWidget(align, 1);
    upper->addLayout(right, 1);

    auto *group = new QGroupBox(u"预览"_s);
    auto *groupLayout = new QVBoxLayout(group);
    SpColor = previewFrame("SpColor", LblFontSet);
    groupLayout->addWidget(SpColor);

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(upper);
    layout->addWidget(group, 1);
    return page;
}

void TFrmFormat::FormShow()
{
    showStandardFamily();
    m_font = QFont(settings::DefaultFontName.toString(), kStandardSize);
    m_color = NxColor->color();
    setFill(SpColor, NxBjColor->color());
    CBoxSizeSelect();
    CBoxLineSelect();
    CBoxFormSelect();
    alignmentsChanged();
}

// The box shows the standard name even where no installed family has it: the cells keep
// the name, and the system draws it with the family it substitutes.
void TFrmFormat::showStandardFamily()
{
    const QSignalBlocker quiet(RzFontComboBox);
    const QString name = settings::DefaultFontName.toString();
    RzFontComboBox->setCurrentFont(QFont(name));
    RzFontComboBox->setEditText(name);
}

void TFrmFormat::RzFontComboBoxChange()
{
    m_font.setFamily(RzFontComboBox->currentFont().family());
    showPreview();
}

void TFrmFormat::CBoxFormSelect()
{
    switch (CBoxForm->currentIndex()) {
    case 1:
        m_font.setBold(true);
        break;
    case 2:
        m_font.setItalic(true);
        break;
    default:
        m_font.setBold(false);
        m_font.setItalic(false);
        break;
    }
    showPreview();
}

void TFrmFormat::CBoxSizeSelect()
{
    bool ok = false;
    const int size = CBoxSize->currentText().trimmed().toInt(&ok);
    m_chosenSize = ok && size > 0 ? size : kStandardSize;
    m_font.setPointSize(m_chosenSize);
    showPreview();
}

// A size typed into the box counts while it is one the cells can take; otherwise the size
// last chosen from the list does.
void TFrmFormat::CBoxSizeEdited(const QString &text)
{
    m_font.setPointSize(typedSize(text).value_or(m_chosenSize));
    showPreview();
}

void TFrmFormat::CBoxLineSelect()
{
    const int line = CBoxLine->currentIndex();
    m_font.setUnderline(line == 1);
    m_font.setStrikeOut(line == 2);
    showPreview();
}

void TFrmFormat::NxColorSelect()
{
    m_color = NxColor->color().isValid() ? NxColor->color() : QColor(Qt::black);
    showPreview();
}

// Checking or unchecking it both go back to the standard font.
void TFrmFormat::CkBoxStdFontClick()
{
    showStandardFamily();
    CBoxSize->setCurrentText(QString::number(kStandardSize));
    CBoxForm->setCurrentIndex(0);
    CBoxLine->setCurrentIndex(0);
    NxColor->setColor(Qt::black);
    m_font.setFamily(settings::DefaultFontName.toString());
    NxColorSelect();
    CBoxSizeSelect();
    CBoxLineSelect();
    CBoxFormSelect();
}

void TFrmFormat::alignmentsChanged()
{
    static const Qt::Alignment horizontal[]
        = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[]
        = {Qt::AlignVCenter, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    LblFontSet->setAlignment(horizontal[std::max(0, CBoxLevel->currentIndex())]
        | vertical[std::max(0, CBoxUpr->currentIndex())]);
}

void TFrmFormat::backgroundChanged()
{
    setFill(SpColor, NxBjColor->color());
}

// Both previews show the chosen font; the general page's adds alignment and fill.
void TFrmFormat::showPreview()
{
    for (QLabel *sample : {LblFont, LblFontSet}) {
        sample->setFont(m_font);
        QPalette palette = sample->palette();
        palette.setColor(QPalette::WindowText, m_color);
        sample->setPalette(palette);
    }
}

grid::CellFormat TFrmFormat::format() const
{
    grid::CellFormat format;
    format.fontName = m_font.family();
    format.fontSize = m_font.pointSize();
    format.fontColor = m_color;
    format.bold = m_font.bold();
    format.italic = m_font.italic();
    format.underline = m_font.underline();
    format.strikeOut = m_font.strikeOut();
    static const grid::HAlign horizontal[]
        = {grid::HAlign::General, grid::HAlign::Left, grid::HAlign::Center, grid::HAlign::Right};
    static const grid::VAlign vertical[]
        = {grid::VAlign::Center, grid::VAlign::Top, grid::VAlign::Center, grid::VAlign::Bottom};
    if (const int h = CBoxLevel->currentIndex(); h > 0)
        format.hAlign = horizontal[h];
    if (const int v = CBoxUpr->currentIndex(); v > 0)
        format.vAlign = vertical[v];
    format.background = NxBjColor->color();
    format.wrap = CkBoxWrap->isChecked();
    format.locked = CkBoxLock->isChecked();
    return format;
}

void TFrmFormat::BtnOkClick()
{
    grid::applyCellFormat(m_sheet, m_selection, format());
    accept();
}

} // namespace document
