/*
 * Lets the user set the header values and the length source of a BVBS export before it runs, and
 * keeps every other passed setting as it was. Each edit of the three text fields runs the same
 * check that accept() uses. The red fault label therefore always shows the first value that cannot
 * stand in a record header. settings() reads the trimmed texts and the checked radio button back
 * into a copy of the settings given at construction, and fault() checks that copy with
 * headerValueFault.
 */
#include "machine/BvbsExportDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace machine {

// m_settings keeps the grade and mandrel tables unchanged, because the dialog edits only the
// header values and the length source.
BvbsExportDialog::BvbsExportDialog(const BvbsSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_project(new QLineEdit(settings.project, this))
    , m_drawing(new QLineEdit(settings.drawing, this))
    , m_index(new QLineEdit(settings.index, this))
    , m_cut(new QRadioButton(u"断料尺寸（计算式的长度）"_s, this))
    , m_legs(new QRadioButton(u"各段长度之和（外包尺寸）"_s, this))
    , m_fault(new QLabel(this))
{
    setWindowTitle(u"导出钢筋加工数据(BVBS)"_s);
    setMinimumWidth(460);
    // A text change in any field refreshes the fault label, so a forbidden character is named as
    // soon as it is typed.
    for (QLineEdit *edit : {m_project, m_drawing, m_index}) {
        edit->setMaxLength(60);
        connect(edit, &QLineEdit::textChanged, this, &BvbsExportDialog::showFault);
    }
    m_project->setObjectName(u"project"_s);
    m_drawing->setObjectName(u"drawing"_s);
    m_index->setObjectName(u"index"_s);
    m_cut->setObjectName(u"lengthCut"_s);
    m_legs->setObjectName(u"lengthLegs"_s);
    m_project->setPlaceholderText(u"如 P2026-01"_s);
    m_drawing->setPlaceholderText(u"如 S-101"_s);
    m_index->setPlaceholderText(u"如 a"_s);
    // The group makes the two radio buttons exclusive. The button for the given length source
    // starts checked, and any source other than Legs checks the cut-length button.
    auto *lengths = new QButtonGroup(this);
    lengths->addButton(m_cut);
    lengths->addButton(m_legs);
    (settings.length == LengthSource::Legs ? m_legs : m_cut)->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(u"工程代号(&J):"_s, m_project);
    form->addRow(u"图号(&R):"_s, m_drawing);
    form->addRow(u"版本(&I):"_s, m_index);
    auto *lengthBox = new QVBoxLayout;
    lengthBox->addWidget(m_cut);
    lengthBox->addWidget(m_legs);
    form->addRow(u"长度:"_s, lengthBox);

    auto *note = new QLabel(
        u"加工设备只读 ASCII 字符：以上各项请用字母、数字和符号填写，不能含“@”。"
        "每个填写了直径的钢筋行写出一条记录；形状无法描述的行只写表头，"
        "编号含中文等字符的行不写出，写完后一一列出。"_s,
        this);
    note->setWordWrap(true);
    m_fault->setWordWrap(true);
    m_fault->setStyleSheet(u"color: #b00000"_s);
    m_fault->setObjectName(u"fault"_s);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"导出(&E)..."_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_fault);
    layout->addWidget(buttons);
    // Called once here so that loaded values that already fail are flagged before the user types
    // anything.
    showFault();
}

BvbsSettings BvbsExportDialog::settings() const
{
    BvbsSettings s = m_settings;
    s.project = m_project->text().trimmed();
    s.drawing = m_drawing->text().trimmed();
    s.index = m_index->text().trimmed();
    s.length = m_legs->isChecked() ? LengthSource::Legs : LengthSource::Cut;
    return s;
}

QString BvbsExportDialog::fault() const
{
    // Values are checked after trimming, the same form settings() hands on. The order is project,
    // drawing, revision, and only the first fault is returned.
    const BvbsSettings s = settings();
    for (const auto &[what, value] : {std::pair {u"工程代号"_s, s.project},
             std::pair {u"图号"_s, s.drawing}, std::pair {u"版本"_s, s.index}}) {
        if (QString why = headerValueFault(what, value); !why.isEmpty())
            return why;
    }
    return {};
}

void BvbsExportDialog::showFault()
{
    const QString why = fault();
    m_fault->setText(why);
    m_fault->setVisible(!why.isEmpty());
}

// Keeps the dialog open while any value fails. The label is refreshed first so that the reason is
// on screen.
void BvbsExportDialog::accept()
{
    showFault();
    if (!fault().isEmpty())
        return;
    QDialog::accept();
}

} // namespace machine
