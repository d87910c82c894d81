#include "importing/ImportDialog.h"

#include "importing/MappingMemory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace importing {

namespace {

int firstSheetWithHeader(const SourceBook &book)
{
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        if (findHeader(book.sheets[i]))
            return int(i);
    }
    return 0;
}

} // namespace

ImportDialog::ImportDialog(
    const SourceBook &book, const QString &fileName, const QString &iniPath, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
    , m_iniPath(iniPath)
{
    setObjectName(u"ImportDialog"_s);
    setWindowTitle(u"导入 - %1"_s.arg(fileName));
    createControls(fileName);
    resize(900, 580);
    if (!m_book.sheets.empty())
        showSheet(firstSheetWithHeader(m_book));
}

void ImportDialog::createControls(const QString &fileName)
{
    m_sheetBox = new QComboBox(this);
    m_sheetBox->setObjectName(u"sheetBox"_s);
    for (const SourceSheet &sheet : m_book.sheets)
        m_sheetBox->addItem(sheet.name);
    m_sheetBox->setEnabled(m_book.sheets.size() > 1);
    connect(m_sheetBox, &QComboBox::currentIndexChanged, this, &ImportDialog::showSheet);

    m_headerSpin = new QSpinBox(this);
    m_headerSpin->setObjectName(u"headerSpin"_s);
    m_headerSpin->setSpecialValueText(u"无标题行"_s);
    m_headerSpin->setToolTip(u"标题行在表格中的行号；“无标题行”时每一行都是数据"_s);
    connect(m_headerSpin, &QSpinBox::valueChanged, this, [this](int row) { setHeaderRow(row - 1); });

    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(u"unitBox"_s);
    m_unitBox->addItem(u"自动"_s, int(LengthUnit::Auto));
    m_unitBox->addItem(u"毫米"_s, int(LengthUnit::Millimetre));
    m_unitBox->addItem(u"米"_s, int(LengthUnit::Metre));
    m_unitBox->setToolTip(u"自动：长度都带小数且小于 50 时按米读入，否则按毫米"_s);
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, &ImportDialog::updateCount);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(u"工作表："_s, this));
    choices->addWidget(m_sheetBox, 1);
    choices->addSpacing(12);
    choices->addWidget(new QLabel(u"标题行："_s, this));
    choices->addWidget(m_headerSpin);
    choices->addSpacing(12);
    choices->addWidget(new QLabel(u"长度单位："_s, this));
    choices->addWidget(m_unitBox);
    choices->addStretch();

    m_preview = new QTableWidget(this);
    m_preview->setObjectName(u"preview"_s);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setWordWrap(false);

    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(u"noteLabel"_s);
    m_noteLabel->setWordWrap(true);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(u"countLabel"_s);
    m_countLabel->setWordWrap(true);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    auto *source = new QLabel(u"文件：%1"_s.arg(fileName), this);
    source->setTextFormat(Qt::PlainText);
    layout->addWidget(source);
    layout->addLayout(choices);
    layout->addWidget(new QLabel(u"在表格第一行为每一列选择导入为何项（前 %1 行数据预览）："_s.arg(PreviewRows), this));
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_noteLabel);
    layout->addWidget(m_countLabel);
    layout->addWidget(m_buttons);
}

int ImportDialog::sheetIndex() const
{
    return std::max(0, m_sheetBox->currentIndex());
}

const SourceSheet &ImportDialog::sheet() const
{
    return m_book.sheets[size_t(sheetIndex())];
}

Mapping ImportDialog::mapping() const
{
    Mapping mapping;
    mapping.headerRow = m_headerSpin->value() - 1;
    for (const QComboBox *box : m_fieldBoxes)
        mapping.fields.push_back(Field(box->currentData().toInt()));
    mapping.unit = LengthUnit(m_unitBox->currentData().toInt());
    return mapping;
}

void ImportDialog::showSheet(int index)
{
    if (index < 0 || size_t(index) >= m_book.sheets.size())
        return;
    {
        const QSignalBlocker quiet(m_sheetBox);
        m_sheetBox->setCurrentIndex(index);
    }
    const SourceSheet &current = sheet();
    {
        const QSignalBlocker quiet(m_headerSpin);
        m_headerSpin->setRange(0, int(std::max<size_t>(current.rows.size(), 1)));
    }
    const std::optional<Mapping> found = findHeader(current);
    m_noHeaderFound = !found;
    setHeaderRow(found ? found->headerRow : -1);
}

// The preview below the header row, and the columns as its captions name them, or as they
// were remembered for those captions.
void ImportDialog::setHeaderRow(int headerRow)
{
    {
        const QSignalBlocker quiet(m_headerSpin);
        m_headerSpin->setValue(headerRow + 1);
    }
    fillPreview();
    Mapping chosen = mappingOfRow(sheet(), headerRow);
    std::optional<Mapping> stored = rememberedMapping(m_iniPath, captionsText(sheet(), headerRow), headerRow);
    m_remembered = stored.has_value();
    setFields(m_remembered ? *stored : chosen);

    QString note;
    if (m_noHeaderFound && headerRow < 0)
        note = u"在工作表“%1”的前 30 行中没有找到标题行（至少要有三个认得的列名，见帮助）。"
               u"请设定标题行，或为每一列选择导入为何项。"_s.arg(sheet().name);
    else if (m_remembered)
        note = u"各列已按上次导入相同标题的表格时的选择设定。"_s;
    else if (headerRow >= 0)
        note = u"各列按标题行的列名设定，请核对。"_s;
    else
        note = u"无标题行：每一行都作为数据读入。"_s;
    m_noteLabel->setText(note);
}

void ImportDialog::fillPreview()
{
    const SourceSheet &current = sheet();
    const int headerRow = m_headerSpin->value() - 1;
    const int first = headerRow + 1;
    const int last = std::min<int>(int(current.rows.size()), first + PreviewRows);
    int columns = 1;
    for (int r = std::max(headerRow, 0); r < last; ++r)
        columns = std::max<int>(columns, int(current.rows[size_t(r)].size()));
    columns = std::min(columns, MaxShownColumns);

    // The view would delete the old boxes only later; they go now, so that nothing finds
    // a box of the previous sheet.
    m_preview->setRowCount(0);
    qDeleteAll(m_fieldBoxes);
    m_fieldBoxes.clear();
    m_preview->clear();
    m_preview->setColumnCount(columns);
    m_preview->setRowCount(1 + std::max(0, last - first));
    QStringList captions, rowNames {u"导入为"_s};
    for (int c = 0; c < columns; ++c) {
        const QString caption = current.cell(headerRow, c).simplified();
        captions << (caption.isEmpty() ? columnName(c) : columnName(c) + u' ' + caption);
    }
    m_preview->setHorizontalHeaderLabels(captions);
    for (int r = first; r < last; ++r) {
        rowNames << QString::number(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QString text = current.cell(r, c);
            if (!text.isEmpty())
                m_preview->setItem(r - first + 1, c, new QTableWidgetItem(text));
        }
    }
    m_preview->setVerticalHeaderLabels(rowNames);

    for (int c = 0; c < columns; ++c) {
        auto *box = new QComboBox;
        box->setObjectName(u"field%1"_s.arg(c));
        for (int f = 0; f < FieldCount; ++f)
            box->addItem(fieldCaption(Field(f)), f);
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            // Each field comes from one column: choosing it here takes it from another.
            const int field = box->currentData().toInt();
            if (field != int(Field::None)) {
                for (QComboBox *other : std::as_const(m_fieldBoxes)) {
                    if (other != box && other->currentData().toInt() == field) {
                        const QSignalBlocker quiet(other);
                        other->setCurrentIndex(int(Field::None));
                    }
                }
            }
            updateCount();
        });
        m_preview->setCellWidget(0, c, box);
        m_fieldBoxes << box;
    }
    m_preview->resizeColumnsToContents();
    for (int c = 0; c < columns; ++c)
        m_preview->setColumnWidth(c, std::clamp(m_preview->columnWidth(c), 90, 240));
}

void ImportDialog::setFields(const Mapping &mapping)
{
    for (int c = 0; c < m_fieldBoxes.size(); ++c) {
        const Field field = size_t(c) < mapping.fields.size() ? mapping.fields[size_t(c)] : Field::None;
        const QSignalBlocker quiet(m_fieldBoxes[c]);
        m_fieldBoxes[c]->setCurrentIndex(int(field));
    }
    {
        const QSignalBlocker quiet(m_unitBox);
        m_unitBox->setCurrentIndex(m_unitBox->findData(int(mapping.unit)));
    }
    updateCount();
}

void ImportDialog::updateCount()
{
    const Mapping current = mapping();
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    if (std::all_of(current.fields.begin(), current.fields.end(), [](Field f) { return f == Field::None; })) {
        m_countLabel->setText(u"没有选择要导入的列。"_s);
        ok->setEnabled(false);
        return;
    }
    ok->setEnabled(true);
    if (sheet().rows.size() > size_t(LiveCountRows)) {
        m_countLabel->setText(u"标题行下共有 %1 行；导入的行数在按“确定”后统计。"_s
                .arg(int(sheet().rows.size()) - current.headerRow - 1));
        return;
    }
    const ImportReport report = convertRows(sheet(), current).report;
    QStringList parts {u"将导入钢筋 %1 行"_s.arg(report.bars)};
    if (report.emptyRows || report.totalRows)
        parts << u"略过空行 %1 行、合计行 %2 行"_s.arg(report.emptyRows).arg(report.totalRows);
    if (!report.unreadCells.isEmpty())
        parts << u"%1 个单元格无法按所在列读出"_s.arg(report.unreadCells.size());
    if (report.metres)
        parts << (report.metresGuessed ? u"长度按米读入（都带小数且小于 50）"_s : u"长度按米读入"_s);
    m_countLabel->setText(parts.join(u"，"_s) + u"。"_s);
}

} // namespace importing
