#include "reports/TagWindow.h"

#include "document/Document.h"
#include "grid/GridView.h"
#include "reports/ReportLayout.h"

#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace reports {

TFrmGjCard::TFrmGjCard(const document::Document &document, const QString &iniPath,
    const QString &templatePath, const IconSource &icon, QWidget *parent)
    : ReportWindow(QStringLiteral("TFrmGjCard"), QStringLiteral("钢筋加工料牌"), icon, parent)
    , m_document(document)
    , m_templatePath(templatePath)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_previewButton
        = addButton("ToolButton1", QStringLiteral("TBBtnPreview"), QStringLiteral("打印预览"));
    connect(m_previewButton, &QToolButton::clicked, this, &TFrmGjCard::preview);
    m_printButton = addButton("ToolButton2", QStringLiteral("TBbtnPrint"), QStringLiteral("打印"));
    connect(m_printButton, &QToolButton::clicked, this, &TFrmGjCard::print);
    connect(addButton("ToolButton19", QStringLiteral("TBbtnExit"), QStringLiteral("退出")),
        &QToolButton::clicked, this, &QDialog::close);
    QToolBar *bar = toolBar();
    bar->addSeparator();
    ProgressBars = new QProgressBar(bar);
    ProgressBars->setObjectName(QStringLiteral("ProgressBars"));
    ProgressBars->setFixedSize(240, 25);
    ProgressBars->setFormat(QStringLiteral("正在生成料牌 %v / %m"));
    m_progressShown = bar->addWidget(ProgressBars);
    BtnCancel = new QToolButton(bar);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setText(QStringLiteral("取消"));
    BtnCancel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(BtnCancel, &QToolButton::clicked, this, &TFrmGjCard::cancel);
    m_cancelShown = bar->addWidget(BtnCancel);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("TagStatus"));
    m_statusShown = bar->addWidget(m_status);

    setUpTagSheet(EGridCard);
    m_view = addTable(EGridCard);
    placeOnScreen(QSize(widthForTags(), 649));

    m_corpName = cardCorpName(iniPath);
    m_client = m_document.parameters.client;
    setRunning(false);
    m_statusShown->setVisible(false);
    // The window is on screen while the tags are built.
    QTimer::singleShot(0, this, &TFrmGjCard::buildTags);
}

TFrmGjCard::~TFrmGjCard() = default;

int TFrmGjCard::widthForTags() const
{
    int width = 0;
    for (int c = 0; c < EGridCard.columnCount(); ++c)
        width += EGridCard.columnWidth(c);
    // The row numbers widen their column once the tags run into the ten thousands.
    const int numbers = m_view->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 4;
    width += std::max(0, numbers - EGridCard.columnWidth(0));
    return width + 2 * m_view->frameWidth()
        + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view) + 4;
}

void TFrmGjCard::showStatus(const QString &text)
{
    m_status->setText(text);
    m_statusShown->setVisible(true);
}

void TFrmGjCard::buildTags()
{
    if (m_started)
        return;
    m_started = true;
    // The sheet is read here, on the GUI thread; the worker has a copy of what the tags show.
    auto input = std::make_shared<const TagInput>(collectTagInput(m_document.sheet(), m_codes));
    if (input->entries.empty()) {
        // An empty tag sheet would preview as a blank page: say why there is nothing.
        m_empty = true;
        m_built = true;
        m_previewButton->setEnabled(false);
        m_printButton->setEnabled(false);
        showStatus(QStringLiteral("没有料牌"));
        prompt().message(
            QMessageBox::Information, QStringLiteral("提示"), QString::fromUtf16(NoTagsMessage));
        emit built();
        return;
    }
    m_progress = std::make_shared<TagProgress>();
    m_progress->total = int(input->entries.size());
    m_pending = std::make_shared<Outcome>();
    startWork(
        [input, out = m_pending, progress = m_progress, home = thread(),
            templatePath = m_templatePath, corpName = m_corpName, client = m_client] {
            auto tags = std::make_unique<grid::GridClass>();
            grid::GridClass templ;
            out->ok = loadTagTemplate(templatePath, templ, &out->error)
                && reports::buildTags(
                    *tags, templ, *input, corpName, client, progress.get(), &out->error);
            out->tagRows = templ.rowCount() - 1;
            tags->moveToThread(home);
            out->tags = std::move(tags);
        },
        [progress = m_progress] { progress->cancel = true; });
}

void TFrmGjCard::workProgress()
{
    ProgressBars->setMaximum(std::max(1, m_progress->total.load()));
    ProgressBars->setValue(m_progress->done.load());
}

void TFrmGjCard::workDone()
{
    const std::shared_ptr<Outcome> outcome = std::move(m_pending);
    m_built = true;
    m_cancelled = !outcome->ok && m_progress->cancel;
    if (outcome->ok) {
        EGridCard.takeContents(*outcome->tags);
        m_tagRows = outcome->tagRows;
        m_view->setCurrentCell(1, 1);
        m_view->scrollToCell(1, 1);
    } else if (m_cancelled) {
        showStatus(QStringLiteral("已取消，没有生成料牌"));
    } else {
        m_error = outcome->error;
        prompt().message(QMessageBox::Critical, QStringLiteral("错误"), m_error);
    }
    emit built();
}

void TFrmGjCard::setRunning(bool running)
{
    m_progressShown->setVisible(running);
    m_cancelShown->setVisible(running);
    m_previewButton->setEnabled(!running);
    m_printButton->setEnabled(!running);
    if (running) {
        ProgressBars->setMaximum(std::max(1, m_progress->total.load()));
        ProgressBars->setValue(0);
    }
}

void TFrmGjCard::preview()
{
    if (isRunning() || m_empty)
        return;
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().preview(layout);
}

void TFrmGjCard::print()
{
    if (isRunning() || m_empty)
        return;
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().print(layout);
}

} // namespace reports
