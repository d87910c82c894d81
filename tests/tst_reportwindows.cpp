// The report windows: the summary, the tags and the cutting plan as the main window opens
// them, their work off the GUI thread, and their exports.
#include "ProgramRun.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/PropertiesDialog.h"
#include "grid/GridClass.h"
#include "grid/GridView.h"
#include "reports/CutPlanWindow.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWorker.h"
#include "reports/SummaryDialog.h"
#include "reports/TagSheet.h"
#include "reports/TagWindow.h"
#include "ui/ProgressDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUndoStack>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace barlist;
using namespace Qt::StringLiterals;
using document::TFrmChild;

// Acts on the tag window once its tags are built (or have failed): the build lets events
// run, so the window shows while it works.
void onTagsBuilt(QObject *owner, std::function<void(reports::TFrmGjCard *)> act)
{
    onModal<reports::TFrmGjCard>(owner, [owner, act](reports::TFrmGjCard *window) {
        auto *poll = new QTimer(owner);
        QObject::connect(poll, &QTimer::timeout, owner, [poll, window, act] {
            if (!window->isBuilt() || QApplication::activeModalWidget() != window)
                return;
            poll->stop();
            poll->deleteLater();
            act(window);
        });
        poll->start(10);
    });
}

class TestReportWindows : public ShellFixture
{
    Q_OBJECT

private slots:
    void summaryShowsInsertsAndExports();
    void summaryPrintsWithoutPreview();
    void tagWindowBuildsOnShowing();
    void tagWindowReportsSpoiltTemplate();
    void tagWindowCancelsWithEsc();
    void tagWindowShowsFourAcross();
    void tagWindowCodes();
    void noTagsWithoutDiameter();
    void preparingShowsAfterAWhile_data();
    void preparingShowsAfterAWhile();
    void workerEnds_data();
    void workerEnds();
    void exportProposesNameAndTellsWhere_data();
    void exportProposesNameAndTellsWhere();
    void excelExportAsksNameThenOpens();
    void propertiesFromMenuAndToolBar();

private:
    TFrmChild *listWithEntries();
};

// Three entries: two of grade Ⅱ 12 mm, one of grade Ⅲ 20 mm.
TFrmChild *TestReportWindows::listWithEntries()
{
    start();
    TFrmChild *child = newDocument();
    if (!child)
        return nullptr;
    grid::GridClass &sheet = child->sheet();
    const struct
    {
        const char16_t *grade;
        const char *diameter, *weight, *member;
    } rows[] = {{u"\uE001", "12", "10.5", "梁"}, {u"\uE002", "20", "4", "柱"},
        {u"\uE001", "12", "1.25", "梁"}};
    int r = 1;
    for (const auto &row : rows) {
        sheet.setText(ColMark, r, QString::number(r));
        sheet.setText(ColGrade, r, QString::fromUtf16(row.grade));
        sheet.setText(ColDiameter, r, QLatin1String(row.diameter));
        sheet.setText(ColWeight, r, QLatin1String(row.weight));
        sheet.setText(ColMember, r, QString::fromUtf8(row.member));
        ++r;
    }
    child->document().parameters = barlist::DocumentParameters::fromItems(
        QStringLiteral("测试工程|||钢筋断料明细表|0|0|0|0.000|某使用单位").split(u'|'));
    return child;
}

void TestReportWindows::summaryShowsInsertsAndExports()
{
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    QStringList names;
    QStringList afterSwitch;
    QString header;
    bool exported = false;
    ScriptedPrompt prompt;
    prompt.paths = {home(u"sum.xlsx"_s)};
    prompt.onPreview = [&](reports::ReportLayout &layout) {
        for (const reports::PageLine &line : layout.header)
            header += line.caption + u'|';
    };
    onModal<reports::TFrmTotal>(this, [&](reports::TFrmTotal *dialog) {
        dialog->setPrompt(&prompt);
        const grid::GridClass &table = dialog->table();
        for (int r = 1; r < table.rowCount(); ++r)
            names << table.text(1, r) + u'=' + table.text(3, r);
        dialog->findChild<QRadioButton *>(QStringLiteral("RoBtnGj"))->click();
        for (int r = 1; r < dialog->table().rowCount(); ++r)
            afterSwitch << dialog->table().text(1, r);
        dialog->preview();
        dialog->exportWorkbook();
        exported = QFile(home(QStringLiteral("sum.xlsx"))).size() > 0;
        dialog->findChild<QPushButton *>(QStringLiteral("BtnInsGrid"))->click();
        dialog->reject();
    });
    action("MenZjf")->trigger();
    QCOMPARE(names,
        QStringList({u"\uE002"
                     "20=4"_s,
            u"\uE001"
            "12=11.75"_s,
            u"合  计=15.75"_s}));
    QCOMPARE(afterSwitch, QStringList({u"柱"_s, u"梁"_s, u"合  计"_s}));
    QCOMPARE(header, u"工程名称：测试工程|第&[Page]页 共&[Pages]页|"_s);
    QVERIFY(exported);
    QCOMPARE(prompt.asked, QStringList {u"导出到EXCEL"_s});
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(prompt.messages[0].icon, QMessageBox::Information);
    QVERIFY(prompt.messages[0].text.contains(QDir::toNativeSeparators(home(u"sum.xlsx"_s))));
    // The member groups went in on top as marked rows, as one step of the history.
    const grid::GridClass &sheet = child->sheet();
    QCOMPARE(sheet.text(ColMark, 1), u"*"_s);
    QCOMPARE(sheet.text(ColFormula, 1), u"构件汇总： 柱"_s);
    QCOMPARE(sheet.text(ColWeight, 2), u"11.75"_s);
    QCOMPARE(sheet.text(ColMark, 3), u"1"_s);
    sheet.undoStack()->undo();
    QCOMPARE(sheet.text(ColMark, 1), u"1"_s);
}

// Printing straight from the window, without the preview first, prints the page as the
// preview shows it: the project and page numbers above the table, all within the margins.
void TestReportWindows::summaryPrintsWithoutPreview()
{
    QVERIFY(listWithEntries());
    const QString pdf = home(u"summary.pdf"_s);
    QString error;
    bool printed = false;
    onModal<reports::TFrmTotal>(this, [&](reports::TFrmTotal *dialog) {
        printed = dialog->layout().writePdf(pdf, &error);
        dialog->reject();
    });
    action("MenZjf")->trigger();
    QVERIFY2(printed, qPrintable(error));

    const auto page = poppler(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    QVERIFY(page);
    static const QRegularExpression pageSize(u"<page width=\"([\\d.]+)\""_s);
    static const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"_s);
    const qreal width = pageSize.match(*page).captured(1).toDouble();
    QVERIFY(width > 0);
    // Portrait A4 with margins of 20 and 12 mm.
    const qreal left = 20 / 25.4 * 72, right = width - 12 / 25.4 * 72;
    QString text;
    for (auto it = word.globalMatch(*page); it.hasNext();) {
        const auto match = it.next();
        const QString w = match.captured(3);
        text += w + u' ';
        const bool inside
            = match.captured(1).toDouble() >= left - 1 && match.captured(2).toDouble() <= right + 1;
        QVERIFY2(inside, qPrintable(w + u" outside the margins"_s));
    }
    QVERIFY2(!hasRadicalForms(text), qPrintable(text));
    for (const QString &expected :
        {u"钢筋工程量汇总表"_s, u"工程名称：测试工程"_s, u"第1页"_s, u"共1页"_s, u"15.75"_s}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in: "_s + text));
    }
}

void TestReportWindows::tagWindowBuildsOnShowing()
{
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), home(u"SteelCard.Gtp"_s)));
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    bool built = false;
    QString company;
    onTagsBuilt(this, [&](reports::TFrmGjCard *window) {
        built = window->buildError().isEmpty();
        grid::GridClass templ;
        QString error;
        if (reports::loadTagTemplate(home(u"SteelCard.Gtp"_s), templ, &error)) {
            const QPoint at = templ.cellByName(u"CorpName"_s);
            company = window->tagSheet().text(at.x(), at.y());
        }
        window->reject();
    });
    action("MenGjCard")->trigger();
    QVERIFY(built);
    QCOMPARE(company, QString::fromUtf16(reports::DefaultCorpName));
}

void TestReportWindows::tagWindowReportsSpoiltTemplate()
{
    grid::GridClass templ;
    QString error;
    QVERIFY(reports::loadTagTemplate(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), templ, &error));
    templ.removeCellName(u"GjGs"_s);
    QFile file(home(u"SteelCard.Gtp"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(templ.saveToBytes());
    file.close();
    QVERIFY(listWithEntries());
    SeenPtr seen = answer(this, QMessageBox::Ok);
    bool anyText = true;
    onTagsBuilt(this, [&](reports::TFrmGjCard *window) {
        const grid::GridClass &tags = window->tagSheet();
        anyText = false;
        for (int r = 1; r < tags.rowCount(); ++r)
            for (int c = 1; c < tags.columnCount(); ++c)
                anyText = anyText || !tags.text(c, r).isEmpty();
        window->reject();
    });
    action("MenGjCard")->trigger();
    QVERIFY(seen->shown);
    QCOMPARE(seen->text, u"指定的单元格名称不存在:GjGs"_s);
    QVERIFY(!anyText); // no tags
}

// The tags are built off the GUI thread: the window takes keys meanwhile, and Esc stops the
// build without closing the window and leaves no tags.
void TestReportWindows::tagWindowCancelsWithEsc()
{
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), home(u"SteelCard.Gtp"_s)));
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    grid::GridClass &sheet = child->sheet();
    sheet.beginUpdate();
    sheet.setRowCount(20'001); // long enough to build that Esc comes first
    for (int r = 1; r < sheet.rowCount(); ++r) {
        sheet.setText(ColMark, r, QString::number(r));
        sheet.setText(ColDiameter, r, u"12"_s);
    }
    sheet.endUpdate();
    reports::TFrmGjCard window(
        child->document(), home(u"SteelConfig.ini"_s), home(u"SteelCard.Gtp"_s),
        [](const QString &) { return QIcon(); }, m_main.get());
    window.show();
    window.buildTags();
    QVERIFY(window.isRunning());
    auto *bar = window.findChild<QProgressBar *>(u"ProgressBars"_s);
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible()); // once the tool bar has laid itself out
    QCOMPARE(bar->maximum(), 20'000);
    QTest::keyClick(&window, Qt::Key_Escape);
    window.waitForResult();
    QVERIFY(window.isVisible());
    QVERIFY(window.wasCancelled());
    QVERIFY(window.buildError().isEmpty());
    QCOMPARE(window.tagSheet().rowCount(), 1);
    QTRY_VERIFY(!bar->isVisible());
    // Esc once the build has ended closes the window.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// The window opens wide enough for the four tags of a band, scroll bar and all, as far as
// the screen allows.
void TestReportWindows::tagWindowShowsFourAcross()
{
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), home(u"SteelCard.Gtp"_s)));
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    grid::GridClass &sheet = child->sheet();
    sheet.setRowCount(41); // bands enough for a vertical scroll bar
    for (int r = 1; r < sheet.rowCount(); ++r)
        sheet.setText(ColDiameter, r, u"12"_s);
    reports::TFrmGjCard window(
        child->document(), home(u"SteelConfig.ini"_s), home(u"SteelCard.Gtp"_s),
        [](const QString &) { return QIcon(); }, m_main.get());
    const int room = window.screen()->availableGeometry().width() - 40;
    QCOMPARE(window.width(), std::min(window.widthForTags(), room));
    window.resize(window.widthForTags(), 600);
    window.show();
    window.buildTags();
    window.waitForResult();
    QVERIFY(window.buildError().isEmpty());
    auto *view = window.findChild<grid::GridView *>();
    QVERIFY(view);
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    const QRect last = view->cellRect(reports::TagSheetColumns - 1, 1);
    QVERIFY(!last.isEmpty());
    QVERIFY(last.right() < view->viewport()->width());
}

// The codes the window is given reach the tags its worker builds, each its row's.
void TestReportWindows::tagWindowCodes()
{
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), home(u"SteelCard.Gtp"_s)));
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    grid::GridClass &sheet = child->sheet();
    sheet.setRowCount(4);
    for (int r = 1; r < sheet.rowCount(); ++r)
        sheet.setText(ColDiameter, r, r == 1 ? QString() : u"12"_s);
    reports::TFrmGjCard window(
        child->document(), home(u"SteelConfig.ini"_s), home(u"SteelCard.Gtp"_s),
        [](const QString &) { return QIcon(); }, m_main.get());
    window.setTagCodes([](int row) {
        return reports::TagCode {"BF2D@row" + QByteArray::number(row) + "@", {}};
    });
    window.buildTags();
    window.waitForResult();
    QVERIFY(window.buildError().isEmpty());
    grid::GridClass templ;
    QVERIFY(reports::loadTagTemplate(home(u"SteelCard.Gtp"_s), templ, nullptr));
    const QPoint code = templ.cellByName(reports::TagCodeCellName.toString());
    const int across = templ.columnCount();
    QCOMPARE(window.tagSheet().text(code.x(), code.y()), u"BF2D@row2@"_s);
    QCOMPARE(window.tagSheet().text(code.x() + across, code.y()), u"BF2D@row3@"_s);
}

// A list where no row has a diameter makes no tags: the menu says so instead of opening an
// empty tag sheet, and the window itself, opened on such a list, says so too and has
// nothing to preview.
void TestReportWindows::noTagsWithoutDiameter()
{
    QVERIFY(QFile::copy(QStringLiteral(BARTALLY_BIN "/SteelCard.Gtp"), home(u"SteelCard.Gtp"_s)));
    TFrmChild *child = listWithEntries();
    QVERIFY(child);
    for (int r = 1; r < child->sheet().rowCount(); ++r)
        child->sheet().setText(ColDiameter, r, QString());
    const QString message = QString::fromUtf16(reports::NoTagsMessage);
    SeenPtr seen = answer(this, QMessageBox::Ok);
    action("MenGjCard")->trigger(); // a tag window would be a modal nobody answers
    QVERIFY(seen->shown);
    QCOMPARE(seen->text, message);

    reports::TFrmGjCard window(
        child->document(), home(u"SteelConfig.ini"_s), home(u"SteelCard.Gtp"_s),
        [](const QString &) { return QIcon(); }, m_main.get());
    ScriptedPrompt prompt;
    bool previewed = false;
    prompt.onPreview = [&previewed](reports::ReportLayout &) { previewed = true; };
    window.setPrompt(&prompt);
    window.show();
    QTRY_VERIFY(window.isBuilt());
    QVERIFY(window.isEmpty());
    QVERIFY(!window.isRunning());
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(prompt.messages[0].text, message);
    window.preview();
    QVERIFY(!previewed);
}

void TestReportWindows::preparingShowsAfterAWhile_data()
{
    QTest::addColumn<int>("showAfter");
    QTest::addColumn<bool>("shown");
    QTest::newRow("long work") << 0 << true;
    QTest::newRow("short work") << 60'000 << false;
}

// The preparation of a report shows in a dialog only once it has taken a while, and in the
// main window's status bar all along; once closed the dialog stays away.
void TestReportWindows::preparingShowsAfterAWhile()
{
    QFETCH(int, showAfter);
    QFETCH(bool, shown);
    struct Recorder : barlist::NullProgress
    {
        int maximum = -1;
        int value = -1;
        void showProgress(int, int max) override { maximum = max; }
        void setProgress(int v) override { value = v; }
    } main;
    QWidget parent;
    parent.show();
    ui::ProgressDialogSink progress(&parent, main, u"打印预览"_s, showAfter);
    progress.setStatusText(u"正在准备报表"_s);
    progress.showProgress(0, 200);
    progress.setProgress(120);
    progress.processEvents();
    QProgressDialog *dialog = progress.dialog();
    QCOMPARE(dialog->isVisible(), shown);
    QCOMPARE(main.statusText(), u"正在准备报表"_s);
    QCOMPARE(main.maximum, 200);
    QCOMPARE(main.value, 120);
    QCOMPARE(dialog->value(), 120);
    QCOMPARE(dialog->maximum(), 200);
    QVERIFY(dialog->labelText().startsWith(u"正在准备报表"_s));
    progress.busy(u"正在排版"_s);
    QCOMPARE(dialog->isVisible(), shown);
    QCOMPARE(dialog->maximum(), 0);
    progress.close();
    progress.processEvents();
    QVERIFY(!dialog->isVisible());
}

enum class WorkEnd { Done, Cancelled, WaitedFor, Destroyed };
Q_DECLARE_METATYPE(WorkEnd)

void TestReportWindows::workerEnds_data()
{
    QTest::addColumn<WorkEnd>("end");
    QTest::newRow("runs to its end") << WorkEnd::Done;
    QTest::newRow("cancelled") << WorkEnd::Cancelled;
    QTest::newRow("waited for") << WorkEnd::WaitedFor;
    QTest::newRow("destroyed while running") << WorkEnd::Destroyed;
}

// One job at a time, its progress polled while it runs; it ends once, told once, however it
// ends; a worker destroyed meanwhile stops its job and tells nobody.
void TestReportWindows::workerEnds()
{
    QFETCH(WorkEnd, end);
    struct Shared
    {
        std::atomic<bool> cancel {false};
        std::atomic<bool> ended {false};
        std::atomic<int> runs {0};
    };
    auto shared = std::make_shared<Shared>();
    // Until cancelled, or 300 ms for the job that runs to its end.
    auto job = [shared, bounded = end == WorkEnd::Done] {
        ++shared->runs;
        QElapsedTimer clock;
        clock.start();
        while (!shared->cancel && clock.elapsed() < (bounded ? 300 : 20'000))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shared->ended = true;
    };
    auto worker = std::make_unique<reports::ReportWorker>();
    QSignalSpy finished(worker.get(), &reports::ReportWorker::finished);
    QSignalSpy progress(worker.get(), &reports::ReportWorker::progress);
    QVERIFY(worker->start(job, [shared] { shared->cancel = true; }));
    QVERIFY(worker->isRunning());
    QVERIFY(!worker->start(job)); // one at a time
    switch (end) {
    case WorkEnd::Done:
        QVERIFY(finished.wait(10'000));
        QVERIFY(!shared->cancel);
        QVERIFY(progress.size() >= 1);
        break;
    case WorkEnd::Cancelled:
        QTest::qWait(150);
        QVERIFY(!shared->ended);
        worker->cancel();
        QVERIFY(finished.wait(10'000));
        break;
    case WorkEnd::WaitedFor:
        shared->cancel = true;
        worker->waitForResult();
        QCOMPARE(finished.size(), 1); // at once, before any event runs
        break;
    case WorkEnd::Destroyed:
        worker.reset();
        QVERIFY(shared->cancel);
        break;
    }
    QVERIFY(shared->ended);
    QCOMPARE(shared->runs.load(), 1);
    if (!worker) {
        QTest::qWait(50);
        QCOMPARE(finished.size(), 0);
        return;
    }
    // The next job starts at once. The first thread's own end, queued meanwhile, neither
    // tells a second time nor ends the next job.
    QVERIFY(!worker->isRunning());
    auto next = std::make_shared<Shared>();
    QVERIFY(worker->start(
        [next] {
            QElapsedTimer clock;
            clock.start();
            while (!next->cancel && clock.elapsed() < 5'000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [next] { next->cancel = true; }));
    QTest::qWait(50);
    QVERIFY(worker->isRunning());
    QCOMPARE(finished.size(), 1);
    worker->cancel();
    QVERIFY(finished.wait(10'000));
    QCOMPARE(finished.size(), 2);
}

void TestReportWindows::exportProposesNameAndTellsWhere_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("file"); // what the report adds to the proposed name

    QTest::newRow("summary beside its list") << u"summary"_s << true << u"汇总表.xlsx"_s;
    QTest::newRow("plan PDF beside its list") << u"plan pdf"_s << true << u"断料优化表.pdf"_s;
    QTest::newRow("plan workbook beside its list")
        << u"plan xlsx"_s << true << u"断料优化表.xlsx"_s;
    QTest::newRow("summary of a list never saved") << u"summary"_s << false << u"汇总表.xlsx"_s;
    QTest::newRow("plan of a list never saved") << u"plan pdf"_s << false << u"断料优化表.pdf"_s;
}

// The save dialog starts beside the list, named after it and the report; a list never saved
// starts where the last export went. A written file is named in a message; a failed one is
// a warning and moves nothing.
void TestReportWindows::exportProposesNameAndTellsWhere()
{
    QFETCH(QString, report);
    QFETCH(bool, saved);
    QFETCH(QString, file);
    start();
    document::Document doc;
    doc.setupNew({}, {});
    grid::GridClass &sheet = doc.sheet();
    for (int r = 1; r <= 2; ++r) {
        sheet.setText(ColMark, r, QString::number(r));
        sheet.setText(ColGrade, r, u"\uE001"_s);
        sheet.setText(ColDiameter, r, u"20"_s);
        sheet.setText(ColLength, r, u"6"_s);
        sheet.setText(ColTotalBars, r, u"4"_s);
        sheet.setText(ColWeight, r, u"59.2"_s);
    }
    QVERIFY(QDir(home()).mkpath(u"楼层/导出"_s));
    if (saved)
        QVERIFY(doc.saveAs(home(u"楼层/楼梯.BTL"_s)));
    const QString suffix = file.section(u'.', -1);
    const QStringList paths {home(u"楼层/导出/a."_s + suffix), home(u"没有/b."_s + suffix),
        home(u"楼层/导出/c."_s + suffix)};
    ScriptedPrompt prompt;
    prompt.paths = paths;
    barlist::NullProgress progress;
    std::unique_ptr<reports::ReportWindow> window;
    std::function<void()> exportIt;
    if (report == u"summary") {
        auto *summary = new reports::TFrmTotal(doc, progress, {});
        window.reset(summary);
        exportIt = [summary] { summary->exportWorkbook(); };
    } else {
        auto *plan = new reports::TFrmPlan(doc, home(u"SteelConfig.ini"_s), {});
        window.reset(plan);
        QVERIFY(plan->start());
        plan->waitForResult();
        exportIt = report.endsWith(u"pdf")
            ? std::function<void()>([plan] { plan->exportPdf(); })
            : std::function<void()>([plan] { plan->exportWorkbook(); });
    }
    window->setPrompt(&prompt);
    for (int k = 0; k < 3; ++k)
        exportIt();

    QCOMPARE(prompt.proposed.size(), 3);
    if (saved) {
        for (const QString &proposed : prompt.proposed)
            QCOMPARE(proposed, home(u"楼层/楼梯_"_s + file));
    } else {
        QVERIFY2(prompt.proposed[0].endsWith(u'/' + file), qPrintable(prompt.proposed[0]));
        QCOMPARE(prompt.proposed[1], home(u"楼层/导出/"_s + file));
        QCOMPARE(prompt.proposed[2], home(u"楼层/导出/"_s + file)); // not the failed one's
    }
    QCOMPARE(prompt.messages.size(), 3);
    for (int k : {0, 2}) {
        QVERIFY(QFileInfo(paths[k]).size() > 0);
        QCOMPARE(prompt.messages[k].icon, QMessageBox::Information);
        QVERIFY2(prompt.messages[k].text.contains(QDir::toNativeSeparators(paths[k])),
            qPrintable(prompt.messages[k].text));
    }
    QCOMPARE(prompt.messages[1].icon, QMessageBox::Warning);
    QVERIFY(!QFile::exists(paths[1]));
}

void TestReportWindows::excelExportAsksNameThenOpens()
{
    QVERIFY(listWithEntries());
    // Cancelled: nothing is written.
    chooseFile(this, QString());
    action("MenExcelOut")->trigger();
    QVERIFY(QDir(home()).entryList({u"*.xlsx"_s}).isEmpty());

    QUrl opened;
    m_main->openExternal = [&opened](const QUrl &url) {
        opened = url;
        return false; // no spreadsheet program here
    };
    const QString path = home(u"list.xlsx"_s);
    SeenPtr dialog = chooseFile(this, u"list"_s); // the suffix comes by itself
    SeenPtr message = answer(this, QMessageBox::Ok);
    action("MenExcelOut")->trigger();
    QVERIFY(dialog->shown);
    QCOMPARE(dialog->title, u"导出到EXCEL"_s);
    QVERIFY(QFile(path).size() > 0);
    QCOMPARE(opened, QUrl::fromLocalFile(path));
    // Without a program to open it, a message and the status bar say where it went.
    QTRY_VERIFY(message->shown);
    QVERIFY2(message->text.contains(QDir::toNativeSeparators(path)), qPrintable(message->text));
    const QList<QLabel *> panels = m_main->statusBar()->findChildren<QLabel *>();
    QVERIFY(std::any_of(panels.begin(), panels.end(),
        [&path](QLabel *label) { return label->text().contains(QDir::toNativeSeparators(path)); }));
}

void TestReportWindows::propertiesFromMenuAndToolBar()
{
    QVERIFY(listWithEntries());
    for (const char *command : {"MenProperties", "TBbtnPro"}) {
        QString title;
        onModal<document::TFrmPro>(this, [&title](document::TFrmPro *dialog) {
            title = dialog->windowTitle();
            dialog->reject();
        });
        action(command)->trigger();
        QCOMPARE(title, u"工程属性"_s);
    }
}

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
