#include "reports/TagWindow.h"

#include "document/Document.h"
#include "grid/GridView.h"
#include "reports/ReportLayout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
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
    placeOnScreen(QSize(856, 649));

    m_corpName = cardCorpName(iniPath);
    m_client = m_document.parameters.client;
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, [this] {
        ProgressBars->setMaximum(std::max(1, m_progress.total.load()));
        ProgressBars->setValue(m_progress.done.load());
    });
    setRunning(false);
    m_statusShown->setVisible(false);
    // The window is on screen while the tags are built.
    QTimer::singleShot(0, this, &TFrmGjCard::buildTags);
}

TFrmGjCard::~TFrmGjCard()
{
    if (m_worker) {
        m_progress.cancel = true;
        m_worker->wait();
        delete m_worker;
    }
}

void TFrmGjCard::buildTags()
{
    if (m_started)
        return;
    m_started = true;
    // The sheet is read here, on the GUI thread; the worker has a copy of what the tags show.
    auto input = std::make_shared<const TagInput>(collectTagInput(m_document.sheet()));
    m_progress.cancel = false;
    m_progress.done = 0;
    m_progress.total = int(input->entries.size());
    m_pending = std::make_unique<Outcome>();
    Outcome *out = m_pending.get();
    TagProgress *progress = &m_progress;
    QThread *home = thread();
    m_worker = QThread::create([input, out, progress, home, templatePath = m_templatePath,
                                   corpName = m_corpName, client = m_client] {
        auto tags = std::make_unique<grid::GridClass>();
        grid::GridClass templ;
        out->ok = loadTagTemplate(templatePath, templ, &out->error)
            && reports::buildTags(*tags, templ, *input, corpName, client, progress, &out->error);
        out->tagRows = templ.rowCount() - 1;
        tags->moveToThread(home);
        out->tags = std::move(tags);
    });
    connect(m_worker, &QThread::finished, this, &TFrmGjCard::finish);
    setRunning(true);
    m_worker->start();
}

void TFrmGjCard::finish()
{
    if (!m_worker)
        return;
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    const std::unique_ptr<Outcome> outcome = std::move(m_pending);
    setRunning(false);
    m_built = true;
    m_cancelled = !outcome->ok && m_progress.cancel;
    if (outcome->ok) {
        EGridCard.takeContents(*outcome->tags);
        m_tagRows = outcome->tagRows;
        m_view->setCurrentCell(1, 1);
        m_view->scrollToCell(1, 1);
    } else if (m_cancelled) {
        m_status->setText(QStringLiteral("已取消，没有生成料牌"));
        m_statusShown->setVisible(true);
    } else {
        m_error = outcome->error;
        prompt().message(QMessageBox::Critical, QStringLiteral("错误"), m_error);
    }
    emit built();
}

void TFrmGjCard::cancel()
{
    m_progress.cancel = true;
}

void TFrmGjCard::waitForResult()
{
    if (!m_worker)
        return;
    m_worker->wait();
    finish();
}

void TFrmGjCard::setRunning(bool running)
{
    m_progressShown->setVisible(running);
    m_cancelShown->setVisible(running);
    m_previewButton->setEnabled(!running);
    m_printButton->setEnabled(!running);
    if (running) {
        ProgressBars->setMaximum(std::max(1, m_progress.total.load()));
        ProgressBars->setValue(0);
        m_poll->start();
    } else {
        m_poll->stop();
    }
}

void TFrmGjCard::closeEvent(QCloseEvent *event)
{
    // Closing stops the build; it looks at the flag before every tag.
    if (m_worker) {
        m_progress.cancel = true;
        waitForResult();
    }
    QDialog::closeEvent(event);
}

void TFrmGjCard::reject()
{
    // Esc while building cancels the build, not the window.
    if (m_worker) {
        cancel();
        return;
    }
    QDialog::reject();
}

void TFrmGjCard::preview()
{
    if (isRunning())
        return;
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().preview(layout);
}

void TFrmGjCard::print()
{
    if (isRunning())
        return;
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().print(layout);
}

} // namespace reports
