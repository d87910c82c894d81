/*
 * A project properties dialog for one document, covering the project texts, which listed columns
 * the sheet shows, the number format, the report title and the print switches. FormCreate fills
 * the controls from the document's parameters and sheet and keeps what it showed in m_opened.
 * BtnokClick compares against that snapshot and writes back only what differs: it hides or shows
 * columns, sets the format and recalculates after a format change, copies the texts, and marks the
 * document modified when anything changed. Cancel rejects without touching the document, since
 * nothing is written before OK.
 */
#include "document/PropertiesDialog.h"

#include "settings/NamedWidget.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "settings/AppOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace barlist;
using namespace Qt::StringLiterals;

namespace document {

using settings::named;

namespace {

// Created without a parent; the layout it is added to reparents it into the group.
QLabel *label(const char *text)
{
    return new QLabel(QString::fromUtf8(text));
}

// The list names a few columns in its own words ("单件数"), whatever the sheet calls them.
struct ListedColumn
{
    int column;
    const char16_t *caption;
};

// Each item carries its sheet column in ColumnRole, which is all FormCreate and applyColumns read;
// the order here is the order of the list.
const ListedColumn kListedColumns[] = {
    {ColMark, u"钢筋编号"},
    {ColMember, u"构件名称"},
    {ColGrade, u"等级"},
    {ColDiameter, u"直径"},
    {ColShape, u"钢筋图样"},
    {ColFormula, u"断料尺寸计算式(mm)"},
    {ColLength, u"断料尺寸(m)"},
    {ColMembers, u"构件数"},
    {ColBarsPerMember, u"单件数"},
    {ColTotalBars, u"总根数"},
    {ColWeight, u"重量(kg)"},
    {ColRemarks, u"备注"},
    {ColVariable, u"变量"},
    {ColUnitWeight, u"比重"},
    {ColJointsPerBar, u"单根接头数"},
    {ColTotalJoints, u"总接头数"},
};

struct FormatChoice
{
    const char16_t *caption;
    const char16_t *pattern;
};

// Order matters: the combo index picks the entry in applyFormat, and item 0 is also the answer for
// any pattern formatItem does not recognise.
const FormatChoice kFormats[] = {
    {u"自动", u"0.######"},
    {u"0.00", u"0.##"},
    {u"0.000", u"0.###"},
    {u"0.0000", u"0.####"},
    {u"0.00000", u"0.#####"},
};

// The item with as many decimals as the pattern: "0.000" and "0.###" both give "0.000", so
// a document keeps its own format when the choice is left alone. "自动" for anything else.
int formatItem(const QString &pattern)
{
    // Only "0." followed by zeros or hashes qualifies.
    static const QRegularExpression decimals(u"^0\\.[0#]+$"_s);
    if (decimals.match(pattern).hasMatch()) {
        // Matching is by length alone: "0.000" (5 characters) gives item 2, "0.######" gives 0,
        // and "0.0" (3) matches no entry and falls to 0.
        for (int i = 0; i < int(std::size(kFormats)); ++i)
            if (QStringView(kFormats[i].pattern).size() == pattern.size())
                return i;
    }
    return 0;
}

// The file keeps one item a line, so a line break pasted into a field would split it into
// two items and move every later one; it becomes a space. "|" and spaces stay as typed.
QString textItem(QString text)
{
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    // CRLF is tried first, so "a\r\nb" becomes "a b" with one space, not two.
    return text.replace(lineBreak, u" "_s);
}

} // namespace

TFrmPro::TFrmPro(Document &document, barlist::ProgressSink &progress, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_progress(progress)
{
    setWindowTitle(u"工程属性"_s);
    setFont(QFont(settings::DefaultFontName.toString(), 9));

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(6, 4, 6, 6);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(createProjectGroup());
    auto *lower = new QHBoxLayout;
    lower->setSpacing(6);
    lower->addWidget(createColumnGroup(), 2);
    // The column list takes two parts of the row's width and the report group three.
    lower->addWidget(createReportGroup(), 3);
    pageLayout->addLayout(lower, 1);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(page, u"基本属性"_s);

    Btnok = named<QPushButton>("Btnok", u"确定(&O)"_s, this);
    Btncancel = named<QPushButton>("Btncancel", u"取消(&C)"_s, this);
    Btnok->setDefault(true);
    connect(Btnok, &QPushButton::clicked, this, &TFrmPro::BtnokClick);
    connect(Btncancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btnok);
    buttons->addWidget(Btncancel);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(tabs, 1);
    main->addLayout(buttons);
    // Runs after every control exists, since it chains them by pointer.
    orderTabs();

    // Wide enough for a report title of some twenty characters in full.
    setFixedSize(500, 414);
    // Centres the dialog on its own screen, using the fixed size just set.
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Fills the controls last, once all of them exist.
    FormCreate();
}

TFrmPro::~TFrmPro() = default;

QGroupBox *TFrmPro::createProjectGroup()
{
    auto *group = new QGroupBox(u"工程信息"_s);
    txtname = named<QLineEdit>("txtname");
    txtjsdw = named<QLineEdit>("txtjsdw");
    TxtJS = named<QLineEdit>("TxtJS");
    txtbzr = named<QLineEdit>("txtbzr");
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"工程名称：", txtname},
        {"施工单位：", txtjsdw},
        {"建设单位：", TxtJS},
        {"编 制 人：", txtbzr},
    };
    auto *layout = new QGridLayout(group);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(4);
    for (int row = 0; row < int(std::size(rows)); ++row) {
        layout->addWidget(label(rows[row].first), row, 0);
        layout->addWidget(rows[row].second, row, 1);
    }
    return group;
}

QGroupBox *TFrmPro::createColumnGroup()
{
    auto *group = new QGroupBox(u"显示(打印)列"_s);
    CheckListBox1 = named<QListWidget>("CheckListBox1");
    for (const ListedColumn &listed : kListedColumns) {
        auto *item = new QListWidgetItem(QString::fromUtf16(listed.caption), CheckListBox1);
        // The user may check an item but not edit it, so the captions stay as listed.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(ColumnRole, listed.column);
    }
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 6);
    layout->addWidget(CheckListBox1);
    return group;
}

QGroupBox *TFrmPro::createReportGroup()
{
    auto *group = new QGroupBox(u"报表设置"_s);
    ComboBox1 = named<QComboBox>("ComboBox1");
    for (const FormatChoice &format : kFormats)
        ComboBox1->addItem(QString::fromUtf16(format.caption));
    txtcaption = named<QLineEdit>("txtcaption");
    CheckBox1 = named<QCheckBox>("CheckBox1", u"打印施工单位"_s);
    CheckBox2 = named<QCheckBox>("CheckBox2", u"打印编制人"_s);
    CheckBox3 = named<QCheckBox>("CheckBox3", u"打印编制日期"_s);

    auto *layout = new QGridLayout(group);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(label("小数位："), 0, 0);
    layout->addWidget(ComboBox1, 0, 1);
    layout->addWidget(label("报表标题："), 1, 0, 1, 2);
    layout->addWidget(txtcaption, 2, 0, 1, 2);
    layout->addWidget(CheckBox1, 3, 0, 1, 2);
    layout->addWidget(CheckBox2, 4, 0, 1, 2);
    layout->addWidget(CheckBox3, 5, 0, 1, 2);
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(1, 1);
    return group;
}

void TFrmPro::orderTabs()
{
    // Tab goes down the project fields, into the column list, through the report group and ends on
    // the buttons.
    QWidget *const order[] = {txtname, txtjsdw, TxtJS, txtbzr, CheckListBox1, ComboBox1, txtcaption,
        CheckBox1, CheckBox2, CheckBox3, Btnok, Btncancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFrmPro::FormCreate()
{
    // Read once, so m_opened holds exactly what the controls show when the dialog opens.
    const barlist::DocumentParameters &p = m_document.parameters;
    m_opened.name = p.project;
    m_opened.contractor = p.contractor;
    m_opened.preparer = p.preparedBy;
    m_opened.title = p.title;
    m_opened.printContractor = p.printContractor;
    m_opened.printPreparer = p.printPreparer;
    m_opened.printDate = p.printDate;
    // The combo index is kept rather than the pattern, so applyFormat can tell whether the choice
    // was touched.
    m_opened.format = formatItem(p.numberFormat);
    m_opened.client = p.client;
    showFields(m_opened);

    const grid::GridClass &sheet = m_document.sheet();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem *listed = CheckListBox1->item(i);
        // Each check starts as the column's current visibility, so applyColumns acts only on items
        // the user toggled.
        const bool shown = sheet.isColumnVisible(listed->data(ColumnRole).toInt());
        listed->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
}

TFrmPro::Fields TFrmPro::fields() const
{
    Fields f;
    f.name = txtname->text();
    f.contractor = txtjsdw->text();
    f.client = TxtJS->text();
    f.preparer = txtbzr->text();
    f.title = txtcaption->text();
    f.printContractor = CheckBox1->isChecked();
    f.printPreparer = CheckBox2->isChecked();
    f.printDate = CheckBox3->isChecked();
    // The format index is part of the compared fields too.
    f.format = ComboBox1->currentIndex();
    return f;
}

void TFrmPro::showFields(const Fields &f)
{
    txtname->setText(f.name);
    txtjsdw->setText(f.contractor);
    TxtJS->setText(f.client);
    txtbzr->setText(f.preparer);
    txtcaption->setText(f.title);
    CheckBox1->setChecked(f.printContractor);
    CheckBox2->setChecked(f.printPreparer);
    CheckBox3->setChecked(f.printDate);
    ComboBox1->setCurrentIndex(f.format);
}

// Hides and shows the columns whose check differs from the sheet; a shown column gets back
// the width it had. True when any changed.
bool TFrmPro::applyColumns()
{
    grid::GridClass &sheet = m_document.sheet();
    bool changed = false;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *listed = CheckListBox1->item(i);
        const int column = listed->data(ColumnRole).toInt();
        const bool show = listed->checkState() == Qt::Checked;
        // Columns whose check matches the sheet are skipped, so they are left exactly as they are.
        if (show == sheet.isColumnVisible(column))
            continue;
        show ? sheet.showColumn(column) : sheet.hideColumn(column);
        changed = true;
    }
    return changed;
}

// A choice left as it was keeps the document's own pattern, "0.000" included.
bool TFrmPro::applyFormat()
{
    const int chosen = ComboBox1->currentIndex();
    // An untouched choice stops here, so a document whose "0.0" shows as item 0 keeps "0.0" rather
    // than becoming "0.######".
    if (chosen < 0 || chosen == m_opened.format)
        return false;
    const QString pattern = QString::fromUtf16(kFormats[chosen].pattern);
    if (pattern == m_document.parameters.numberFormat)
        return false;
    m_document.parameters.numberFormat = pattern;
    return true;
}

void TFrmPro::BtnokClick()
{
    // Columns and format are applied first; the parameters follow only when the fields differ from
    // the snapshot.
    const bool columnsChanged = applyColumns();
    const bool formatChanged = applyFormat();
    const Fields now = fields();
    // The raw typed texts are compared; line breaks are replaced only when the texts are written.
    const bool listChanged = now != m_opened;
    if (listChanged) {
        barlist::DocumentParameters &p = m_document.parameters;
        // Only the texts go through textItem; the print switches are copied as they are.
        p.project = textItem(now.name);
        p.contractor = textItem(now.contractor);
        p.preparedBy = textItem(now.preparer);
        p.title = textItem(now.title);
        p.printContractor = now.printContractor;
        p.printPreparer = now.printPreparer;
        p.printDate = now.printDate;
        p.client = textItem(now.client);
    }
    // Comes after every parameter is written, so the recalculation uses the new format.
    if (formatChanged)
        m_document.edits().recalculate(m_progress);
    // Set only when something changed, so OK with nothing touched leaves the modified flag as it
    // was.
    if (columnsChanged || formatChanged || listChanged)
        m_document.setModified(true);
    accept();
}

} // namespace document
