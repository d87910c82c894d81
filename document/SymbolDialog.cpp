/*
 * Builds a fixed-size dialog with two tabs: a read-only grid of symbols filled from symbolRows,
 * seventeen to a row, and a list of the captions of specialCharacters. Choosing a grid cell or a
 * list row puts its text into the blue label at the right, and symbol() reads it back from there,
 * so the label is the one piece of state both tabs share and the latest choice on either tab wins.
 * The insert button asks the callback given at construction for a child window each time it is
 * clicked and hands that window the label's text. The close button accepts the dialog.
 */
#include "document/SymbolDialog.h"

#include "document/FormulaAids.h"
#include "document/DocumentWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace document {

namespace {

// With 25-pixel cells the grid's minimum width is 17 × 25 = 425 pixels. Both scroll bars are off,
// so that width is what keeps every column in view.
constexpr int SymbolColumns = 17;
constexpr int CellSize = 25;

// Symbols sit right-aligned, 2 pixels in from the right and below the top.
class SymbolDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole cell itself. Background and pen come from the palette's highlight colours
    // when the cell is selected and from base and text otherwise. The clip keeps a 19-pixel glyph
    // inside its 25-pixel cell, and the adjusted rectangle sets the text 2 pixels down from the
    // top and 2 in from the right.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(
            option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop,
            index.data().toString());
        painter->restore();
    }
};

} // namespace

// The callback is stored rather than called here; BtnInsertClick calls it on every click, so the
// insert goes to whatever window it returns at that moment.
TFrmSign::TFrmSign(std::function<TFrmChild *()> active, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_active(std::move(active))
{
    setObjectName(QStringLiteral("TFrmSign"));
    setWindowTitle(QStringLiteral("符号"));
    setFixedSize(516, 392);

    // The table gets one row per QStringList. Cells past the last string of a row get no item, so
    // moving onto them leaves the label unchanged.
    const std::vector<QStringList> &rows = document::symbolRows();
    GridSign = new QTableWidget(int(rows.size()), SymbolColumns);
    GridSign->setObjectName(QStringLiteral("GridSign"));
    GridSign->horizontalHeader()->hide();
    GridSign->verticalHeader()->hide();
    GridSign->horizontalHeader()->setMinimumSectionSize(CellSize);
    GridSign->horizontalHeader()->setDefaultSectionSize(CellSize);
    GridSign->verticalHeader()->setMinimumSectionSize(CellSize);
    GridSign->verticalHeader()->setDefaultSectionSize(CellSize);
    // Symbols cannot be typed over, and only one cell can be selected, matching the single symbol
    // the label holds.
    GridSign->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSign->setSelectionMode(QAbstractItemView::SingleSelection);
    GridSign->setItemDelegate(new SymbolDelegate(GridSign));
    GridSign->setFrameShape(QFrame::NoFrame);
    GridSign->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridSign->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont symbolFont = GridSign->font();
    symbolFont.setPixelSize(19);
    GridSign->setFont(symbolFont);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            GridSign->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
    }

    auto *specialPage = new QWidget;
    auto *listLabel = new QLabel(QStringLiteral("字符(&S)"), specialPage);
    ListBox1 = new QListWidget(specialPage);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    listLabel->setBuddy(ListBox1);
    // The list rows follow the order of specialCharacters(), so the row index in the
    // currentRowChanged handler below is also the index into that list.
    for (const document::SpecialCharacter &special : document::specialCharacters())
        ListBox1->addItem(special.caption);
    auto *specialLayout = new QVBoxLayout(specialPage);
    specialLayout->addWidget(listLabel);
    specialLayout->addWidget(ListBox1);

    auto *pages = new QTabWidget;
    pages->addTab(GridSign, QStringLiteral("符号(&S)"));
    pages->addTab(specialPage, QStringLiteral("特殊符号(&P)"));

    auto *current = new QLabel(QStringLiteral("当前符号："));
    Label2 = new QLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont labelFont = Label2->font();
    labelFont.setPixelSize(20);
    Label2->setFont(labelFont);
    // Label2's text is the dialog's only record of the chosen symbol; it stays empty until the
    // first choice.
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    Label2->setMinimumWidth(60);
    auto *insert = new QPushButton(QStringLiteral("插入(&I)"));
    insert->setObjectName(QStringLiteral("BtnInsert"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"));
    close->setObjectName(QStringLiteral("Btnclose"));

    // The grid takes the dialog's height; the symbol and the buttons stand at its right.
    auto *side = new QVBoxLayout;
    side->addSpacing(24);
    side->addWidget(current);
    side->addWidget(Label2);
    side->addStretch();
    side->addWidget(insert);
    side->addWidget(close);
    insert->setFixedWidth(64);
    close->setFixedWidth(64);
    GridSign->setMinimumWidth(SymbolColumns * CellSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(4);
    layout->addWidget(pages, 1);
    layout->addLayout(side);

    // The item is null when the current cell has no item or the current index is cleared; the
    // label then keeps the previous symbol.
    connect(GridSign, &QTableWidget::currentItemChanged, this, [this](QTableWidgetItem *item) {
        if (item)
            Label2->setText(item->text());
    });
    // The row is -1 when the list loses its current row; the bounds check keeps that, or any stale
    // row, from indexing past the list.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(document::specialCharacters().size()))
            Label2->setText(document::specialCharacters()[size_t(row)].text);
    });
    connect(insert, &QPushButton::clicked, this, &TFrmSign::BtnInsertClick);
    // Closing accepts the dialog, so it ends with Accepted whether or not anything was inserted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFrmSign::symbol() const
{
    return Label2->text();
}

// Nothing to insert into without a document or a chosen symbol.
void TFrmSign::BtnInsertClick()
{
    // The callback may return null, and the label may still be empty before any choice; either
    // case skips the insert.
    TFrmChild *child = m_active();
    if (child && !symbol().isEmpty())
        child->insertSymbol(symbol());
}

} // namespace document
