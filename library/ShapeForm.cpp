/*
 * Turns one library shape into what a sheet row receives. load() splits the shape's parameter
 * names into rows and reads its drawing; setDiameter, setExpression and restore then evaluate each
 * row's expression with the diameter as "d", keeping a value state per row. apply() writes each
 * value text into the drawing object named like its parameter and returns the drawing bytes, the
 * "name=expression" lines and the formula with names replaced by values. restore() matches against
 * the names load() took, so it only works after load().
 */
#include "ShapeForm.h"

#include "barlist/Columns.h"
#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"
#include "grid/GridClass.h"

#include <QRegularExpression>

using namespace barlist;
using namespace grid;

namespace library {

namespace {

bool isBlank(QChar c)
{
    // Every code unit up to and including the space counts as blank, so tabs, CR and LF are
    // skipped as well.
    return c.unicode() <= u' ';
}

// Blanks and control characters off both ends.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// Example: `a; "b ""c""" ;` gives "a", `b "c"` and one empty name for the final ";". A quote that
// is never closed runs to the end of the text.
QStringList splitParameterNames(const QString &parameters)
{
    QStringList names;
    const qsizetype n = parameters.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(parameters[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (parameters[i] == u'"') {
            // A quoted item runs to its closing quote; "" inside stands for one quote.
            ++i;
            while (i < n) {
                if (parameters[i] == u'"') {
                    if (i + 1 < n && parameters[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += parameters[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(parameters[i]) && parameters[i] != u';')
                ++i;
            item = parameters.mid(start, i - start);
        }
        names << item;
        skipBlanks();
        if (i < n && parameters[i] == u';') {
            // Only a ";" that is the very last character adds the empty item: "a; " ends in a
            // blank and gives just "a".
            if (i + 1 == n)
                names << QString();
            ++i;
            skipBlanks();
        }
    }
    return names;
}

QColor ParameterValue::background() const
{
    switch (state) {
    case Value:
        return QColor(Qt::yellow);
    case Failed:
        return QColor(Qt::red);
    case Blank:
        break;
    }
    return {};
}

long double diameterOf(const QString &text)
{
    // Text that does not read as a decimal gives a diameter of 0 rather than an error.
    return calc::parseDecimal(trimmed(text)).value_or(0);
}

calc::CalcResult evaluateWithDiameter(const QString &expression, long double diameter)
{
    calc::TCalcClass calculator;
    calculator.setFormula(expression);
    calculator.setVariables({QStringLiteral("d")});
    const long double values[] = {diameter};
    return calculator.Calculate(values);
}

ParameterValue evaluateParameter(const QString &expression, long double diameter)
{
    // A blank expression is not evaluated and stays Blank, with empty text.
    if (trimmed(expression).isEmpty())
        return {};
    const calc::CalcResult result = evaluateWithDiameter(expression, diameter);
    if (!result)
        return {ParameterValue::Failed, QString::fromUtf16(FormulaErrorText)};
    return {ParameterValue::Value, calc::formatNumber(result.value, u"0.###")};
}

QStringList restoreExpressions(const QStringList &names, const QString &lines)
{
    QStringList expressions(names.size());
    // With no lines, every name keeps a null string, so restore() changes no row.
    if (trimmed(lines).isEmpty())
        return expressions;
    const QStringList list = lines.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (const QString &line : list) {
            // Only the first "=" separates, so an expression may hold "=" itself; the name part is
            // not trimmed, so "a =1" does not match "a".
            const qsizetype equals = line.indexOf(u'=');
            if (equals >= 0 && line.left(equals).compare(names[i], Qt::CaseInsensitive) == 0) {
                expressions[i] = line.mid(equals + 1);
                break;
            }
        }
    }
    return expressions;
}

bool ShapeForm::load(const ShapeRecord &shape, bool budget, QString *error)
{
    // The form counts as loaded even when the drawing fails, so its rows can still be filled in
    // and inserted.
    m_loaded = true;
    m_shapeId = shape.id;
    m_formula = shape.formula(budget);
    m_rows.clear();
    for (const QString &name : splitParameterNames(shape.parameters))
        m_rows.push_back({name, QString(), ParameterValue()});
    return m_drawing.load(shape.drawing, error);
}

void ShapeForm::setDiameter(long double diameter)
{
    m_diameter = diameter;
    for (Row &row : m_rows)
        row.value = evaluateParameter(row.expression, m_diameter);
}

void ShapeForm::setExpression(int i, const QString &expression)
{
    // The index is not checked; callers pass 0 to count() - 1.
    Row &row = m_rows[std::size_t(i)];
    row.expression = expression;
    row.value = evaluateParameter(expression, m_diameter);
}

void ShapeForm::restore(const QString &parameterLines)
{
    QStringList names;
    for (const Row &row : m_rows)
        names << row.name;
    const QStringList expressions = restoreExpressions(names, parameterLines);
    // expressions has exactly one entry per row, so the indexes line up.
    for (int i = 0; i < count(); ++i) {
        if (!expressions[i].isNull())
            setExpression(i, expressions[i]);
    }
}

std::vector<int> ShapeForm::incompleteRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i) {
        if (!m_rows[std::size_t(i)].value.usable())
            rows.push_back(i);
    }
    return rows;
}

QString ShapeForm::parameterLines() const
{
    QString lines;
    for (const Row &row : m_rows)
        lines += row.name + u'=' + row.expression + QLatin1String("\r\n");
    return lines;
}

QString ShapeForm::substitutedFormula() const
{
    QString formula = m_formula;
    for (const Row &row : m_rows) {
        // An empty name would match between every two characters.
        if (!row.name.isEmpty())
            formula.replace(row.name, row.value.text, Qt::CaseSensitive);
    }
    return trimmed(formula);
}

ShapeInsertion ShapeForm::apply()
{
    for (const Row &row : m_rows) {
        // The selection is cleared before each row so that setTextLines() reaches only this row's
        // object.
        m_drawing.clearSelection();
        if (m_drawing.selectObject(row.name))
            m_drawing.setTextLines(
                row.value.text.isEmpty() ? QStringList() : QStringList {row.value.text});
    }
    m_drawing.clearSelection();
    // The sheet keeps the drawing itself, so that it prints sharp at any size.
    return {m_shapeId, m_drawing.isEmpty() ? QByteArray() : m_drawing.toBytes(), parameterLines(),
        substitutedFormula()};
}

} // namespace library
