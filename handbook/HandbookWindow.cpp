#include "handbook/HandbookWindow.h"

#include "handbook/Handbook.h"
#include "settings/AppOptions.h"
#include "settings/NamedWidget.h"
#include "ui/MessageBoxes.h"

#include "grid/GridClass.h"
#include "grid/GridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace handbook {

using settings::named;

TFrmScale::TFrmScale(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_grid(std::make_unique<grid::GridClass>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"明川工程预算手册"_s);
    setFont(QFont(settings::DefaultFontName.toString(), 9));

    TreeView1 = named<QTreeWidget>("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setStyleSheet(u"QTreeView::item { height: 20px; }"_s);
    auto *root = new QTreeWidgetItem(TreeView1, {QString::fromUtf16(RootName)});
    for (const QString &name : topicNames())
        new QTreeWidgetItem(root, {name});
    TreeView1->expandAll();
    TreeView1->setFixedWidth(170);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TFrmScale::TreeView1Change);

    asgrid = named<grid::GridView>("asgrid");
    asgrid->setGrid(m_grid.get());
    // Only the market prices take typing, in the topics that price.
    asgrid->canEdit = [this](int column, int row) {
        const std::optional<PriceColumns> priced = priceColumns(m_topic);
        return priced && column == priced->price && row >= m_grid->fixedRows();
    };
    GroupBox1 = named<QGroupBox>("GroupBox1", u"关于"_s);
    auto *about = new QLabel(QString::fromUtf16(AboutText), GroupBox1);
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *aboutLayout = new QVBoxLayout(GroupBox1);
    aboutLayout->addWidget(about);
    m_pages = new QStackedWidget;
    m_pages->addWidget(asgrid);
    m_pages->addWidget(GroupBox1);

    Lblgs = named<QLabel>("Lblgs");
    Lblgs->setFixedWidth(465);
    Lblgs->setWordWrap(true);
    Lblgs->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    BtnSum = named<QPushButton>("BtnSum", u"计算(&S)"_s);
    BtnSum->setToolTip(u"在“市场价”一列填入每千克价格，按此计算单价"_s);
    BtnExit = named<QPushButton>("BtnExit", u"退出(&X)"_s);
    connect(BtnSum, &QPushButton::clicked, this, &TFrmScale::BtnSumClick);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);

    auto *upper = new QHBoxLayout;
    upper->addWidget(TreeView1);
    upper->addWidget(m_pages, 1);
    auto *lower = new QHBoxLayout;
    lower->addWidget(Lblgs);
    lower->addStretch();
    lower->addWidget(BtnSum);
    lower->addWidget(BtnExit);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(upper, 1);
    main->addLayout(lower);

    // Room for the longest formula, so the tables keep their height from topic to topic.
    // Measured as laid out in the window's font: a line of Chinese is higher than the
    // metrics of the font's Latin face say.
    int formulaHeight = 0;
    for (const QString &topic : topicNames()) {
        if (const std::optional<Table> table = topicTable(topic)) {
            Lblgs->setText(table->formula);
            formulaHeight = std::max(formulaHeight, Lblgs->heightForWidth(Lblgs->width()));
        }
    }
    Lblgs->clear();
    Lblgs->setFixedHeight(formulaHeight);

    setFixedSize(686, 501);
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    TreeView1->setCurrentItem(root);
}

TFrmScale::~TFrmScale()
{
    asgrid->setGrid(nullptr);
}

bool TFrmScale::chooseTopic(const QString &name)
{
    const QList<QTreeWidgetItem *> found
        = TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    TreeView1->setCurrentItem(found.constFirst());
    return true;
}

void TFrmScale::TreeView1Change()
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    const QString name = item ? item->text(0) : QString();
    asgrid->cancelEditing();
    const std::optional<Table> table = topicTable(name);
    m_topic = table ? name : QString();
    if (!table) {
        m_pages->setCurrentWidget(GroupBox1);
        BtnSum->setEnabled(false);
        Lblgs->clear();
        return;
    }
    fillGrid(*m_grid, *table);
    asgrid->setCurrentCell(1, m_grid->fixedRows());
    m_pages->setCurrentWidget(asgrid);
    BtnSum->setEnabled(table->priced);
    Lblgs->setText(table->formula);
}

void TFrmScale::BtnSumClick()
{
    asgrid->finishEditing();
    const QList<int> refused = computePrices(*m_grid, m_topic);
    if (refused.isEmpty())
        return;
    QStringList rows;
    for (int row : refused)
        rows.append(QString::number(row - m_grid->fixedRows() + 1));
    ui::showMessage(
        this, u"以下各行的市场价不是数字，未计算单价：第 %1 行"_s.arg(rows.join(u"、"_s)));
}

} // namespace handbook
