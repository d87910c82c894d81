/*
 * Qt Test cases that drive the shape choice dialog (TFrmGjShow) and the shape parameter dialog
 * (TFrmSteelMap) through the main window and a document that ShellFixture sets up. Most tests
 * first write a small shape library under home() with shapefixture, then start the shell, create
 * the dialogs over that library and open a new document. They then work the dialogs with clicks,
 * keys and wheel events. A modal dialog is handled by an onModal callback that must be registered
 * before the action that shows it. A message box is answered by answer(), whose SeenPtr records
 * the title, text, icon and buttons that were shown. The helpers below find thumbnails, labels,
 * buttons and cell colours by tag or object name; openParameters and typeExpression wrap the steps
 * that open the parameters and commit one expression.
 */
#include "ShapeFixture.h"
#include "ShellFixture.h"

#include "barlist/SheetRules.h"
#include "calc/NumberFormat.h"
#include "document/Layout.h"
#include "grid/GridView.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeChoiceDialog.h"
#include "library/ShapeView.h"
#include "library/ShapeParameterDialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using namespace barlist;
using namespace document;
using namespace grid;
using library::ShapeView;
using library::TFrmGjShow;
using library::TFrmSteelMap;

namespace {

// Colours in the lower-case "#rrggbb" form that QColor::name gives, so they compare directly with
// what background() returns; yellow marks an evaluated value and red a failed one in
// evaluatesWithRowDiameter_data.
const QString Yellow = QStringLiteral("#ffff00");
const QString Red = QStringLiteral("#ff0000");

// A category of thirteen shapes, 101 … 113, and one of one shape.
bool makeThirteen(const QString &path)
{
    std::vector<shapefixture::Shape> shapes;
    // Ids run 101 to 113, and each number is zero-padded to two digits, so i = 3 gives the number
    // "03" and the formula "L+3"; each thumbnail text therefore differs, as
    // firstShowLoadsThumbnails checks.
    for (int i = 1; i <= 13; ++i) {
        shapes.push_back({100 + i, 1, QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')),
            QStringLiteral("L"), QStringLiteral("L+%1").arg(i), QStringLiteral("L"), {}});
    }
    // The one shape in category 2 keeps the first category at exactly thirteen shapes, so the
    // first load yields thirteen thumbnails.
    shapes.push_back({200, 2, QStringLiteral("99"), QStringLiteral("L"), QStringLiteral("L"),
        QStringLiteral("L"), {}});
    // Categories are given as id and name pairs; "直筋" comes first and is the one the combo box is
    // expected to show on start.
    return shapefixture::makeLibrary(
        path, {{1, QStringLiteral("直筋")}, {2, QStringLiteral("弯钩筋")}}, shapes);
}

// Keeps the order of the views, so comparing the result with a QList<int> checks both which shapes
// are shown and in what order.
QList<int> tags(const QList<ShapeView *> &views)
{
    QList<int> list;
    for (const ShapeView *view : views)
        list << view->tag();
    return list;
}

// Linear search by tag; returns nullptr when no thumbnail carries that id.
ShapeView *thumbnail(TFrmGjShow *dialog, int id)
{
    for (ShapeView *view : dialog->thumbnails()) {
        if (view->tag() == id)
            return view;
    }
    return nullptr;
}

// A missing label yields a placeholder text instead of a null dereference, so the comparison fails
// with a readable value.
QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

// QTest::mouseClick with no position clicks the centre of the button found by its object name.
void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

// The colour a value cell is painted with; empty for the window colour.
QString background(const QTableWidgetItem *item)
{
    // A NoBrush background means the item has no colour of its own and maps to an empty string,
    // which is what the blank row of evaluatesWithRowDiameter_data expects.
    return item->background().style() == Qt::NoBrush ? QString()
                                                     : item->background().color().name();
}

void sendWheel(QWidget *target, int delta)
{
    // The wheel event is aimed at the centre of the target, with a zero pixel delta and the whole
    // movement in the vertical angle delta; 120 is one notch, and a negative value turns the wheel
    // towards the user, which scrolls down.
    const QPointF at(target->rect().center());
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse: only those go on to the parents when the target ignores them.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // sendEvent delivers the event synchronously, so the scroll bar value can be compared as soon
    // as this returns.
    QApplication::sendEvent(target, &event);
}

} // namespace

// The shape choice and the shape parameters over small libraries made by the tests, with
// the main window and a document as a user has them.
class TestShapeDialogs : public ShellFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declaration order; each slot ending in _data fills the
    // table that the slot of the same name reads with QFETCH, one run per row.
    void firstShowLoadsThumbnails();
    void clickMarksOneThumbnail();
    void confirmWithoutSelectionAsks();
    void categoryChangeKeepsSelection_data();
    void categoryChangeKeepsSelection();
    void arrowKeysChooseShapes();
    void wheelScrollsOneStep_data();
    void wheelScrollsOneStep();
    void parameterGridLayout();
    void evaluatesWithRowDiameter_data();
    void evaluatesWithRowDiameter();
    void insertWritesTheRow();
    void enterInGridWritesNothing();
    void enterMovesToNextParameter();
    void incompleteParametersAsk_data();
    void incompleteParametersAsk();
    void editModeRestoresExpressions_data();
    void editModeRestoresExpressions();
    void failedReadKeepsLastDrawing_data();
    void failedReadKeepsLastDrawing();
    void unreadableDrawingIsTold();
    void formulaSetFollowsOption();
    void shapeCellOpensChoice_data();
    void shapeCellOpensChoice();
    void popupWithoutShapeSays();
    void unreadableLibrary_data();
    void unreadableLibrary();

private:
    TFrmChild *startWith(const QString &library);
    TFrmChild *startWithSmallLibrary();
    // Both dialogs come from the main window and live across shows, so state such as the selection
    // or the last drawing carries from one show to the next.
    TFrmGjShow *choice() const { return m_main->shapeChoice(); }
    TFrmSteelMap *parameters() const { return m_main->shapeParameters(); }
    void showChoice(int thumbnails);
    static void typeExpression(TFrmSteelMap *dialog, int row, const QString &text);
    void openParameters(int id, int mode, std::function<void(TFrmSteelMap *)> act);
};

TFrmChild *TestShapeDialogs::startWith(const QString &library)
{
    // start() comes first; the dialogs are then built over a data module opened on the given
    // library path, and the new document's child window is returned for the caller to check.
    start();
    m_main->createShapeDialogs(std::make_unique<library::TDataModuleFrm>(library));
    return newDocument();
}

TFrmChild *TestShapeDialogs::startWithSmallLibrary()
{
    // If the library cannot be written, nullptr is returned, so the caller's QVERIFY fails before
    // the shell starts.
    if (!shapefixture::makeSmallLibrary(home("SteelData.Smk")))
        return nullptr;
    return startWith(home("SteelData.Smk"));
}

// Shows the choice without waiting for it to close, once its first category is loaded.
void TestShapeDialogs::showChoice(int thumbnails)
{
    // Thumbnails are built only after the dialog is shown, so QTRY_COMPARE polls until the first
    // category has loaded the expected count or the default timeout runs out.
    choice()->show();
    QTRY_COMPARE(choice()->thumbnails().size(), thumbnails);
}

// Types into the expression cell through its editor and commits with Enter.
void TestShapeDialogs::typeExpression(TFrmSteelMap *dialog, int row, const QString &text)
{
    // Column 2 holds the expressions; column 0 is hidden, column 1 has the parameter names and
    // column 3 the evaluated values, as parameterGridLayout checks.
    QTableWidget *grid = dialog->grid();
    grid->setCurrentCell(row, 2);
    grid->editItem(grid->item(row, 2));
    // Closed editors may linger hidden in the viewport, so the last visible line edit is taken as
    // the open one; the QPointer becomes null if that editor is deleted after the commit.
    QPointer<QLineEdit> editor;
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>()) {
        if (open->isVisible())
            editor = open;
    }
    QVERIFY(editor);
    // Selecting all first makes the typed text replace any expression already in the cell instead
    // of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the text once the editor has gone.
    QTRY_VERIFY(!editor || !editor->isVisible());
}

// Opens the parameters as the main window does and acts on them while they show.
void TestShapeDialogs::openParameters(int id, int mode, std::function<void(TFrmSteelMap *)> act)
{
    // The handler is registered before the dialog is opened; it rejects the dialog when the act
    // has left it open, so the modal show ends and control comes back here.
    bool shown = false;
    onModal<TFrmSteelMap>(this, [&shown, act](TFrmSteelMap *dialog) {
        shown = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    m_main->showShapeParameters(id, mode);
    // A false flag means the dialog never ran the handler, for example because it was not shown
    // modally.
    QVERIFY(shown);
}

void TestShapeDialogs::firstShowLoadsThumbnails()
{
    QVERIFY(makeThirteen(home("SteelData.Smk")));
    QVERIFY(startWith(home("SteelData.Smk")));
    // The categories are read from the library when the dialogs are created, before the dialog is
    // ever shown.
    QComboBox *categories = choice()->categories();
    QCOMPARE(categories->count(), 2);
    QCOMPARE(categories->currentText(), "直筋");
    QCOMPARE(categories->maxVisibleItems(), 15);
    QVERIFY(choice()->thumbnails().isEmpty());

    // The thumbnails are still empty right after show() and appear only later, so the load is
    // deferred until the dialog is on screen.
    choice()->show();
    QVERIFY(choice()->thumbnails().isEmpty()); // after the dialog is on screen
    QTRY_COMPARE(choice()->thumbnails().size(), 13);

    const struct
    {
        int index;
        QPoint at;
    } places[] = {{0, {5, 5}}, {1, {190, 5}}, {2, {375, 5}}, {3, {5, 90}}, {12, {5, 345}}};
    for (const auto &place : places) {
        ShapeView *view = choice()->thumbnails().at(place.index);
        QCOMPARE(view->geometry(), QRect(place.at, QSize(180, 80)));
        QCOMPARE(view->tag(), 101 + place.index);
        QCOMPARE(view->zoom(), 120);
        QVERIFY(view->isFlat());
        QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
        // The text is "number|formula", so index 0 gives "01|L+1".
        QCOMPARE(view->text(),
            QStringLiteral("%1|L+%2")
                .arg(place.index + 1, 2, 10, QChar(u'0'))
                .arg(place.index + 1));
        QVERIFY(view->toolTip().contains(QStringLiteral("L+%1").arg(place.index + 1)));
        // The whole drawing shows inside its thumbnail.
        QVERIFY(QRectF(view->contentsRect()).contains(view->documentRect()));
    }
    // The thirteenth thumbnail can be scrolled into view.
    QVERIFY(choice()->scrollBox()->widget()->height() >= 345 + 80);

    // Later shows find what was there.
    const QPointer<ShapeView> first = choice()->thumbnails().constFirst();
    choice()->hide();
    choice()->show();
    QTest::qWait(50);
    QVERIFY(first);
    QCOMPARE(choice()->thumbnails().constFirst(), first.data());
    choice()->hide();
}

void TestShapeDialogs::clickMarksOneThumbnail()
{
    QVERIFY(startWithSmallLibrary());
    showChoice(2);
    // Before any click, the formula label shows only its caption and the number label is empty.
    QCOMPARE(labelText(choice(), "LblFormula"), "下料公式：");
    QCOMPARE(labelText(choice(), "LblID"), "");

    const struct
    {
        int id;
        const char16_t *nid;
        const char16_t *formula;
    } clicks[] = {{2, u"02", u"钢筋公式：A+2*B"}, {1, u"01", u"钢筋公式：L"}};
    for (const auto &c : clicks) {
        QTest::mouseClick(thumbnail(choice(), c.id), Qt::LeftButton);
        QCOMPARE(choice()->selectedId(), c.id);
        QCOMPARE(labelText(choice(), "LblID"), QString::fromUtf16(c.nid));
        QCOMPARE(labelText(choice(), "LblFormula"), QString::fromUtf16(c.formula));
        for (ShapeView *view : choice()->thumbnails()) {
            const bool selected = view->tag() == c.id;
            // The one selected thumbnail is drawn raised with a red frame; every other is flat
            // with a black frame.
            QCOMPARE(view->isFlat(), !selected);
            QCOMPARE(view->documentFrameColor(), selected ? QColor(Qt::red) : QColor(Qt::black));
        }
    }
    choice()->hide();
}

void TestShapeDialogs::confirmWithoutSelectionAsks()
{
    QVERIFY(startWithSmallLibrary());
    SeenPtr seen;
    bool stayed = false;
    onModal<TFrmGjShow>(this, [&](TFrmGjShow *dialog) {
        // The answer is set up inside the handler, just before the click that raises the message
        // box.
        seen = answer(this, QMessageBox::Ok);
        click(dialog, "BtnOK");
        // With nothing selected, OK only shows the prompt; the choice stays open, and the handler
        // then rejects it so the menu action can return.
        stayed = dialog->isVisible();
        dialog->reject();
    });
    // This menu action opens the shape choice modally.
    action("MenGjGcl")->trigger();
    QVERIFY(seen && seen->shown);
    QCOMPARE(seen->title, "提示");
    QCOMPARE(seen->text, "请选中一个钢筋构件后，再试?");
    QCOMPARE(seen->icon, QMessageBox::Information);
    QVERIFY(stayed);
}

void TestShapeDialogs::categoryChangeKeepsSelection_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QList<int>>("shown");
    // Shape 99 belongs to the category with id 0, yet that row expects no thumbnails, so a
    // category with id 0 lists nothing.
    QTest::newRow("another category") << "箍筋" << QList<int> {41};
    QTest::newRow("category with ID 0") << "未分类" << QList<int> {};
}

// A shape chosen in one category is still the one confirmed after a change of category.
void TestShapeDialogs::categoryChangeKeepsSelection()
{
    QFETCH(QString, category);
    QFETCH(QList<int>, shown);
    QVERIFY(shapefixture::makeLibrary(home("SteelData.Smk"),
        {{1, QStringLiteral("直筋")}, {5, QStringLiteral("箍筋")}, {0, QStringLiteral("未分类")}},
        {{1, 1, "01", "L", "L", "L", {}}, {2, 1, "02", "A;B", "A+2*B", "A+B+B", {}},
            {41, 5, "41", "B;H", "2*(B+H)", "2*(B+H)", {}}, {99, 0, "99", "L", "L", "L", {}}}));
    QVERIFY(startWith(home("SteelData.Smk")));
    showChoice(2);
    QTest::mouseClick(thumbnail(choice(), 2), Qt::LeftButton);

    // Changing the category reloads the thumbnails but must not clear the shape picked in the
    // first category or its labels.
    choice()->categories()->setCurrentText(category);
    QCOMPARE(tags(choice()->thumbnails()), shown);
    QCOMPARE(choice()->selectedId(), 2);
    QCOMPARE(labelText(choice(), "LblID"), "02");
    QCOMPARE(labelText(choice(), "LblFormula"), "钢筋公式：A+2*B");

    QString formula;
    // Confirming opens the parameters for the kept shape 2, whose formula "A+2*B" proves which
    // shape was confirmed; the handler must be in place before the OK click.
    onModal<TFrmSteelMap>(this, [&](TFrmSteelMap *dialog) {
        formula = dialog->memo()->toPlainText();
        dialog->reject();
    });
    click(choice(), "BtnOK");
    QCOMPARE(formula, "A+2*B");
    QVERIFY(!choice()->isVisible());

    // Back in its category, the shapes are drawn plain; the selection stays all the same.
    choice()->categories()->setCurrentText(QStringLiteral("直筋"));
    QVERIFY(thumbnail(choice(), 2)->isFlat());
    QVERIFY(thumbnail(choice(), 1)->isFlat());
    QCOMPARE(choice()->selectedId(), 2);
}

// Tab reaches the shapes, and the arrow keys choose among them as clicks do.
void TestShapeDialogs::arrowKeysChooseShapes()
{
    QVERIFY(shapefixture::makeLibrary(home("SteelData.Smk"), {{1, QStringLiteral("直筋")}},
        {{1, 1, "01", "L", "L", "L", {}}, {2, 1, "02", "A", "A", "A", {}},
            {3, 1, "03", "A", "A", "A", {}}, {4, 1, "04", "A", "A", "A", {}},
            {5, 1, "05", "A", "A", "A", {}}}));
    QVERIFY(startWith(home("SteelData.Smk")));
    showChoice(5);
    auto *box = choice()->findChild<QScrollArea *>(QStringLiteral("ScrollBoxGJ"));
    QVERIFY(box);
    // Focus goes to the scroll box, which is the widget that handles the arrow keys.
    box->setFocus();
    const struct
    {
        Qt::Key key;
        int id;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 5}, {Qt::Key_Down, 5},
        {Qt::Key_Left, 4}, {Qt::Key_Up, 1}, {Qt::Key_Left, 1}};
    for (const auto &step : steps) {
        QTest::keyClick(box, step.key);
        QCOMPARE(choice()->selectedId(), step.id);
        QVERIFY(!thumbnail(choice(), step.id)->isFlat());
    }
    QCOMPARE(labelText(choice(), "LblID"), "01");
    choice()->reject();
}

void TestShapeDialogs::wheelScrollsOneStep_data()
{
    QTest::addColumn<QString>("over");
    // Object names of the category combo box, the thumbnail of shape 105, and the formula label; a
    // wheel turn over any of them must scroll the thumbnail box rather than be used by that
    // widget.
    QTest::newRow("category list with focus") << "ComBoxIndex";
    QTest::newRow("thumbnail") << "Shape105";
    QTest::newRow("label") << "LblFormula";
}

void TestShapeDialogs::wheelScrollsOneStep()
{
    QFETCH(QString, over);
    QVERIFY(makeThirteen(home("SteelData.Smk")));
    QVERIFY(startWith(home("SteelData.Smk")));
    showChoice(13);
    // The window must be active before the combo box can take focus, so the row where the combo
    // has focus really tests a focused widget.
    choice()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(choice()));
    choice()->categories()->setFocus();
    QScrollBar *bar = choice()->scrollBox()->verticalScrollBar();
    const int step = bar->singleStep();
    QVERIFY(step > 0);
    // A maximum of at least two steps keeps both downward turns from being clipped at the end of
    // the scroll range.
    QVERIFY(bar->maximum() >= 2 * step);
    QWidget *target = choice()->findChild<QWidget *>(over);
    QVERIFY(target);

    // Down, down, then up: one step, two steps, then back to one step, each notch moving exactly
    // one single step.
    sendWheel(target, -120);
    QCOMPARE(bar->value(), step);
    sendWheel(target, -120);
    QCOMPARE(bar->value(), 2 * step);
    sendWheel(target, 120);
    QCOMPARE(bar->value(), step);
    // The combo kept its item and the thumbnails were not reloaded, so the wheel never changed the
    // category.
    QCOMPARE(choice()->categories()->currentIndex(), 0);
    QCOMPARE(choice()->thumbnails().size(), 13);
    choice()->hide();
}

void TestShapeDialogs::parameterGridLayout()
{
    QVERIFY(startWithSmallLibrary());
    // Insert mode on shape 2 of the small library, which has the parameters A and B and the
    // formula "A+2*B".
    openParameters(2, TFrmSteelMap::InsertMode, [](TFrmSteelMap *dialog) {
        QCOMPARE(dialog->windowTitle(), "钢筋构件");
        QCOMPARE(dialog->size(), QSize(490, 506));
        QCOMPARE(dialog->view()->size(), QSize(469, 273));
        QCOMPARE(dialog->view()->zoom(), 200);
        QVERIFY(!dialog->view()->drawing().isEmpty());
        QCOMPARE(dialog->memo()->toPlainText(), "A+2*B");
        QVERIFY(dialog->memo()->isReadOnly());

        QTableWidget *grid = dialog->grid();
        QCOMPARE(grid->columnCount(), 4);
        // Column 0 is hidden; the three visible columns hold the name, the expression and the
        // value.
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->columnWidth(1), 55);
        QCOMPARE(grid->columnWidth(2), 131);
        QCOMPARE(grid->columnWidth(3), 70);
        const QStringList captions {"钢筋参数", "参数计算式", "参数值"};
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(grid->horizontalHeaderItem(c)->text(), captions[c - 1]);
        QCOMPARE(grid->rowCount(), 2);
        const QStringList names {"A", "B"};
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(grid->item(r, 1)->text(), names[r]);
            // Only the expression column can be edited; names and values are read-only.
            QVERIFY(!(grid->item(r, 1)->flags() & Qt::ItemIsEditable));
            QVERIFY(grid->item(r, 2)->flags() & Qt::ItemIsEditable);
            QVERIFY(!(grid->item(r, 3)->flags() & Qt::ItemIsEditable));
            QVERIFY(grid->item(r, 1)->textAlignment() & Qt::AlignHCenter);
            QVERIFY(grid->item(r, 3)->textAlignment() & Qt::AlignRight);
        }
        // Every label shows whole.
        for (const char *name : {"Label1", "Label2", "Label3"}) {
            auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
            // A label passes if its preferred width fits its actual width or if it wraps its text.
            QVERIFY(label->sizeHint().width() <= label->width() || label->wordWrap());
        }
    });
}

void TestShapeDialogs::evaluatesWithRowDiameter_data()
{
    QTest::addColumn<QString>("diameter");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("colour");
    // With a diameter of 12, "2*d" evaluates to 24; an empty or non-numeric diameter counts as 0.
    QTest::newRow("d of 12") << "12"
                             << "2*d"
                             << "24" << Yellow;
    QTest::newRow("empty diameter is 0") << ""
                                         << "2*d"
                                         << "0" << Yellow;
    QTest::newRow("text diameter is 0") << "abc"
                                        << "2*d"
                                        << "0" << Yellow;
    QTest::newRow("whole number") << "12"
                                  << "1500"
                                  << "1500" << Yellow;
    QTest::newRow("half") << "12"
                          << "2.5"
                          << "2.5" << Yellow;
    // 1/3 is shown with three decimals, as 0.333, while whole numbers and 2.5 keep no trailing
    // zeros.
    QTest::newRow("three decimals") << "12"
                                    << "1/3"
                                    << "0.333" << Yellow;
    // An expression that cannot be evaluated shows the error text on red; a blank one leaves the
    // value empty and uncoloured.
    QTest::newRow("broken") << "12"
                            << "2*("
                            << "公式错误" << Red;
    QTest::newRow("blank") << "12"
                           << " "
                           << "" << QString();
}

void TestShapeDialogs::evaluatesWithRowDiameter()
{
    QFETCH(QString, diameter);
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QFETCH(QString, colour);
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    // The diameter sits in row 2, and the current cell is the shape cell of that same row, so the
    // dialog takes d from the row it will write into.
    child->sheet().setText(ColDiameter, 2, diameter);
    child->view()->setCurrentCell(ColShape, 2);
    QString shown, painted;
    openParameters(2, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        typeExpression(dialog, 0, expression);
        shown = dialog->grid()->item(0, 3)->text();
        painted = background(dialog->grid()->item(0, 3));
    });
    QCOMPARE(shown, value);
    QCOMPARE(painted, colour);
}

void TestShapeDialogs::insertWritesTheRow()
{
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    GridClass &sheet = child->sheet();
    sheet.setText(ColDiameter, 3, QStringLiteral("12"));
    // Counts that came in without being calculated, as from a file written elsewhere.
    sheet.beginUpdate();
    sheet.setText(ColMembers, 3, QStringLiteral("2"));
    sheet.setText(ColBarsPerMember, 3, QStringLiteral("3"));
    sheet.endUpdate();
    child->view()->setCurrentCell(ColShape, 3);
    // Clearing the modified flag and noting the picture and undo counts lets the checks below show
    // that the insert alone changed them.
    child->document().setModified(false);
    const int pictures = sheet.pictureCount();
    const int steps = sheet.undoStack()->count();

    bool chosen = false;
    onModal<TFrmGjShow>(this, [&](TFrmGjShow *dialog) {
        QTRY_COMPARE(dialog->thumbnails().size(), 2);
        // The parameters handler is registered inside the choice handler, before the double click
        // that opens the parameters from the choice.
        onModal<TFrmSteelMap>(this, [&](TFrmSteelMap *parameters) {
            chosen = true;
            typeExpression(parameters, 0, QStringLiteral("300"));
            typeExpression(parameters, 1, QStringLiteral("150"));
            // The BtnDy button (调用) writes the row and closes both dialogs.
            click(parameters, "BtnDy");
        });
        QTest::mouseDClick(thumbnail(dialog, 2), Qt::LeftButton);
    });
    action("MenGjGcl")->trigger();
    QVERIFY(chosen);
    QVERIFY(!choice()->isVisible());
    QVERIFY(!parameters()->isVisible());

    QCOMPARE(sheet.kind(ColShape, 3), CellKind::Image);
    QCOMPARE(sheet.style(ColShape, 3).hAlign, HAlign::General);
    QCOMPARE(sheet.pictureCount(), pictures + 1);
    QCOMPARE(sheet.cellPicture(ColShape, 3), pictures);
    // Each new picture is appended, so its index equals the picture count taken before the insert.
    QCOMPARE(sheet.picture(pictures).size(), QSize(150, 66));
    // Parameters are stored as one "name=expression" line per parameter, each ending in CRLF.
    QCOMPARE(sheet.text(ColParameters, 3), "A=300\r\nB=150\r\n");
    // The formula "A+2*B" with A = 300 and B = 150 becomes "300+2*150".
    QCOMPARE(sheet.text(ColFormula, 3), "300+2*150");
    QCOMPARE(sheet.text(ColShapeId, 3), "2");
    QCOMPARE(sheet.rowHeight(3), 60);
    QCOMPARE(sheet.currentCell(), QPoint(ColShape, 4));
    // 300 + 2 × 150 = 600 appears as 0.6 in the length column, formatted with the document's
    // number format.
    QCOMPARE(sheet.text(ColLength, 3), calc::formatNumber(0.6L, child->document().parameters.numberFormat));
    // The total of 6 is 2 members × 3 bars per member, worked out during the insert.
    QCOMPARE(sheet.text(ColTotalBars, 3), QStringLiteral("6")); // the row calculated whole
    QCOMPARE(sheet.undoStack()->count(), steps + 1);
    QVERIFY(child->document().isModified());
    // The values are in the drawing, and the cell shows the picture instead of the button.
    QCOMPARE(parameters()->view()->drawing().textLines("A"), QStringList {"300"});
    QVERIFY(!sheetCellHasButton(sheet, ColShape, 3));
}

// Enter finishes an expression; only 调用 writes into the sheet.
void TestShapeDialogs::enterInGridWritesNothing()
{
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    child->view()->setCurrentCell(ColShape, 2);
    bool stayed = false;
    openParameters(1, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        typeExpression(dialog, 0, QStringLiteral("300"));
        dialog->grid()->setFocus();
        // Both Return and Enter are pressed on the grid itself, outside any editor; neither may
        // trigger the dialog's default button.
        QTest::keyClick(dialog->grid(), Qt::Key_Return);
        QTest::keyClick(dialog->grid(), Qt::Key_Enter);
        stayed = dialog->isVisible();
    });
    QVERIFY(stayed);
    // Nothing was written, so the formula cell of row 2 is still empty.
    QCOMPARE(child->sheet().text(ColFormula, 2), QString());
}

// Typed one after the other, each value goes to its own parameter; a long value is elided,
// its tip showing it whole.
void TestShapeDialogs::enterMovesToNextParameter()
{
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    child->view()->setCurrentCell(ColShape, 2);
    QStringList expressions;
    QString tip;
    bool elides = false;
    openParameters(2, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        QTableWidget *grid = dialog->grid();
        grid->setFocus();
        grid->setCurrentCell(0, 2);
        // The editors are found as widgets, not by the focus, which the offscreen platform
        // does not always hand back at once.
        for (const QString &value : {QStringLiteral("300"), QStringLiteral("123456789*1000")}) {
            // F2 opens the editor on the current expression cell.
            QTest::keyClick(grid, Qt::Key_F2);
            QPointer<QLineEdit> editor;
            for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
                if (open->isVisible())
                    editor = open;
            QVERIFY(editor);
            QTest::keyClicks(editor, value);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!editor || !editor->isVisible());
            // After the first commit the current row moves to 1; after the second it stays at 1
            // because that is the last parameter.
            QTRY_COMPARE(grid->currentRow(), 1); // on to the second; the last one stays
        }
        expressions << grid->item(0, 2)->text() << grid->item(1, 2)->text();
        tip = grid->item(1, 3)->toolTip();
        elides = !grid->wordWrap() && grid->textElideMode() == Qt::ElideRight;
        dialog->reject();
    });
    QCOMPARE(expressions, QStringList({"300", "123456789*1000"}));
    // 123456789 × 1000 = 123456789000, shown whole in the value cell's tooltip, while the cell
    // itself elides the text on the right.
    QCOMPARE(tip, QStringLiteral("123456789000"));
    QVERIFY(elides);
}

void TestShapeDialogs::incompleteParametersAsk_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::newRow("no writes nothing") << QMessageBox::No;
    QTest::newRow("yes writes the error text") << QMessageBox::Yes;
}

void TestShapeDialogs::incompleteParametersAsk()
{
    QFETCH(QMessageBox::StandardButton, reply);
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    GridClass &sheet = child->sheet();
    child->view()->setCurrentCell(ColShape, 2);
    const int pictures = sheet.pictureCount();
    SeenPtr seen;
    bool stayed = false;
    openParameters(2, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        typeExpression(dialog, 0, QStringLiteral("300"));
        // "2*(" cannot be evaluated, which makes the parameters incomplete.
        typeExpression(dialog, 1, QStringLiteral("2*("));
        // The reply is set up before the click that raises the question.
        seen = answer(this, reply);
        click(dialog, "BtnDy");
        stayed = dialog->isVisible();
    });
    QVERIFY(seen && seen->shown);
    QCOMPARE(seen->text, "钢筋参数输入不全，你确认要调用吗？");
    QCOMPARE(seen->title, "提示");
    QCOMPARE(seen->icon, QMessageBox::Information);
    QVERIFY(seen->buttons == (QMessageBox::Yes | QMessageBox::No));
    // No keeps the dialog open and leaves the sheet untouched, including the picture count and the
    // current cell.
    if (reply == QMessageBox::No) {
        QVERIFY(stayed);
        QCOMPARE(sheet.pictureCount(), pictures);
        for (int column : {ColFormula, ColShapeId, ColParameters})
            QCOMPARE(sheet.text(column, 2), QString());
        QCOMPARE(sheet.currentCell(), QPoint(ColShape, 2));
    } else {
        QVERIFY(!stayed);
        // Yes writes the row anyway, with the error text put in place of B in the formula; the raw
        // expression is kept in the parameter lines.
        QCOMPARE(sheet.text(ColFormula, 2), "300+2*公式错误");
        QCOMPARE(sheet.text(ColParameters, 2), "A=300\r\nB=2*(\r\n");
        QCOMPARE(sheet.text(ColShapeId, 2), "2");
    }
}

void TestShapeDialogs::editModeRestoresExpressions_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("shapeId");
    QTest::addColumn<QStringList>("expressions");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("double click, names in other case")
        << false << "2"
        << "a=2*d\r\nC=5\r\n"
        << 2 << QStringList {"2*d", ""} << QStringList {"20", ""};
    QTest::newRow("pop-up command, first line counts")
        << true << "41"
        << "H=300\r\nB=d*10\r\nB=1\r\n"
        << 41 << QStringList {"d*10", "300"} << QStringList {"100", "300"};
    // A shape id that is not a number opens shape 0 with an empty grid.
    QTest::newRow("double click, ID no number") << false << "x1"
                                                << "A=1\r\n"
                                                << 0 << QStringList {} << QStringList {};
}

void TestShapeDialogs::editModeRestoresExpressions()
{
    QFETCH(bool, fromMenu);
    QFETCH(QString, id);
    QFETCH(QString, lines);
    QFETCH(int, shapeId);
    QFETCH(QStringList, expressions);
    QFETCH(QStringList, values);
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    GridClass &sheet = child->sheet();
    // The diameter 10 is the d used by the stored expressions.
    sheet.setText(ColDiameter, 2, QStringLiteral("10"));
    sheet.setText(ColShapeId, 2, id);
    sheet.setText(ColParameters, 2, lines);

    int mode = -1, opened = -1;
    QStringList seenExpressions, seenValues;
    onModal<TFrmSteelMap>(this, [&](TFrmSteelMap *dialog) {
        mode = dialog->mode();
        opened = dialog->shapeId();
        for (int r = 0; r < dialog->grid()->rowCount(); ++r) {
            seenExpressions << dialog->grid()->item(r, 2)->text();
            seenValues << dialog->grid()->item(r, 3)->text();
        }
        dialog->reject();
    });
    GridView *view = child->view();
    const QPoint at = view->cellRect(ColShape, 2).center();
    // The popup route first clicks the shape cell to make it current and then triggers
    // PmenGjImport; the other route double-clicks the cell.
    if (fromMenu) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        child->popupMenu()->findChild<QAction *>(QStringLiteral("PmenGjImport"))->trigger();
    } else {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Waits until no modal widget is left, so the handler has run and the dialog has closed before
    // the checks.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(mode, int(TFrmSteelMap::EditMode));
    QCOMPARE(opened, shapeId);
    QCOMPARE(seenExpressions, expressions);
    QCOMPARE(seenValues, values);
    // Opening the parameters by double click must not also leave the cell in its editor.
    QVERIFY(!view->isEditing());
}

void TestShapeDialogs::failedReadKeepsLastDrawing_data()
{
    QTest::addColumn<bool>("broken");
    QTest::newRow("shape not in the library") << false;
    QTest::newRow("library spoilt meanwhile") << true;
}

// A second shape that cannot be read leaves the drawing and the formula of the first, and
// only a read that fails says so.
void TestShapeDialogs::failedReadKeepsLastDrawing()
{
    QFETCH(bool, broken);
    QVERIFY(startWithSmallLibrary());
    // The empty act opens shape 2 and closes it, leaving its drawing and formula in the dialog.
    openParameters(2, TFrmSteelMap::InsertMode, [](TFrmSteelMap *) {});
    if (broken)
        writeAll(home("SteelData.Smk"), QByteArray("no database any more\n").repeated(400));
    // Only the broken case sets up an answer, since only a failed read is expected to show a box.
    const SeenPtr seen = broken ? answer(this, QMessageBox::Ok) : SeenPtr();
    QString formula;
    int rows = -1;
    bool drawn = false;
    // Shape 777 does not exist in the intact library; 41 exists but cannot be read once the file
    // is spoilt.
    openParameters(broken ? 41 : 777, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        formula = dialog->memo()->toPlainText();
        rows = dialog->grid()->rowCount();
        drawn = dialog->view()->drawing().hasObject(QStringLiteral("A"));
    });
    QCOMPARE(formula, "A+2*B");
    // The grid is cleared even though the formula and the drawing of shape 2 stay.
    QCOMPARE(rows, 0);
    QVERIFY(drawn);
    if (broken) {
        QVERIFY(seen->shown);
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->title, QGuiApplication::applicationDisplayName());
    }
}

// The shape stays usable without its drawing: formula and parameters are there.
void TestShapeDialogs::unreadableDrawingIsTold()
{
    // The last field holds drawing bytes that are not a valid drawing, while the formula and
    // parameter names are fine.
    QVERIFY(shapefixture::makeLibrary(home("SteelData.Smk"), {{1, QStringLiteral("直筋")}},
        {{7, 1, "07", "A;B", "A+B", "A+B", QByteArray("<svg this is not")}}));
    QVERIFY(startWith(home("SteelData.Smk")));
    // The answer is registered before the dialog opens, because the box appears while the shape is
    // being loaded.
    const SeenPtr seen = answer(this, QMessageBox::Ok);
    QString formula;
    int rows = -1;
    openParameters(7, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        formula = dialog->memo()->toPlainText();
        rows = dialog->grid()->rowCount();
    });
    QVERIFY(seen->shown);
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QVERIFY(!seen->text.isEmpty());
    QCOMPARE(formula, "A+B");
    // Two rows, one each for A and B, so the parameters still load without the drawing.
    QCOMPARE(rows, 2);
}

void TestShapeDialogs::formulaSetFollowsOption()
{
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    child->view()->setCurrentCell(ColShape, 2);
    QStringList formulas;
    const auto look = [&](TFrmSteelMap *dialog) { formulas << dialog->memo()->toPlainText(); };
    openParameters(2, TFrmSteelMap::InsertMode, look);
    // With option 1 the second formula field of the library is used: for shape 2 that is "A+B+B"
    // instead of "A+2*B".
    m_main->options().GjFormula = 1;
    openParameters(2, TFrmSteelMap::InsertMode, [&](TFrmSteelMap *dialog) {
        look(dialog);
        typeExpression(dialog, 0, QStringLiteral("300"));
        typeExpression(dialog, 1, QStringLiteral("150"));
        click(dialog, "BtnDy");
    });
    QCOMPARE(formulas, QStringList({"A+2*B", "A+B+B"}));
    // The written formula follows the second set: A = 300 and B = 150 give "300+150+150".
    QCOMPARE(child->sheet().text(ColFormula, 2), "300+150+150");

    showChoice(2);
    // The thumbnail texts also follow the option, as "number|formula".
    QCOMPARE(thumbnail(choice(), 2)->text(), "02|A+B+B");
    choice()->hide();
}

void TestShapeDialogs::shapeCellOpensChoice_data()
{
    QTest::addColumn<QString>("sheetKind");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<bool>("opens");
    QTest::newRow("double click, new sheet") << "new" << false << true;
    QTest::newRow("button, new sheet") << "new" << true << true;
    // A document read back from file is expected to show the button too, even though its shape
    // column is made of image cells.
    QTest::newRow("button, opened document") << "opened" << true << true;
    // A cell that already holds a picture shows no button, so a click at the button's place opens
    // nothing.
    QTest::newRow("cell with a picture has no button") << "picture" << true << false;
}

void TestShapeDialogs::shapeCellOpensChoice()
{
    QFETCH(QString, sheetKind);
    QFETCH(bool, onButton);
    QFETCH(bool, opens);
    QVERIFY(shapefixture::makeSmallLibrary(home("SteelData.Smk")));
    // The saved document is written before the shell starts so the opened case can load it.
    writeDocument(home("saved.BTL"));
    TFrmChild *child = startWith(home("SteelData.Smk"));
    QVERIFY(child);
    if (sheetKind == u"opened") {
        child = m_main->openDocument(home("saved.BTL"));
        QVERIFY(child);
        // An opened document has image cells all down the shape column.
        QCOMPARE(child->sheet().kind(ColShape, 2), CellKind::Image);
    } else if (sheetKind == u"picture") {
        GridClass &sheet = child->sheet();
        // A 20 by 10 image is enough to give the cell a picture of its own.
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        sheet.setKind(QRect(ColShape, 2, 1, 1), CellKind::Image);
        sheet.setCellPicture(ColShape, 2, sheet.addPicture(image));
    }
    GridView *view = child->view();
    view->setCurrentCell(ColShape, 2);
    const QRect cell = view->cellRect(ColShape, 2);

    bool opened = false;
    onModal<TFrmGjShow>(this, [&](TFrmGjShow *dialog) {
        opened = true;
        dialog->reject();
    });
    // The button sits at the right edge of the cell, so the click lands 5 pixels inside that edge
    // at mid-height; the double click goes to the centre.
    if (onButton)
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    else
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // When nothing should open, a short fixed wait gives a wrongly opened dialog the chance to
    // show before the flag is checked.
    if (opens)
        QTRY_VERIFY(opened);
    else
        QTest::qWait(100);
    QCOMPARE(opened, opens);
    // When the choice opens, the cell must not be left in its editor.
    QVERIFY(!view->isEditing() || !opens);
}

void TestShapeDialogs::popupWithoutShapeSays()
{
    TFrmChild *child = startWithSmallLibrary();
    QVERIFY(child);
    child->view()->setCurrentCell(ColShape, 2);
    QAction *item = child->popupMenu()->findChild<QAction *>(QStringLiteral("PmenGjImport"));
    // The item is enabled even though the row has no shape; triggering it shows a prompt instead
    // of opening the parameters.
    QVERIFY(item->isEnabled());
    const SeenPtr seen = answer(this, QMessageBox::Ok);
    item->trigger();
    QVERIFY(seen->shown);
    QCOMPARE(seen->text, "当前行没有钢筋构件，请重新选择后再试?");
    QCOMPARE(seen->title, "提示");
    QCOMPARE(seen->icon, QMessageBox::Information);
}

void TestShapeDialogs::unreadableLibrary_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty content means the file is never written, so the library path does not exist.
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a database") << QByteArray("this is no database, just text\n").repeated(100);
}

// Start-up reports the library once and goes on; the dialogs are there, empty.
void TestShapeDialogs::unreadableLibrary()
{
    QFETCH(QByteArray, content);
    const QString path = home("SteelData.Smk");
    // The text is repeated to make a file of some size that still cannot be read as a database.
    if (!content.isEmpty())
        writeAll(path, content);
    start();
    QVERIFY(newDocument());
    // The answer is set up before the dialogs are created, since the failure is reported during
    // creation.
    const SeenPtr seen = answer(this, QMessageBox::Ok);
    // Creating the dialogs reports the unreadable library once and carries on with an empty
    // choice.
    m_main->createShapeDialogs(std::make_unique<library::TDataModuleFrm>(path));
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QGuiApplication::applicationDisplayName());
    QCOMPARE(seen->icon, QMessageBox::Critical);
    QVERIFY(!seen->text.isEmpty());
    QCOMPARE(choice()->categories()->count(), 0);

    // The first show has no category to load and says nothing more.
    choice()->show();
    // The wait gives any deferred load time to run; it must neither add thumbnails nor raise a
    // second box.
    QTest::qWait(100);
    QVERIFY(choice()->thumbnails().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    choice()->hide();

    // A shape read fails the same way, each time.
    const SeenPtr again = answer(this, QMessageBox::Ok);
    int rows = -1;
    openParameters(2, TFrmSteelMap::InsertMode,
        [&](TFrmSteelMap *dialog) { rows = dialog->grid()->rowCount(); });
    QVERIFY(again->shown);
    QCOMPARE(again->text, seen->text);
    QCOMPARE(rows, 0);
}

// QTEST_MAIN supplies main(), creates the application object and runs every private slot of the
// test class.
QTEST_MAIN(TestShapeDialogs)
#include "tst_shapedialogs.moc"
