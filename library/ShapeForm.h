#pragma once

#include "calc/CalcClass.h"
#include "document/SheetEdits.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeDrawing.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace grid {
class GridClass;
} // namespace grid

namespace library {

// The parameter names of a shape: the text split at ";" the way a delimited list is read
// (blanks and control characters before an item are skipped, an item ends at ";" or a
// blank, a quoted item keeps its blanks and "" stands for one quote, a trailing ";" adds
// one empty item).
QStringList splitParameterNames(const QString &parameters);

// What a parameter expression gives with the row's diameter as "d".
struct ParameterValue
{
    enum State { Blank, Value, Failed };
    State state = Blank;
    QString text; // "0.###" formatted value, "公式错误", or empty

    QColor background() const; // yellow, red, or invalid for the window colour
    bool usable() const { return state == Value; }
};
inline constexpr char16_t FormulaErrorText[] = u"公式错误";

// The diameter a parameter expression sees: column 4 of the row read as a number, 0 when
// it is none.
long double diameterOf(const QString &text);
// An expression or a filled-in formula whose one name is "d", the diameter.
calc::CalcResult evaluateWithDiameter(const QString &expression, long double diameter);
ParameterValue evaluateParameter(const QString &expression, long double diameter);

// The expressions a sheet row keeps for its shape (column 18): "name=expression" lines.
// For every name, the expression of the first line whose name matches without regard to
// case; a null string when no line matches.
QStringList restoreExpressions(const QStringList &names, const QString &lines);

// What inserting a shape writes into a sheet row (document::SheetEdits::insertShape): the
// drawing with the values filled in, the parameter lines, the formula, already trimmed.
using ShapeInsertion = document::ShapeRow;

// The working state of the parameter dialog without its window: one shape, its drawing,
// its formula and a value per parameter.
class ShapeForm
{
public:
    // Takes the shape's drawing, its formula of the chosen set and its parameter names,
    // each with an empty expression. False, with the reason in `error`, when the drawing
    // cannot be read; the form is usable then, but inserting it writes no picture.
    bool load(const ShapeRecord &shape, bool budget, QString *error = nullptr);
    bool isLoaded() const { return m_loaded; }
    int shapeId() const { return m_shapeId; }
    QString formula() const { return m_formula; }
    ShapeDrawing &drawing() { return m_drawing; }
    const ShapeDrawing &drawing() const { return m_drawing; }

    // The diameter that "d" stands for; expressions are evaluated again.
    void setDiameter(long double diameter);
    long double diameter() const { return m_diameter; }

    int count() const { return int(m_rows.size()); }
    QString name(int i) const { return m_rows[std::size_t(i)].name; }
    QString expression(int i) const { return m_rows[std::size_t(i)].expression; }
    ParameterValue value(int i) const { return m_rows[std::size_t(i)].value; }
    void setExpression(int i, const QString &expression);
    // Takes back the expressions of a row's parameter lines; parameters without a line
    // keep what they have.
    void restore(const QString &parameterLines);

    // Rows whose value cannot be used (blank or failed), in order.
    std::vector<int> incompleteRows() const;

    // The parameter lines, each "name=expression" ended by CR LF.
    QString parameterLines() const;
    // The formula with each name replaced by its value text, in parameter order, letter
    // case counting; trimmed.
    QString substitutedFormula() const;
    // Writes every value into the drawing object of its name (a name without an object,
    // or whose object holds no text, leaves the drawing without that value) and gives
    // what the sheet row receives. The drawing keeps the values.
    ShapeInsertion apply();

private:
    struct Row
    {
        QString name;
        QString expression;
        ParameterValue value;
    };
    bool m_loaded = false;
    int m_shapeId = 0;
    QString m_formula;
    ShapeDrawing m_drawing;
    long double m_diameter = 0;
    std::vector<Row> m_rows;
};

} // namespace library
