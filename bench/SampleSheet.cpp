/*
 * Builds the benchmark documents by writing cell text straight into a document's sheet, each fill
 * wrapped in one beginUpdate/endUpdate batch. fillSampleDocument derives every cell from the row
 * number with modular arithmetic, so a given row count always yields the same sheet.
 * addLibraryShapes then swaps that sheet's pictures for library shapes, inserted through the
 * document's edit commands, and clears the undo history. sampleWithShapes keeps one such document
 * per row count. fillCalcSample builds a separate sheet of named rows whose formulas refer to
 * neighbouring rows.
 */
#include "SampleSheet.h"

#include "library/ShapeLibrary.h"
#include "library/ShapeForm.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <map>
#include <memory>

using namespace barlist;
using namespace grid;

namespace bench {

namespace {

using namespace document;

// The line ends shift with n, so pictures on different rows differ; n = 101 gives a left upright
// ending at y 16 and a slanted line from (41, 30) to (90, 35).
QImage shapeDrawing(int n)
{
    QImage image(140, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(10, 45, 130, 45);
    p.drawLine(10, 45, 10, 15 + n % 10);
    p.drawLine(130, 45, 130, 15);
    p.drawLine(40 + n % 50, 30, 90, 30 + n % 12);
    return image;
}

// Diameters in everyday use and their unit weights, kg/m.
constexpr int kSizes = 11;
// Paired with weights by index k = r % kSizes. The weights are strings because they go into cells
// as text.
const int diameters[kSizes] = {8, 10, 12, 14, 16, 18, 20, 22, 25, 28, 32};
const char *const weights[kSizes]
    = {"0.395", "0.617", "0.888", "1.21", "1.58", "2", "2.47", "2.98", "3.85", "4.83", "6.31"};

} // namespace

void fillSampleDocument(Document &doc, int rows)
{
    // Member names cycle with r % 8.
    static const QStringList members {"框架柱KZ1", "框架梁KL2(3)", "基础JC-1", "楼板LB3",
        "剪力墙Q1", "连梁LL4", "暗柱AZ2", "楼梯TB1"};
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    s.beginUpdate();
    // Entries fill rows 1 to rows; row 0 is not written here.
    s.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        const int k = r % kSizes;
        // Group and position, 40 to a group: row 85 gives "3-6".
        s.setText(ColMark, r, QStringLiteral("%1-%2").arg(r / 40 + 1).arg(r % 40 + 1));
        s.setText(ColMember, r, members[r % members.size()]);
        // One of four private-use characters, U+E000 to U+E003, cycling with r.
        s.setText(ColGrade, r, QString(QChar(0xE000 + r % 4)));
        s.setText(ColDiameter, r, QString::number(diameters[k]));
        s.setText(
            ColFormula, r, QStringLiteral("%1+2*35*d-2*25[锚固]").arg(3000 + (r * 37) % 6000));
        // Metres with three decimals: row 1234 gives "7.234" and row 5 gives "8.005".
        s.setText(
            ColLength, r, QStringLiteral("%1.%2").arg(3 + r % 6).arg(r % 1000, 3, 10, QChar('0')));
        s.setText(ColMembers, r, QString::number(1 + r % 6));
        // Every seventh row holds an expression rather than a number.
        s.setText(
            ColBarsPerMember, r, r % 7 ? QString::number(2 + r % 9) : QStringLiteral("2*4+1"));
        s.setText(ColTotalBars, r, QString::number((1 + r % 6) * (2 + r % 9)));
        s.setText(ColWeight, r, QStringLiteral("%1.%2").arg(10 + r % 200).arg(r % 1000));
        s.setText(ColRemarks, r, r % 5 ? QString() : QStringLiteral("现场复核"));
        // Only every twentieth row is named: row 40 gets "L2".
        if (r % 20 == 0)
            s.setText(ColVariable, r, QStringLiteral("L%1").arg(r / 20));
        s.setText(ColUnitWeight, r, QString::fromLatin1(weights[k]));
        s.setText(ColJointsPerBar, r, QString::number(r % 3));
        s.setText(ColTotalJoints, r, QString::number((r % 3) * (1 + r % 6)));
        // Rows 1, 101, 201 and so on get a picture, with the row as tall as the picture.
        if (r % 100 == 1) {
            s.setCellPicture(ColShape, r, s.addPicture(shapeDrawing(r)));
            s.setKind(QRect(ColShape, r, 1, 1), CellKind::Image);
            s.setRowHeight(r, 60);
            s.setText(ColShapeId, r, QString::number(1 + r % 40));
            s.setText(ColParameters, r, QStringLiteral("L=%1\nH=500\nB=250").arg(3000 + r % 6000));
        }
    }
    s.setBackground(QRect(ColLength, 1, 1, rows), Qt::yellow);
    s.setBackground(QRect(ColWeight, 1, 1, rows), Qt::yellow);
    s.endUpdate();
}

bool addLibraryShapes(Document &doc, const QString &libraryPath, int every)
{
    library::TDataModuleFrm data(libraryPath);
    const auto names = data.categoryNames();
    // False when the library yields no category list; a category without an id is looked up as 0.
    if (!names)
        return false;
    std::vector<library::ShapeRecord> shapes;
    for (const QString &name : *names) {
        const auto id = data.categoryId(name);
        if (const auto some = data.shapesOf(id.value_or(0)))
            shapes.insert(shapes.end(), some->begin(), some->end());
    }
    if (shapes.empty())
        return false;
    GridClass &s = doc.sheet();
    s.beginUpdate();
    for (int r = 1; r < s.rowCount(); ++r) {
        if (s.kind(ColShape, r) == CellKind::Image) {
            // Undoes the image rows of fillSampleDocument so that only library shapes remain.
            s.setCellPicture(ColShape, r, -1);
            s.setRowHeight(r, -1);
        }
    }
    // A shape on a row near the end appends empty rows, as typing there does: the rows
    // that get shapes are those of the list as it was.
    const int rows = s.rowCount();
    int n = 0;
    // With every = 10 and 101 rows, rows 10 to 100 get shapes, taken from the list in turn.
    for (int r = every; r < rows; r += every) {
        // The category lists leave the drawings out: each shape is read whole, as the shape
        // dialog reads the one it calls up.
        const auto shape = data.shape(shapes[size_t(n++) % shapes.size()].id);
        library::ShapeForm form;
        // A shape that cannot be read or loaded skips its row, but n has already moved on, so the
        // next row takes the next shape.
        if (!shape || !*shape || !form.load(**shape, false))
            continue;
        form.setDiameter(s.text(ColDiameter, r).toInt());
        for (int i = 0; i < form.count(); ++i)
            form.setExpression(i, QString::number(300 + 100 * ((r / every + i) % 30)));
        doc.edits().insertShape(r, form.apply());
    }
    s.endUpdate();
    // The inserts went through the edit commands, so they would otherwise remain as undo history.
    s.undoStack()->clear();
    return true;
}

Document &sampleWithShapes(int rows, const QString &libraryPath)
{
    // Documents stay until the program exits. The result of addLibraryShapes is not checked, so
    // with an unreadable library the cached document keeps the sample pictures.
    static std::map<int, std::unique_ptr<Document>> docs;
    std::unique_ptr<Document> &doc = docs[rows];
    if (!doc) {
        doc = std::make_unique<Document>();
        fillSampleDocument(*doc, rows);
        addLibraryShapes(*doc, libraryPath, 10);
    }
    return *doc;
}

void fillCalcSample(Document &doc, int rows)
{
    doc.setupNew({}, {});
    GridClass &s = doc.sheet();
    s.beginUpdate();
    s.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        const int k = r % kSizes;
        // Plain rows, rows using the plain row above, rows using the plain row below;
        // nothing compounds, so lengths stay those of real bars.
        QString formula;
        // Multiples of 200 are tested before multiples of 50 because they are both. Row 150 gets
        // "SUM(L101:149)", row 3 gets "L2+…", and row 4 gets "(L5+1004)/2". A last row with r % 3
        // == 1 has no row below, so it takes the plain formula.
        if (r % 200 == 0)
            formula = QStringLiteral("SUMJ(L)");
        else if (r % 50 == 0)
            formula = QStringLiteral("SUM(L%1:%2)").arg(r - 49).arg(r - 1);
        else if (r % 3 == 0)
            formula = QStringLiteral("L%1+2*35*d[锚固]").arg(r - 1);
        else if (r % 3 == 1 && r + 1 <= rows)
            formula = QStringLiteral("(L%1+%2)/2").arg(r + 1).arg(1000 + r % 900);
        else
            formula = QStringLiteral("%1+2*6.25*d-2*25").arg(2000 + (r * 37) % 6000);
        s.setText(ColMark, r, QString::number(r));
        s.setText(ColDiameter, r, QString::number(diameters[k]));
        s.setText(ColFormula, r, formula);
        s.setText(ColMembers, r, QString::number(1 + r % 6));
        s.setText(
            ColBarsPerMember, r, r % 7 ? QString::number(2 + r % 9) : QStringLiteral("2*4+1"));
        // Every row is named so that the "L<row>" references in the formulas resolve.
        s.setText(ColVariable, r, QStringLiteral("L%1").arg(r));
        s.setText(ColUnitWeight, r, QString::fromLatin1(weights[k]));
        s.setText(ColJointsPerBar, r, QString::number(r % 3));
    }
    s.endUpdate();
}

} // namespace bench
