#pragma once

// A library shape's form in bending-machine records, kept beside the shape as text:
//
//   BF2D l=6.25*d w=180 l=L w=0          legs, each with the bend after it
//   BFWE r=(W-d)/2 w=360 n=H/P g=P t=..  a helix: radius, zones of turns and pitch, and
//                                        the straight length beyond it
//   none                                 no record can describe the shape
//
// Each value is an expression in the shape's parameters and d, the bar diameter.

#include "machine/Bvbs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace machine {

struct ShapeGeometry
{
    QByteArray group; // "BF2D" or "BFWE"; empty for a shape no record describes
    struct Field
    {
        char key = 'l';
        QString expression;
    };
    std::vector<Field> fields; // as written in the record, in order
    QString tails; // BFWE: straight length beyond the helix; empty for none

    bool describable() const { return !group.isEmpty(); }
};

// Reads the text; nothing, with the fault in `error`, when it is not of the form above:
// legs and arcs each followed by an angle, the last bend of a BF2D 0, a BFWE's radius and
// w=360 first and then pairs of turns and pitch.
std::optional<ShapeGeometry> parseShapeGeometry(const QString &text, QString *error = nullptr);

// What the expressions give for parameter values (`names` and `values` alike, the
// diameter apart).
struct EvaluatedGeometry
{
    QByteArray group;
    std::vector<GeometryField> fields;
    double tails = 0;
};
std::optional<EvaluatedGeometry> evaluateShapeGeometry(const ShapeGeometry &geometry,
    const QStringList &names, const std::vector<long double> &values, long double diameter,
    QString *error = nullptr);

// The bar length the fields describe: legs and arcs for BF2D, the helix zones for BFWE
// (without the straight tails).
double geometryLength(QByteArrayView group, const std::vector<GeometryField> &fields);

// The expressions of the geometry that use a name other than `names` and "d".
QStringList expressionsWithUnknownNames(const ShapeGeometry &geometry, const QStringList &names);

} // namespace machine
