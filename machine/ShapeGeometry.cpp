/*
 * Parses a shape's machine-geometry text, such as "BF2D l=a w=90 l=b w=0", into a group and a list
 * of field keys with unevaluated expressions, and checks its structure. The expressions are later
 * evaluated for one row's parameter values and diameter. BF2D holds legs or arcs, each followed by
 * an angle. BFWE holds a helix radius with w=360, then turn counts each followed by a pitch, and
 * may carry a t= tails expression. geometryLength sums the evaluated fields into a bar length, and
 * expressionsWithUnknownNames finds expressions that use names outside the parameter list.
 */
#include "machine/ShapeGeometry.h"

#include "calc/CalcClass.h"

#include <cmath>
#include <numbers>

namespace machine {

namespace {

// Stores the reason when the caller asked for one and returns false, so a check can simply return
// fail(...).
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Legs and arcs alternate with angles; the last angle of a bar ends it at 0.
bool checkBf2d(const ShapeGeometry &g, QString *error)
{
    if (g.fields.empty())
        return fail(error, QStringLiteral("BF2D without legs"));
    if (g.fields.size() % 2 != 0)
        return fail(error, QStringLiteral("a leg or arc without its angle"));
    // Fields go in pairs from index 0: an l or an r, then a w.
    for (size_t i = 0; i < g.fields.size(); i += 2) {
        const char key = g.fields[i].key;
        if ((key != 'l' && key != 'r') || g.fields[i + 1].key != 'w')
            return fail(error, QStringLiteral("fields must be l= or r= each followed by w="));
    }
    const auto &last = g.fields[g.fields.size() - 2];
    // Only a final leg must end at an angle of exactly "0", compared as text. A final arc keeps
    // its sweep.
    if (last.key == 'l' && g.fields.back().expression.trimmed() != QLatin1String("0"))
        return fail(error, QStringLiteral("the last leg must end with w=0"));
    if (!g.tails.isEmpty())
        return fail(error, QStringLiteral("t= belongs to a BFWE helix"));
    return true;
}

bool checkBfwe(const ShapeGeometry &g, QString *error)
{
    // Requiring at least four fields means the radius and the full turn come with at least one
    // zone.
    if (g.fields.size() < 4 || g.fields[0].key != 'r' || g.fields[1].key != 'w'
        || g.fields[1].expression.trimmed() != QLatin1String("360"))
        return fail(error, QStringLiteral("BFWE starts with r= and w=360"));
    if (g.fields.size() % 2 != 0)
        return fail(error, QStringLiteral("turns without a pitch"));
    for (size_t i = 2; i < g.fields.size(); i += 2) {
        if (g.fields[i].key != 'n' || g.fields[i + 1].key != 'g')
            return fail(error, QStringLiteral("zones must be n= each followed by g="));
    }
    return true;
}

} // namespace

std::optional<ShapeGeometry> parseShapeGeometry(const QString &text, QString *error)
{
    // Whitespace is collapsed first, so fields may be separated by any run of spaces or line
    // breaks.
    const QStringList tokens = text.simplified().split(u' ', Qt::SkipEmptyParts);
    ShapeGeometry g;
    if (tokens.isEmpty()) {
        fail(error, QStringLiteral("empty"));
        return std::nullopt;
    }
    // "none" alone gives a geometry with no group and no fields.
    if (tokens.size() == 1 && tokens[0] == QLatin1String("none"))
        return g;
    if (tokens[0] != QLatin1String("BF2D") && tokens[0] != QLatin1String("BFWE")) {
        fail(error, QStringLiteral("the group must be BF2D, BFWE or none, not \"%1\"").arg(tokens[0]));
        return std::nullopt;
    }
    g.group = tokens[0].toLatin1();
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &t = tokens[i];
        // A field needs a key letter, '=' and at least one character of expression: "l=" is
        // refused and "l=a" is accepted.
        if (t.size() < 3 || t[1] != u'=' || !QStringLiteral("lwrngt").contains(t[0])) {
            fail(error, QStringLiteral("\"%1\" is no field (l=, w=, r=, n=, g= or t=)").arg(t));
            return std::nullopt;
        }
        const char key = char(t[0].unicode());
        if (key == 't') {
            if (!g.tails.isEmpty()) {
                fail(error, QStringLiteral("t= given twice"));
                return std::nullopt;
            }
            // Tails are kept apart from the fields and may stand anywhere after the group.
            g.tails = t.mid(2);
            continue;
        }
        g.fields.push_back({key, t.mid(2)});
    }
    if (!(g.group == "BF2D" ? checkBf2d(g, error) : checkBfwe(g, error)))
        return std::nullopt;
    return g;
}

std::optional<EvaluatedGeometry> evaluateShapeGeometry(const ShapeGeometry &geometry,
    const QStringList &names, const std::vector<long double> &values, long double diameter,
    QString *error)
{
    EvaluatedGeometry out;
    out.group = geometry.group;
    calc::TCalcClass calculator;
    calculator.setVariables(names + QStringList {QStringLiteral("d")});
    std::vector<long double> table = values;
    // The table is resized to the number of names, padding with zero or dropping extra values.
    // This keeps d right after the parameters, matching the variable list.
    table.resize(size_t(names.size()));
    table.push_back(diameter);
    const auto evaluate = [&](const QString &expression) -> std::optional<double> {
        calculator.setFormula(expression);
        const calc::CalcResult r = calculator.Calculate(table);
        // A failed or infinite result stops the whole evaluation, reporting the expression and the
        // calculator's reason.
        if (!r || !std::isfinite(double(r.value))) {
            fail(error,
                QStringLiteral("%1: %2").arg(expression, calc::faultText(r.fault)));
            return std::nullopt;
        }
        return double(r.value);
    };
    for (const ShapeGeometry::Field &f : geometry.fields) {
        const auto v = evaluate(f.expression);
        if (!v)
            return std::nullopt;
        out.fields.push_back({f.key, *v});
    }
    if (!geometry.tails.isEmpty()) {
        const auto v = evaluate(geometry.tails);
        if (!v)
            return std::nullopt;
        out.tails = *v;
    }
    return out;
}

double geometryLength(QByteArrayView group, const std::vector<GeometryField> &fields)
{
    constexpr double pi = std::numbers::pi;
    double length = 0;
    // For a helix, each zone adds its turn count times one turn's length, where a turn is the
    // hypotenuse of the circumference and the pitch. Radius 100 with pitch 50 gives about 630.3
    // per turn, so 10 turns add about 6303.
    if (group == "BFWE") {
        const double radius = fields.empty() ? 0 : fields[0].value;
        for (size_t i = 2; i + 1 < fields.size(); i += 2) {
            const double turn = std::hypot(2 * pi * radius, fields[i + 1].value);
            length += fields[i].value * turn;
        }
        return length;
    }
    // An arc adds its radius times the absolute angle in radians: radius 50 over 90° adds about
    // 78.5. Angles after legs add nothing.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key == 'l')
            length += fields[i].value;
        else if (fields[i].key == 'r' && i + 1 < fields.size())
            length += fields[i].value * std::fabs(fields[i + 1].value) * pi / 180;
    }
    return length;
}

QStringList expressionsWithUnknownNames(const ShapeGeometry &geometry, const QStringList &names)
{
    QStringList unknown;
    calc::TCalcClass calculator;
    calculator.setVariables(names + QStringList {QStringLiteral("d")});
    // Every variable is set to 1000, so only names the calculator does not know are reported.
    // Other faults, such as a division by zero, are ignored.
    std::vector<long double> table(size_t(names.size()) + 1, 1000);
    // Tails are checked first, then each field's expression, and empty expressions are skipped.
    auto expressions = QStringList {geometry.tails};
    for (const auto &f : geometry.fields)
        expressions << f.expression;
    for (const QString &e : expressions) {
        if (e.isEmpty())
            continue;
        calculator.setFormula(e);
        if (calculator.Calculate(table).fault == calc::CalcFault::UnknownVariable)
            unknown << e;
    }
    return unknown;
}

} // namespace machine
