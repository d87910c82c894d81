#pragma once

// The bending-machine record of each bar row of a list: the header from the row (mark,
// cut length, total bars, one bar's weight, diameter, grade, mandrel) and the geometry from
// the library shape the row was made from, or a straight bar for a plain number. What a
// record cannot say is never guessed: such a row is written with its header alone, or not
// at all, and named in the report.

#include "machine/Bvbs.h"
#include "machine/BvbsSettings.h"
#include "machine/ShapeGeometry.h"
#include "reports/TagSheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace grid {
class GridClass;
}
namespace library {
class TDataModuleFrm;
}

namespace machine {

struct RowRecord
{
    enum Kind {
        Full, // header and geometry
        HeaderOnly, // written without geometry; `reason` says why
        Refused, // not written; `reason` says why
    };
    Kind kind = Refused;
    QByteArray text; // the record without its CR LF; empty when refused
    QString reason;
};

class RowRecords
{
public:
    // `library` may be null: then no row has a shape's geometry. It must outlive this.
    RowRecords(const BvbsSettings &settings, library::TDataModuleFrm *library);

    // Empty when the settings' project, drawing and index can stand in a record, otherwise
    // why not: then no row can be written.
    QString headerFault() const { return m_headerFault; }

    // Whether the row is a bar row that gets a record (as it gets a tag: it has a diameter).
    static bool hasRecord(const grid::GridClass &sheet, int row);
    RowRecord record(const grid::GridClass &sheet, int row);
    // What the row's tag code holds: its record (none when the row is not written), and for
    // a code too small for that, the project, drawing and mark joined by '/'.
    reports::TagCode code(const grid::GridClass &sheet, int row);

private:
    struct Shape
    {
        std::optional<ShapeGeometry> geometry; // none when it cannot be used
        QStringList names;
        QString formulas[2]; // cutting and budget: a row may have been made with either
        QString nid;
        QString fault; // why there is no geometry
    };
    const Shape &shape(int id);
    QString geometryOf(const grid::GridClass &sheet, int row, double diameter, double length,
        QByteArray &group, std::vector<GeometryField> &fields, double &tails);

    BvbsSettings m_settings;
    library::TDataModuleFrm *m_library;
    QString m_headerFault;
    QHash<int, Shape> m_shapes;
};

// A whole list in records, with what the user must be told.
struct BvbsExport
{
    QByteArray bytes; // every record ended by CR LF
    int full = 0;
    int headerOnly = 0;
    struct Note
    {
        int row = 0;
        QString mark;
        RowRecord::Kind kind = RowRecord::HeaderOnly;
        QString reason;
    };
    QList<Note> notes; // the header-only and refused rows, in row order
    int refused() const;
};

// The codes of the tags of `sheet`, which must outlive the source: each row's record made
// with `settings` and the shape library at `libraryPath`, opened at the first row asked for
// in the thread that asks.
reports::TagCodeSource tagCodeSource(
    const grid::GridClass &sheet, const BvbsSettings &settings, const QString &libraryPath);

BvbsExport exportRecords(const grid::GridClass &sheet, RowRecords &records);

// The report: counts first, then one line per noted row ("第 N 行（编号 X）：...").
QStringList reportLines(const BvbsExport &result);

} // namespace machine
