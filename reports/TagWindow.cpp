#include "reports/TagWindow.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/Document.h"
#include "grid/GridView.h"
#include "reports/ReportLayout.h"
#include "reports/TagSheet.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace reports {

namespace {

// The window's own progress bar as the progress of the build.
class BarProgress : public barlist::ProgressSink
{
public:
    // `shown` is the bar's place in its tool bar, which shows and hides it.
    BarProgress(QProgressBar *bar, QAction *shown)
        : m_bar(bar)
        , m_shown(shown)
    {
    }
    QString statusText() const override { return m_text; }
    void setStatusText(const QString &text) override { m_text = text; }
    void showProgress(int minimum, int maximum) override
    {
        m_bar->setRange(minimum, std::max(minimum, maximum));
        m_bar->setValue(minimum);
        m_shown->setVisible(true);
    }
    void setProgress(int value) override
    {
        // Repainting for every row would cost more than the tags.
        if (value - m_last >= m_bar->maximum() / 100 + 1 || value == m_bar->maximum()) {
            m_last = value;
            m_bar->setValue(value);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    void hideProgress() override { m_shown->setVisible(false); }

private:
    QProgressBar *m_bar;
    QAction *m_shown;
    QString m_text;
    int m_last = 0;
};

} // namespace

TFrmGjCard::TFrmGjCard(const document::Document &document, const QString &iniPath,
    const QString &templatePath, const IconSource &icon, QWidget *parent)
    : ReportWindow(QStringLiteral("TFrmGjCard"), QStringLiteral("钢筋加工料牌"), icon, parent)
    , m_document(document)
    , m_templatePath(templatePath)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    connect(addButton("ToolButton1", QStringLiteral("TBBtnPreview"), QStringLiteral("打印预览")),
        &QToolButton::clicked, this, &TFrmGjCard::preview);
    connect(addButton("ToolButton2", QStringLiteral("TBbtnPrint"), QStringLiteral("打印")),
        &QToolButton::clicked, this, &TFrmGjCard::print);
    connect(addButton("ToolButton19", QStringLiteral("TBbtnExit"), QStringLiteral("退出")),
        &QToolButton::clicked, this, &QDialog::reject);
    QToolBar *bar = toolBar();
    bar->addSeparator();
    ProgressBars = new QProgressBar(bar);
    ProgressBars->setObjectName(QStringLiteral("ProgressBars"));
    ProgressBars->setFixedSize(240, 25);
    ProgressBars->setTextVisible(false);
    m_progressShown = bar->addWidget(ProgressBars);
    m_progressShown->setVisible(false);

    setUpTagSheet(EGridCard);
    m_view = addTable(EGridCard);
    placeOnScreen(QSize(856, 649));

    m_corpName = cardCorpName(iniPath);
    m_client = m_document.parameters.client;
    // The window is on screen while the tags are built.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(1);
    connect(m_timer, &QTimer::timeout, this, &TFrmGjCard::buildTags);
    m_timer->start();
}

TFrmGjCard::~TFrmGjCard() = default;

void TFrmGjCard::buildTags()
{
    m_timer->stop();
    // Once: the progress lets events run, and a click on preview may come in between.
    if (m_built || m_building)
        return;
    m_building = true;
    grid::GridClass templ;
    BarProgress progress(ProgressBars, m_progressShown);
    QString error;
    if (!loadTagTemplate(m_templatePath, templ, &error)
        || !reports::buildTags(
            EGridCard, templ, m_document.sheet(), m_corpName, m_client, progress, &error)) {
        m_progressShown->setVisible(false);
        m_error = error;
        m_building = false;
        m_built = true;
        prompt().message(QMessageBox::Critical, QStringLiteral("错误"), error);
        return;
    }
    m_building = false;
    m_built = true;
    m_tagRows = templ.rowCount() - 1;
    m_view->setCurrentCell(1, 1);
    m_view->scrollToCell(1, 1);
}

void TFrmGjCard::preview()
{
    buildTags();
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().preview(layout);
}

void TFrmGjCard::print()
{
    buildTags();
    ReportLayout layout;
    setUpTagLayout(layout, EGridCard, m_tagRows);
    prompt().print(layout);
}

} // namespace reports
