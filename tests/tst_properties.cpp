// The project properties dialog on a document of the main window.
#include "ShellFixture.h"

#include "barlist/Columns.h"
#include "barlist/Progress.h"
#include "document/PropertiesDialog.h"
#include "grid/GridClass.h"
#include "reports/BarListReport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace barlist;
using namespace Qt::StringLiterals;
using document::TFrmChild;
using document::TFrmPro;

namespace {

// Replaces the edit's text as a user would: ASCII by keys, Chinese as an input method
// commits it, and a text with a line break, which no key types, by pasting.
void retype(QLineEdit *edit, const QString &text)
{
    // Focus, select all, then delete: the edit is empty before anything arrives, so its text ends
    // up exactly `text` rather than appended to the old one.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // In itemWrittenAsTyped, the "pasted line breaks" row expects each \r\n or \n to be written as
    // one space.
    if (text.contains(u'\n')) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    for (const QChar c : text) {
        // Only ASCII goes through key clicks. Each other character is committed on its own, so
        // "新工程" arrives as three input-method commits.
        if (c.unicode() < 128) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(edit, &event);
        }
    }
}

// The row is found by the column stored under ColumnRole, not by position, because the list leaves
// some columns out (checkListFollowsSheet shows 0 and 15 absent). Returns nullptr when no row
// carries that column.
QListWidgetItem *listItem(TFrmPro &dialog, int column)
{
    auto *list = control<QListWidget>(&dialog, "CheckListBox1");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(TFrmPro::ColumnRole).toInt() == column)
            return list->item(i);
    return nullptr;
}

// Space on the list's current item, as the user toggles a check.
void toggleColumn(TFrmPro &dialog, int column)
{
    auto *list = control<QListWidget>(&dialog, "CheckListBox1");
    // The list gets focus before the key, so Space reaches it as a user's toggle of the current
    // row.
    list->setFocus();
    list->setCurrentItem(listItem(dialog, column));
    QTest::keyClick(list, Qt::Key_Space);
}

void chooseFormat(TFrmPro &dialog, int item)
{
    auto *combo = control<QComboBox>(&dialog, "ComboBox1");
    combo->setFocus();
    // Home goes to the first entry, then Down is pressed `item` times. Item 1 takes one Down and,
    // per formatChangeRecalculates_data, picks the entry shown as 0.00 and stored as 0.##.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < item; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void click(TFrmPro &dialog, const char *button)
{
    // The button is looked up by object name and clicked with the left mouse button, as a user
    // would press it.
    QTest::mouseClick(control<QPushButton>(&dialog, button), Qt::LeftButton);
}

// All a confirmation could touch, one line each, so a comparison names what differs.
QStringList documentState(TFrmChild *child)
{
    const document::Document &doc = child->document();
    const grid::GridClass &sheet = doc.sheet();
    QStringList lines;
    const QStringList items = doc.parameters.items();
    for (int i = 0; i < items.size(); ++i)
        lines << u"item %1: \"%2\""_s.arg(i).arg(items[i]);
    lines << u"items: %1"_s.arg(items.size()) << u"format: "_s + doc.parameters.numberFormat
          << u"modified: %1"_s.arg(doc.isModified());
    // Visibility and width are both listed per column, since hiding a column in the dialog also
    // sets its width to 0.
    for (int c = 0; c < sheet.columnCount(); ++c)
        lines
            << u"column %1: %2 %3"_s.arg(c).arg(sheet.isColumnVisible(c)).arg(sheet.columnWidth(c));
    // Rows 1 and 2 hold the lengths of 1000/3 and 2500 from documentWithLengths. A recalculation
    // with another format changes their text, for example 2.500 to 2.5.
    for (int r = 1; r < 3; ++r)
        lines << u"length %1: "_s.arg(r) + sheet.text(ColLength, r);
    return lines;
}

} // namespace

// Drives TFrmPro on a ShellFixture document as a user would, and checks what reaches the document,
// its sheet, the saved file and the print copy.
class TestProperties : public ShellFixture
{
    Q_OBJECT

private slots:
    void plainOkChangesNothing_data();
    void plainOkChangesNothing();
    void cancelChangesNothing();
    void itemWrittenAsTyped_data();
    void itemWrittenAsTyped();
    void editedPropertiesAskBeforeClosing();
    void formatChangeRecalculates_data();
    void formatChangeRecalculates();
    void checkListFollowsSheet();
    void uncheckedColumnHiddenInSheetAndPrint();

private:
    TFrmChild *documentWithLengths();
    std::unique_ptr<TFrmPro> openDialog(TFrmChild *child);
};

// A new document whose rows 1 and 2 hold the formulas 1000/3 and 2500.
TFrmChild *TestProperties::documentWithLengths()
{
    start();
    TFrmChild *child = newDocument();
    // Null when no document opened; every caller checks the result with QVERIFY.
    if (!child)
        return nullptr;
    typeInto(child, ColFormula, 1, u"1000/3"_s);
    typeInto(child, ColFormula, 2, u"2500"_s);
    // Cleared after typing, so a later isModified reflects only what the dialog did.
    child->document().setModified(false);
    return child;
}

std::unique_ptr<TFrmPro> TestProperties::openDialog(TFrmChild *child)
{
    // The dialog is shown, not exec'd, so the test can drive it with events and read result()
    // after a button closes it. The unique_ptr deletes it at the end of the test or when it is
    // reassigned.
    auto dialog = std::make_unique<TFrmPro>(child->document(), m_main->progressSink(), child);
    dialog->show();
    // A window that is never exposed only warns; the test goes on and fails at its own checks.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("the dialog did not show");
    return dialog;
}

void TestProperties::plainOkChangesNothing_data()
{
    QTest::addColumn<QString>("parameters"); // empty: the new document's
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("formatShown");
    QTest::addColumn<QList<bool>>("flagsShown");

    const QList<bool> none {false, false, false};
    QTest::newRow("new document") << QString() << u"0.000"_s << u"0.000"_s << none;
    // The stored pattern and the combo's caption differ: 0.## shows as 0.00, and 0.###### shows as
    // 自动 in the next row.
    QTest::newRow("two decimals, all printed")
        << u"工程 A|施工|编制|标题|1|1|1|0.##|建设"_s << u"0.##"_s << u"0.00"_s
        << QList<bool> {true, true, true};
    QTest::newRow("automatic") << u"工程|||标题|0|1|0|0.######"_s << u"0.######"_s << u"自动"_s
                               << QList<bool> {false, true, false};
    // Only "1" counts as on; the list stays as it was, odd flags and all.
    QTest::newRow("pattern of no item, odd flags") << u"工程|||标题|yes| 1|1|0.0"_s << u"0.0"_s
                                                   << u"自动"_s << QList<bool> {false, false, true};
    // Only two items and a null format: the combo still shows 自动 and no box is checked.
    QTest::newRow("short list") << u"工程|施工"_s << QString() << u"自动"_s << none;
}

// Lengths were computed with "0.000": any recalculation would rewrite "2.500".
void TestProperties::plainOkChangesNothing()
{
    QFETCH(QString, parameters);
    QFETCH(QString, format);
    QFETCH(QString, formatShown);
    QFETCH(QList<bool>, flagsShown);

    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    document::Document &doc = child->document();
    // A null string keeps the new document's own items; otherwise the items come from splitting at
    // '|'.
    if (!parameters.isNull())
        doc.parameters = barlist::DocumentParameters::fromItems(parameters.split(u'|'));
    // The format is set apart from the items, so a row like "short list" can pair a list with a
    // format of its own.
    doc.parameters.numberFormat = format;
    const QStringList before = documentState(child);
    // Assigning parameters does not recalculate: the lengths still read 2.500 before the dialog
    // opens.
    QVERIFY(before.contains(u"length 2: 2.500"_s));

    auto dialog = openDialog(child);
    QCOMPARE(control<QComboBox>(dialog.get(), "ComboBox1")->currentText(), formatShown);
    const QList<bool> flags {control<QCheckBox>(dialog.get(), "CheckBox1")->isChecked(),
        control<QCheckBox>(dialog.get(), "CheckBox2")->isChecked(),
        control<QCheckBox>(dialog.get(), "CheckBox3")->isChecked()};
    QCOMPARE(flags, flagsShown);
    click(*dialog, "Btnok");
    // Accepted means the OK path ran, so an unchanged state shows that OK wrote back exactly what
    // it read.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(documentState(child), before);
}

void TestProperties::cancelChangesNothing()
{
    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    const QStringList before = documentState(child);
    auto dialog = openDialog(child);
    // Every kind of control is changed: a text, a check box, the format, and two columns (one
    // visible, one hidden). Cancel must discard each of them.
    retype(control<QLineEdit>(dialog.get(), "txtname"), u"新工程"_s);
    QTest::mouseClick(control<QCheckBox>(dialog.get(), "CheckBox1"), Qt::LeftButton);
    chooseFormat(*dialog, 1);
    toggleColumn(*dialog, ColRemarks);
    toggleColumn(*dialog, ColUnitWeight);
    click(*dialog, "Btncancel");
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(documentState(child), before);
}

void TestProperties::itemWrittenAsTyped_data()
{
    QTest::addColumn<QByteArray>("controlName");
    QTest::addColumn<QString>("typed"); // a check box is clicked instead
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("written");

    QTest::newRow("project name with spaces and a bar")
        << "txtname"_ba << u"A 楼 | 二期"_s << int(ParamProject) << u"A 楼 | 二期"_s;
    QTest::newRow("contractor") << "txtjsdw"_ba << u"某建|工"_s << int(ParamContractor)
                                << u"某建|工"_s;
    QTest::newRow("preparer, outer spaces kept")
        << "txtbzr"_ba << u" 张三 "_s << int(ParamPreparedBy) << u" 张三 "_s;
    QTest::newRow("title replaced")
        << "txtcaption"_ba << u"钢筋|表"_s << int(ParamTitle) << u"钢筋|表"_s;
    // The boxes start cleared in a new document, so one click writes "1".
    QTest::newRow("print contractor")
        << "CheckBox1"_ba << QString() << int(ParamPrintContractor) << u"1"_s;
    QTest::newRow("print preparer")
        << "CheckBox2"_ba << QString() << int(ParamPrintPreparer) << u"1"_s;
    QTest::newRow("print date") << "CheckBox3"_ba << QString() << int(ParamPrintDate) << u"1"_s;
    QTest::newRow("pasted line breaks")
        << "txtname"_ba << u"A 楼\r\n二期\n三期"_s << int(ParamProject) << u"A 楼 二期 三期"_s;
    QTest::newRow("client") << "TxtJS"_ba << u"建设|单位"_s << int(ParamClient) << u"建设|单位"_s;
}

// Every other item keeps its place, the document keeps its own "0.000", and the list reads
// back the same from the file.
void TestProperties::itemWrittenAsTyped()
{
    QFETCH(QByteArray, controlName);
    QFETCH(QString, typed);
    QFETCH(int, item);
    QFETCH(QString, written);

    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    auto dialog = openDialog(child);
    if (controlName.startsWith("CheckBox")) {
        auto *box = control<QCheckBox>(dialog.get(), controlName); // a click on its square
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    else
        retype(control<QLineEdit>(dialog.get(), controlName), typed);
    click(*dialog, "Btnok");

    // The expected list starts from a fresh new document's items, so every item but the changed
    // one must match.
    QStringList expected = barlist::DocumentParameters::forNewDocument().items();
    // An item index past the new document's list pads the expected list with empty strings up to
    // that index.
    if (item >= expected.size())
        expected.resize(item + 1);
    expected[item] = written;
    document::Document &doc = child->document();
    QCOMPARE(doc.parameters.items(), expected);
    QCOMPARE(doc.parameters.numberFormat, u"0.000"_s);
    QVERIFY(doc.isModified());

    // The round trip through saveAs and open shows that a '|' inside a value, as in 钢筋|表, does not
    // split the item when read back.
    const QString path = home(u"p.BTL"_s);
    QVERIFY(doc.saveAs(path));
    document::Document back;
    QCOMPARE(back.open(path).status, document::ReadStatus::Ok);
    QCOMPARE(back.parameters.items(), expected);
}

void TestProperties::editedPropertiesAskBeforeClosing()
{
    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    {
        auto dialog = openDialog(child);
        retype(control<QLineEdit>(dialog.get(), "txtname"), u"新工程"_s);
        click(*dialog, "Btnok");
    }
    // Answering Cancel keeps the document open, which the count of 1 checks.
    const SeenPtr question = answer(this, QMessageBox::Cancel);
    action("MenClose")->trigger();
    QVERIFY(question->shown);
    QVERIFY(question->text.contains(u"内容已被更改"_s));
    QCOMPARE(m_main->documents().size(), 1);
}

void TestProperties::formatChangeRecalculates_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("third");
    QTest::addColumn<QString>("whole");

    // item is the combo entry, pattern the stored format, and third and whole the lengths of
    // 1000/3 and 2500. With 0.##, row 1 gives 0.33 and 2500 gives 2.5 with its zeros dropped.
    QTest::newRow("0.00") << 1 << u"0.##"_s << u"0.33"_s << u"2.5"_s;
    QTest::newRow("自动") << 0 << u"0.######"_s << u"0.333333"_s << u"2.5"_s;
    QTest::newRow("0.0000") << 3 << u"0.####"_s << u"0.3333"_s << u"2.5"_s;
}

void TestProperties::formatChangeRecalculates()
{
    QFETCH(int, item);
    QFETCH(QString, pattern);
    QFETCH(QString, third);
    QFETCH(QString, whole);

    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    // A reference to the live sheet, read again after OK to see the recalculated texts.
    const grid::GridClass &sheet = child->sheet();
    QCOMPARE(sheet.text(ColLength, 1), u"0.333"_s);
    QCOMPARE(sheet.text(ColLength, 2), u"2.500"_s);

    auto dialog = openDialog(child);
    chooseFormat(*dialog, item);
    click(*dialog, "Btnok");
    QCOMPARE(sheet.text(ColLength, 1), third);
    QCOMPARE(sheet.text(ColLength, 2), whole);
    document::Document &doc = child->document();
    QCOMPARE(doc.parameters.numberFormat, pattern);
    QCOMPARE(doc.parameters.items().value(ParamNumberFormat), pattern);
    QVERIFY(doc.isModified());
}

void TestProperties::checkListFollowsSheet()
{
    start();
    TFrmChild *child = newDocument();
    QVERIFY(child);
    grid::GridClass &sheet = child->sheet();
    // The column is hidden directly on the sheet before the dialog opens, so the list must take
    // each check from the sheet's visibility.
    sheet.hideColumn(ColMember);
    QVERIFY(sheet.isColumnVisible(ColRemarks) && !sheet.isColumnVisible(ColUnitWeight));
    auto dialog = openDialog(child);
    auto *list = control<QListWidget>(dialog.get(), "CheckListBox1");

    QList<int> columns;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        const int column = item->data(TFrmPro::ColumnRole).toInt();
        columns << column;
        QCOMPARE(item->checkState() == Qt::Checked, sheet.isColumnVisible(column));
        // The list says "单件数" where the sheet says "单件根数".
        if (column != ColBarsPerMember)
            QCOMPARE(item->text(), systemCaption(column));
    }
    // Columns 0 and 15 have no row in the list; the rest appear in column order.
    QCOMPARE(columns, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}));
}

void TestProperties::uncheckedColumnHiddenInSheetAndPrint()
{
    TFrmChild *child = documentWithLengths();
    QVERIFY(child);
    grid::GridClass &sheet = child->sheet();
    // The width before hiding, so the test can check that showing the column again restores this
    // width rather than some other.
    const int remarksWidth = sheet.columnWidth(ColRemarks);
    QVERIFY(remarksWidth > 0);

    auto dialog = openDialog(child);
    toggleColumn(*dialog, ColRemarks);
    toggleColumn(*dialog, ColUnitWeight);
    click(*dialog, "Btnok");
    QVERIFY(!sheet.isColumnVisible(ColRemarks));
    QCOMPARE(sheet.columnWidth(ColRemarks), 0);
    QVERIFY(sheet.isColumnVisible(ColUnitWeight));
    QVERIFY(sheet.columnWidth(ColUnitWeight) > 0);
    QVERIFY(child->document().isModified());
    // Nothing but the columns changed.
    QCOMPARE(child->document().parameters, barlist::DocumentParameters::forNewDocument());

    // The print copy is built from the sheet, so a column hidden in the dialog stays hidden on
    // paper while the one shown is printed.
    grid::GridClass copy;
    barlist::NullProgress progress;
    reports::preparePrintCopy(sheet, copy, false, progress);
    QVERIFY(!copy.isColumnVisible(ColRemarks));
    QVERIFY(copy.isColumnVisible(ColUnitWeight));

    // Reassigning deletes the first dialog. The new one must read the unchecked state back from
    // the sheet.
    dialog = openDialog(child);
    QCOMPARE(listItem(*dialog, ColRemarks)->checkState(), Qt::Unchecked);
    toggleColumn(*dialog, ColRemarks);
    click(*dialog, "Btnok");
    QVERIFY(sheet.isColumnVisible(ColRemarks));
    QCOMPARE(sheet.columnWidth(ColRemarks), remarksWidth);
}

// QTEST_MAIN runs the slots in order under an application object, which the dialogs and the
// clipboard need.
QTEST_MAIN(TestProperties)
#include "tst_properties.moc"
