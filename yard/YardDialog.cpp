/*
 * A dialog over one yard file, with filter combos on top, the offcut grid, a row for putting
 * offcuts in or taking them out, and a status line. Each reload and each change opens a new
 * OffcutYard on m_path, so the file is read afresh every time and the dialog keeps no yard state
 * beyond what it shows. Choosing a grid row copies its grade, diameter and length into the change
 * controls. A successful change reloads the list. A failed one reloads too, and then shows the
 * error in place of the totals.
 */
#include "yard/YardDialog.h"

#include "yard/OffcutYard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace yard {

namespace {

// The four grades by their symbols, as the lists write them.
const QString kGrades[] = {QString(QChar(0xE000)), QString(QChar(0xE001)), QString(QChar(0xE002)),
    QString(QChar(0xE003))};

QString diameterText(double d)
{
    return QString::number(d, 'g', 6);
}

} // namespace

TFrmYard::TFrmYard(QString path, QWidget *parent)
    : QDialog(parent)
    , m_path(std::move(path))
{
    setObjectName(QStringLiteral("TFrmYard"));
    setWindowTitle(QStringLiteral("余料库"));
    auto *layout = new QVBoxLayout(this);

    auto *filter = new QHBoxLayout;
    CbGradeFilter = new QComboBox(this);
    CbGradeFilter->setObjectName(QStringLiteral("CbGradeFilter"));
    // The empty string is the data for "全部"; reload takes an empty grade as no grade filter.
    CbGradeFilter->addItem(QStringLiteral("全部"), QString());
    for (const QString &g : kGrades)
        CbGradeFilter->addItem(gradeName(g), g);
    CbDiameterFilter = new QComboBox(this);
    CbDiameterFilter->setObjectName(QStringLiteral("CbDiameterFilter"));
    // 0.0 stands for every diameter. reload rebuilds the rest of this list from the yard.
    CbDiameterFilter->addItem(QStringLiteral("全部"), 0.0);
    auto *gradeLabel = new QLabel(QStringLiteral("等级(&G)："), this);
    gradeLabel->setBuddy(CbGradeFilter);
    auto *diameterLabel = new QLabel(QStringLiteral("直径(&D)："), this);
    diameterLabel->setBuddy(CbDiameterFilter);
    filter->addWidget(gradeLabel);
    filter->addWidget(CbGradeFilter);
    filter->addSpacing(12);
    filter->addWidget(diameterLabel);
    filter->addWidget(CbDiameterFilter);
    filter->addStretch(1);
    filter->addWidget(new QLabel(QStringLiteral("文件：") + m_path, this));
    layout->addLayout(filter);

    YardGrid = new QTableWidget(0, 6, this);
    YardGrid->setObjectName(QStringLiteral("YardGrid"));
    YardGrid->setHorizontalHeaderLabels({QStringLiteral("等级"), QStringLiteral("直径(mm)"),
        QStringLiteral("长度(mm)"), QStringLiteral("根数"), QStringLiteral("来自"),
        QStringLiteral("放入时间")});
    YardGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    YardGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    YardGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    YardGrid->verticalHeader()->hide();
    YardGrid->horizontalHeader()->setStretchLastSection(true);
    YardGrid->setColumnWidth(4, 260);
    layout->addWidget(YardGrid, 1);

    auto *change = new QHBoxLayout;
    CbGrade = new QComboBox(this);
    CbGrade->setObjectName(QStringLiteral("CbGrade"));
    for (const QString &g : kGrades)
        CbGrade->addItem(gradeName(g), g);
    // Index 2 is kGrades[2], U+E002, which gradeName shows as HRB400.
    CbGrade->setCurrentIndex(2);
    SpDiameter = new QDoubleSpinBox(this);
    SpDiameter->setObjectName(QStringLiteral("SpDiameter"));
    // With these ranges, and with the length and count ranges below, a change made from the dialog
    // never has a zero or negative diameter, length or count.
    SpDiameter->setRange(1, 100);
    SpDiameter->setDecimals(1);
    SpDiameter->setValue(20);
    SpDiameter->setSuffix(QStringLiteral(" mm"));
    SpLength = new QSpinBox(this);
    SpLength->setObjectName(QStringLiteral("SpLength"));
    SpLength->setRange(1, 100'000);
    SpLength->setSingleStep(100);
    SpLength->setValue(1000);
    SpLength->setSuffix(QStringLiteral(" mm"));
    SpCount = new QSpinBox(this);
    SpCount->setObjectName(QStringLiteral("SpCount"));
    SpCount->setRange(1, 1'000'000);
    SpCount->setSuffix(QStringLiteral(" 根"));
    BtnAdd = new QPushButton(QStringLiteral("放入(&A)"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    // Not auto-default, so Enter does not put in or take out offcuts through whichever of these
    // buttons last had focus.
    BtnAdd->setAutoDefault(false);
    BtnRemove = new QPushButton(QStringLiteral("取出(&R)"), this);
    BtnRemove->setObjectName(QStringLiteral("BtnRemove"));
    BtnRemove->setAutoDefault(false);
    BtnRemove->setToolTip(QStringLiteral("从库中取出这么多根这种余料，先取最早放入的"));
    auto *changeLabel = new QLabel(QStringLiteral("余料(&O)："), this);
    changeLabel->setBuddy(CbGrade);
    change->addWidget(changeLabel);
    for (QWidget *w : std::initializer_list<QWidget *> {CbGrade, SpDiameter, SpLength, SpCount})
        change->addWidget(w);
    change->addWidget(BtnAdd);
    change->addWidget(BtnRemove);
    change->addStretch(1);
    layout->addLayout(change);

    LbStatus = new QLabel(this);
    LbStatus->setObjectName(QStringLiteral("YardStatus"));
    LbStatus->setWordWrap(true);
    layout->addWidget(LbStatus);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // reload rebuilds CbDiameterFilter inside a QSignalBlocker, so rebuilding it does not set off
    // reload again.
    connect(CbGradeFilter, &QComboBox::currentIndexChanged, this, &TFrmYard::reload);
    connect(CbDiameterFilter, &QComboBox::currentIndexChanged, this, &TFrmYard::reload);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmYard::addOffcuts);
    connect(BtnRemove, &QPushButton::clicked, this, &TFrmYard::removeOffcuts);
    // A row chosen fills the controls, ready to take some of it out.
    connect(YardGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // While the list is filled, a row may not have its cells yet.
        if (row < 0 || !YardGrid->item(row, 0) || !YardGrid->item(row, 1)
            || !YardGrid->item(row, 2))
            return;
        // The grade cell's UserRole holds the grade text as the yard stores it. A grade that is
        // not one of the four symbols is not found, and CbGrade keeps its current choice.
        const int g = CbGrade->findData(YardGrid->item(row, 0)->data(Qt::UserRole));
        if (g >= 0)
            CbGrade->setCurrentIndex(g);
        // setValue clamps to the spin range, so a row with a diameter over 100 mm fills in 100.
        SpDiameter->setValue(YardGrid->item(row, 1)->text().toDouble());
        SpLength->setValue(YardGrid->item(row, 2)->text().toInt());
    });
    resize(820, 480);
    reload();
}

bool TFrmYard::reload()
{
    OffcutYard yard(m_path);
    const QString grade = CbGradeFilter->currentData().toString();
    const double diameter = CbDiameterFilter->currentData().toDouble();
    std::set<double> diameters;
    // The lambda also runs for rows it rejects, so the diameters of offcuts hidden by the current
    // filter still go into the diameter combo.
    const auto list = yard.list([&](const Offcut &o) {
        diameters.insert(o.diameter);
        return (grade.isEmpty() || o.grade == grade) && (diameter == 0 || o.diameter == diameter);
    });
    // On failure the grid is emptied and the diameter combo keeps its old entries.
    if (!list) {
        YardGrid->setRowCount(0);
        LbStatus->setText(yard.lastError());
        return false;
    }
    // The diameters the yard holds, for the filter; the choice stays.
    {
        const QSignalBlocker block(CbDiameterFilter);
        CbDiameterFilter->clear();
        CbDiameterFilter->addItem(QStringLiteral("全部"), 0.0);
        for (const double d : diameters)
            CbDiameterFilter->addItem(diameterText(d), d);
        // findData gives -1 when the chosen diameter is no longer in the yard; max(0, …) then
        // falls back to "全部".
        CbDiameterFilter->setCurrentIndex(std::max(0, CbDiameterFilter->findData(diameter)));
    }
    // Rows exist before their items are set, which is why the selection lambda checks each item
    // for null.
    YardGrid->setRowCount(int(list->size()));
    long long count = 0;
    double metres = 0;
    for (int r = 0; r < list->size(); ++r) {
        const Offcut &o = list->at(r);
        auto *gradeItem = new QTableWidgetItem(gradeName(o.grade));
        gradeItem->setData(Qt::UserRole, o.grade);
        YardGrid->setItem(r, 0, gradeItem);
        // Joining and trimming shows a hand-added offcut, whose source and date are empty, as a
        // blank cell.
        const QStringList cells {diameterText(o.diameter), QString::number(o.length),
            QString::number(o.count),
            (o.source + QStringLiteral(" ") + o.sourceDate).trimmed(),
            o.added.toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Diameter, length and count (c = 0, 1, 2) are right-aligned as numbers.
            if (c < 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            YardGrid->setItem(r, c + 1, item);
        }
        count += o.count;
        // Metres are length times count over 1000: 4 offcuts of 1500 mm add 6.000 m.
        metres += double(o.length) * double(o.count) / 1000.0;
    }
    LbStatus->setText(QStringLiteral("共 %1 根余料，%2 m").arg(count).arg(metres, 0, 'f', 3));
    return true;
}

void TFrmYard::showFault(const QString &text)
{
    // reload writes the totals into the status line, so it must run first for the fault text to
    // stay visible.
    reload();
    LbStatus->setText(text);
}

bool TFrmYard::addOffcuts()
{
    return change(false);
}

bool TFrmYard::removeOffcuts()
{
    return change(true);
}

// Puts in or takes out the offcuts the controls describe.
bool TFrmYard::change(bool take)
{
    OffcutYard yard(m_path);
    // source and sourceDate stay empty, which Offcut treats as added by hand. added is left unset
    // here.
    Offcut o;
    o.grade = CbGrade->currentData().toString();
    o.diameter = SpDiameter->value();
    o.length = SpLength->value();
    o.count = SpCount->value();
    // A take carries only the count; the yard takes it from the oldest rows first, and refuses the
    // whole take when it holds fewer.
    const YardChange what = take ? YardChange {{o}, {}} : YardChange {{}, {o}};
    // apply leaves the yard as it was on failure; showFault reloads to show the file's actual
    // state.
    if (!yard.apply(what)) {
        showFault(yard.lastError());
        return false;
    }
    reload();
    return true;
}

} // namespace yard
