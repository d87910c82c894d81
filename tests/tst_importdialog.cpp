// 文件 › 导入: the mapping dialog over a real workbook, the command that makes a new
// calculated document from it, and the mapping remembered for the same captions.

#include "ShellFixture.h"

#include "MessageBoxAnswer.h"
#include "barlist/Columns.h"
#include "importing/ImportDialog.h"
#include "importing/ListImport.h"
#include "importing/MappingMemory.h"
#include "settings/AppOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUndoStack>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace importing;
using namespace barlist;

namespace {

// The same fixture directory as in the importer tests.
const QString kData = QStringLiteral(BARTALLY_IMPORT_DATA);

// The captions of list-lo.xlsx, row 3, as the header names them.
const std::vector<Field> kFoundFields {Field::Mark, Field::Member, Field::Grade, Field::Diameter,
    Field::Length, Field::Members, Field::BarsPerMember, Field::Remarks, Field::None};

// Reads a fixture for a test. On failure it logs the reader's message and returns an empty book,
// so the calling test fails on its own checks.
SourceBook readFixture(const QString &name)
{
    QString error;
    std::optional<SourceBook> book = readSourceFile(kData + u'/' + name, &error);
    if (!book)
        qWarning("%s", qPrintable(error));
    return book ? *book : SourceBook {};
}

// Finds the field box of a zero-based source column by the name field<column>.
QComboBox *fieldBox(ImportDialog &dialog, int column)
{
    return control<QComboBox>(&dialog, qPrintable(u"field%1"_s.arg(column)));
}

// The dialog's OK button. Its enabled state is what tells these tests whether anything can be
// imported.
QPushButton *okButton(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

} // namespace

class TestImportDialog : public ShellFixture
{
    Q_OBJECT

private slots:
    void showsFoundHeaderAndMapping();
    void choicesChangeTheRows_data();
    void choicesChangeTheRows();
    void sheetWithoutHeader();
    void menuMakesCalculatedDocument();
    void unreadableFileSaysWhy();
    void mappingRememberedForSameCaptions();
    void storedMappingText_data();
    void storedMappingText();

private:
    QString installFixture(const QString &name);
};

// Copies a fresh steel table and the named fixture into the home, then returns the fixture's path
// there. The old table is removed first because QFile::copy will not overwrite. A failed copy only
// warns.
QString TestImportDialog::installFixture(const QString &name)
{
    QFile::remove(home(u"SteelSpec.SPC"_s));
    if (!QFile::copy(QStringLiteral(BARTALLY_SPEC), home(u"SteelSpec.SPC"_s)))
        qWarning("no steel table");
    if (!QFile::copy(kData + u'/' + name, home(name)))
        qWarning("no fixture");
    return home(name);
}

void TestImportDialog::showsFoundHeaderAndMapping()
{
    const SourceBook book = readFixture(u"list-lo.xlsx"_s);
    // The dialog is built from a book already read, its file name, and the settings path that the
    // remembered mappings are kept under.
    ImportDialog dialog(book, u"list-lo.xlsx"_s, settings::configPath());
    auto *sheets = control<QComboBox>(&dialog, "sheetBox");
    QCOMPARE(sheets->count(), 2);
    QCOMPARE(sheets->currentText(), u"下料单"_s);
    // The spin box counts rows from one, so 3 is findHeader's zero-based row 2. 毫米 means
    // millimetres.
    QCOMPARE(control<QSpinBox>(&dialog, "headerSpin")->value(), 3);
    QCOMPARE(control<QComboBox>(&dialog, "unitBox")->currentText(), u"毫米"_s);
    // Each column's box shows the caption of its found field, and mapping() returns the same
    // fields. A guess like this is not a remembered mapping.
    for (size_t c = 0; c < kFoundFields.size(); ++c)
        QCOMPARE(fieldBox(dialog, int(c))->currentText(), fieldCaption(kFoundFields[c]));
    QCOMPARE(dialog.mapping().fields, kFoundFields);
    QVERIFY(!dialog.usedRememberedMapping());

    // The preview starts below the captions, numbered as the spreadsheet numbers rows.
    auto *preview = control<QTableWidget>(&dialog, "preview");
    QCOMPARE(preview->rowCount(), 1 + 7);
    // Preview row 1 is headed with spreadsheet row 4, the first bar, whose member is KL1. Column
    // headers carry the source captions.
    QCOMPARE(preview->verticalHeaderItem(1)->text(), u"4"_s);
    QCOMPARE(preview->item(1, 1)->text(), u"KL1"_s);
    QVERIFY(preview->horizontalHeaderItem(1)->text().contains(u"构件名称"_s));
    // The live count line gives the same five bars that convertRows found.
    QVERIFY2(control<QLabel>(&dialog, "countLabel")->text().startsWith(u"将导入钢筋 5 行"_s),
        qPrintable(control<QLabel>(&dialog, "countLabel")->text()));
}

// Each case changes one choice as the user would and checks what convertRows makes of the
// dialog's mapping, and the live count.
void TestImportDialog::choicesChangeTheRows_data()
{
    QTest::addColumn<QString>("change"); // "column=field key", "unit=index" or "header=row"
    QTest::addColumn<QString>("count"); // how the live line starts
    QTest::addColumn<int>("rows"); // 0: nothing can be imported
    QTest::addColumn<QString>("member"); // of the first row
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("formula");
    QTest::newRow("member column not imported")
        << u"1=none"_s << u"将导入钢筋 5 行"_s << 5 << QString() << QString() << u"6000"_s;
    // Remarks move to column B: column H gives the field up.
    QTest::newRow("member column as remarks")
        << u"1=remarks"_s << u"将导入钢筋 5 行"_s << 5 << QString() << u"KL1"_s << u"6000"_s;
    // Unit index 2 is metres, so the sheet's 6000 is read as 6000 m, which is 6000000 mm.
    QTest::newRow("lengths in metres")
        << u"unit=2"_s << u"将导入钢筋 5 行"_s << 5 << u"KL1"_s << QString() << u"6000000"_s;
    // Row 2 names no column: nothing is chosen, nothing can come in.
    QTest::newRow("header on row 2")
        << u"header=2"_s << u"没有选择要导入的列"_s << 0 << QString() << QString() << QString();
}

void TestImportDialog::choicesChangeTheRows()
{
    QFETCH(QString, change);
    QFETCH(QString, count);
    QFETCH(int, rows);
    QFETCH(QString, member);
    QFETCH(QString, remarks);
    QFETCH(QString, formula);
    const SourceBook book = readFixture(u"list-lo.xlsx"_s);
    ImportDialog dialog(book, u"list-lo.xlsx"_s, settings::configPath());
    // The change is split at its first '='. The part before selects the control and the part after
    // is its value. A field key becomes its Field value, which is also that field's index in the
    // box.
    const QString what = change.section(u'=', 0, 0);
    const QString value = change.section(u'=', 1);
    if (what == u"unit")
        control<QComboBox>(&dialog, "unitBox")->setCurrentIndex(value.toInt());
    else if (what == u"header")
        control<QSpinBox>(&dialog, "headerSpin")->setValue(value.toInt());
    else
        fieldBox(dialog, what.toInt())->setCurrentIndex(int(*fieldFromKey(value)));

    const Mapping mapping = dialog.mapping();
    // A second remarks column is never kept: the column that had remarks gives the field up.
    QVERIFY(std::count(mapping.fields.begin(), mapping.fields.end(), Field::Remarks) <= 1);
    const QString line = control<QLabel>(&dialog, "countLabel")->text();
    QVERIFY2(line.startsWith(count), qPrintable(line));
    // OK is enabled exactly when some row can be imported.
    QCOMPARE(okButton(dialog)->isEnabled(), rows > 0);
    if (rows == 0)
        return;
    // dialog.sheet() is the chosen sheet. convertRows on it with the dialog's mapping gives what
    // the import would bring in.
    const ImportResult result = convertRows(dialog.sheet(), mapping);
    QCOMPARE(int(result.rows.size()), rows);
    QCOMPARE(result.rows[0].member, member);
    QCOMPARE(result.rows[0].remarks, remarks);
    QCOMPARE(result.rows[0].formula, formula);
}

void TestImportDialog::sheetWithoutHeader()
{
    const SourceBook book = readFixture(u"list-lo.xlsx"_s);
    ImportDialog dialog(book, u"list-lo.xlsx"_s, settings::configPath());
    // The second sheet has no caption row. The spin box shows its special text, the note says no
    // header was found, headerRow is -1 and every field is None, so OK is off.
    control<QComboBox>(&dialog, "sheetBox")->setCurrentIndex(1);
    QCOMPARE(dialog.sheet().name, u"说明"_s);
    QCOMPARE(control<QSpinBox>(&dialog, "headerSpin")->text(), u"无标题行"_s);
    QVERIFY(control<QLabel>(&dialog, "noteLabel")->text().contains(u"没有找到标题行"_s));
    const Mapping mapping = dialog.mapping();
    QCOMPARE(mapping.headerRow, -1);
    QVERIFY(std::all_of(mapping.fields.begin(), mapping.fields.end(), [](Field f) { return f == Field::None; }));
    QVERIFY(!okButton(dialog)->isEnabled());
    // Choosing a column makes every row data.
    fieldBox(dialog, 0)->setCurrentIndex(int(Field::Remarks));
    QVERIFY(okButton(dialog)->isEnabled());
    QCOMPARE(convertRows(dialog.sheet(), dialog.mapping()).rows.front().sourceRow, 1);
}

void TestImportDialog::menuMakesCalculatedDocument()
{
    // The file choice and the dialog's answer are registered before the action is triggered,
    // because both modal dialogs open inside trigger().
    installFixture(u"list-lo.xlsx"_s);
    start();
    QVERIFY(fileMenu().contains(u"导入(&I)..."_s));
    const SeenPtr chosen = chooseFile(this, u"list-lo.xlsx"_s);
    bool dialogShown = false;
    onModal<ImportDialog>(this, [&](ImportDialog *dialog) {
        dialogShown = true;
        QTest::mouseClick(okButton(*dialog), Qt::LeftButton);
    });
    MessageBoxAnswer report;
    action("MenImport")->trigger();
    QVERIFY(chosen->shown);
    QVERIFY(dialogShown);
    // QTRY_VERIFY polls until the report box has been seen, then checks its title and its count of
    // five bars.
    QTRY_VERIFY(report.seen());
    QCOMPARE(report.title, u"导入"_s);
    QVERIFY2(report.text.startsWith(u"导入钢筋 5 行。"_s), qPrintable(report.text));

    // One new document holds the import. It has no file and is marked modified, and the whole
    // import is one undo step. Row 1 matches the importer test: 3.85, 6.000 and 184.8. Row 5 holds
    // the fifth bar.
    QCOMPARE(m_main->documents().size(), 1);
    document::TFrmChild *child = m_main->activeChild();
    const grid::GridClass &sheet = child->sheet();
    QCOMPARE(sheet.text(ColMark, 1), u"1"_s);
    QCOMPARE(sheet.text(ColUnitWeight, 1), u"3.85"_s);
    QCOMPARE(sheet.text(ColLength, 1), u"6.000"_s);
    QCOMPARE(sheet.text(ColWeight, 1), u"184.8"_s);
    QCOMPARE(sheet.text(ColMark, 5), u"5"_s);
    QVERIFY(child->document().isModified());
    QVERIFY(!child->document().hasFile());
    QCOMPARE(sheet.undoStack()->count(), 1);
}

void TestImportDialog::unreadableFileSaysWhy()
{
    // Plain text with an .xlsx name cannot be read. The message begins with the bare file name,
    // and no document is opened.
    writeAll(home(u"broken.xlsx"_s), "not a workbook");
    start();
    chooseFile(this, u"broken.xlsx"_s);
    const SeenPtr message = answer(this, QMessageBox::Ok);
    action("MenImport")->trigger();
    QTRY_VERIFY(message->shown);
    QVERIFY2(message->text.startsWith(u"文件 broken.xlsx 无法导入："_s), qPrintable(message->text));
    QVERIFY(m_main->documents().isEmpty());
}

// A mapping chosen once comes back for a file with the same captions, here the same list
// saved by another program, and overrides the guess; other captions are not touched.
void TestImportDialog::mappingRememberedForSameCaptions()
{
    installFixture(u"list-lo.xlsx"_s);
    start();
    chooseFile(this, u"list-lo.xlsx"_s);
    onModal<ImportDialog>(this, [&](ImportDialog *dialog) {
        // The member column is set to None and the unit to index 2, metres. Pressing OK remembers
        // this mapping under the sheet's captions.
        fieldBox(*dialog, 1)->setCurrentIndex(int(Field::None));
        control<QComboBox>(dialog, "unitBox")->setCurrentIndex(2);
        QTest::mouseClick(okButton(*dialog), Qt::LeftButton);
    });
    MessageBoxAnswer report;
    action("MenImport")->trigger();
    QTRY_VERIFY(report.seen());
    QCOMPARE(m_main->activeChild()->sheet().text(ColMember, 1), QString());

    // list.xlsx has the same captions as list-lo.xlsx. Its dialog takes the remembered mapping
    // over the guess and says so in the note.
    const SourceBook again = readFixture(u"list.xlsx"_s);
    ImportDialog dialog(again, u"list.xlsx"_s, settings::configPath());
    QVERIFY(dialog.usedRememberedMapping());
    QVERIFY(control<QLabel>(&dialog, "noteLabel")->text().contains(u"上次"_s));
    std::vector<Field> expected = kFoundFields;
    expected[1] = Field::None;
    QCOMPARE(dialog.mapping().fields, expected);
    QCOMPARE(dialog.mapping().unit, LengthUnit::Metre);

    SourceSheet other;
    other.rows = {{u"编号"_s, u"级别"_s, u"直径"_s, u"长度"_s}};
    // A sheet with other captions has no remembered mapping.
    QVERIFY(!rememberedMapping(settings::configPath(), captionsText(other, 0), 0));
    // Spaces, line breaks and full-width forms do not make captions different.
    SourceSheet respaced = again.sheets[0];
    // Zero-based row 2 holds the captions. Rewriting the diameter caption with a space, a line
    // break and full-width parentheses leaves the caption key unchanged.
    respaced.rows[2][3] = u"直 径\n（mm）"_s;
    QCOMPARE(captionsText(respaced, 2), captionsText(again.sheets[0], 2));
}

// What the settings file holds is outside input: a damaged value is no mapping.
void TestImportDialog::storedMappingText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Stored text is comma-separated field keys, a semicolon, then a unit key of mm, m or auto.
    QTest::newRow("as written") << u"mark,none,length;mm"_s << true;
    QTest::newRow("metres") << u"diameter;m"_s << true;
    QTest::newRow("no unit") << u"mark,length"_s << false;
    QTest::newRow("unknown unit") << u"mark;km"_s << false;
    QTest::newRow("unknown field") << u"mark,weight;auto"_s << false;
    QTest::newRow("no fields") << u";auto"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestImportDialog::storedMappingText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<Mapping> mapping = mappingFromText(text);
    // Damaged text gives no mapping, and valid text comes back unchanged through mappingText.
    QCOMPARE(mapping.has_value(), valid);
    if (mapping)
        QCOMPARE(mappingText(*mapping), text);
}

// QTEST_MAIN creates a full application object, which the dialog and main-window tests need.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
