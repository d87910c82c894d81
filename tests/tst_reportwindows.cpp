// The summary dialog and the tag window as the main window opens them.
#include "ProgramRun.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"

#include "barlist/Columns.h"
#include "document/PropertiesDialog.h"
#include "grid/GridClass.h"
#include "reports/ReportLayout.h"
#include "reports/SummaryDialog.h"
#include "reports/TagSheet.h"
#include "reports/TagWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QUndoStack>
#include <QtTest>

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
    QCOMPARE(prompt.messages.size(), 0);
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
    reports::TFrmGjCard window(child->document(), home(u"SteelConfig.ini"_s),
        home(u"SteelCard.Gtp"_s), [](const QString &) { return QIcon(); }, m_main.get());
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
