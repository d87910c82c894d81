/*
 * Reads a tab-separated manifest of shape categories, shapes and machine geometries, checks each
 * shape against its drawing and its formulas, and writes the result into a new SQLite library.
 * readManifest walks the file line by line, reads each shape's drawing from a file beside the
 * manifest, and appends every fault it finds to the caller's list instead of stopping; checkShape
 * and checkMachineGeometry supply the per-shape faults. Order in the manifest matters: a shape
 * must come after its category, and a machine record after its shape. writeLibrary builds the
 * whole library under a ".part" name and renames it over the target only when every statement
 * succeeded.
 */
#include "ShapeManifest.h"

#include "calc/CalcClass.h"
#include "library/ShapeDrawing.h"
#include "library/ShapeForm.h"
#include "machine/ShapeGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace shapes {

namespace {

// Trial values for the formula checks: every parameter is set to 1000 and d to 20.
constexpr long double TrialValue = 1000;
constexpr long double TrialDiameter = 20;

// Gives nothing for text that is not a whole number and for zero or negatives, so "12" gives 12
// while "0", "-3" and "x" give nothing.
std::optional<int> positiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

// The formula's value with the parameters as variables, or the fault.
calc::CalcResult evaluateWithNames(const QString &formula, const QStringList &names)
{
    // The variables are the parameters followed by d, and the values keep that order: for
    // parameters {A, B} this is A=1000, B=1000, d=20.
    calc::TCalcClass calculator;
    calculator.setFormula(formula);
    calculator.setVariables(names + QStringList {QStringLiteral("d")});
    std::vector<long double> values(std::size_t(names.size()), TrialValue);
    values.push_back(TrialDiameter);
    return calculator.Calculate(values);
}

// The formula as the parameter dialog writes it into a sheet row, with d still a name.
calc::CalcResult evaluateAsInserted(const library::ShapeRecord &shape, bool budget)
{
    // The budget flag picks which of the shape's two formulas the form loads; every parameter
    // field is then filled with the text 1000, so the substituted result should equal
    // evaluateWithNames for the same formula.
    library::ShapeForm form;
    form.load(shape, budget);
    for (int i = 0; i < form.count(); ++i)
        form.setExpression(i, QStringLiteral("1000"));
    return library::evaluateWithDiameter(form.substitutedFormula(), TrialDiameter);
}

} // namespace

QStringList checkShape(const library::ShapeRecord &shape)
{
    QStringList faults;
    const QStringList names = library::splitParameterNames(shape.parameters);
    QSet<QString> seen;
    // An empty name, or d or pi in any case, is refused and skips the other checks for that name;
    // d is already the diameter variable that the evaluations append.
    for (const QString &name : names) {
        if (name.isEmpty() || name.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("pi"), Qt::CaseInsensitive) == 0) {
            faults << QStringLiteral("parameter name \"%1\" cannot be used").arg(name);
            continue;
        }
        // A repeated name is reported once for each extra listing, and the containment loop below
        // ignores an identical name.
        if (seen.contains(name))
            faults << QStringLiteral("parameter %1 is listed twice").arg(name);
        seen.insert(name);
        // A name found inside another is reported once per containing name, for example L inside
        // L1.
        for (const QString &other : names) {
            if (other != name && !other.isEmpty() && other.contains(name))
                faults << QStringLiteral("parameter %1 is part of parameter %2").arg(name, other);
        }
    }

    // Each parameter needs a drawing object of the same name whose text is exactly that one line.
    library::ShapeDrawing drawing;
    QString why;
    if (!drawing.load(shape.drawing, &why)) {
        faults << QStringLiteral("drawing: %1").arg(why);
    } else {
        for (const QString &name : names) {
            if (!drawing.hasObject(name))
                faults << QStringLiteral("parameter %1 has no object in the drawing").arg(name);
            else if (drawing.textLines(name) != QStringList {name})
                faults << QStringLiteral("the drawing object %1 is not a text showing \"%1\"")
                              .arg(name);
        }
    }

    // Holds references to the shape's two formulas so both go through the same checks; budget
    // chooses the formula that evaluateAsInserted loads.
    const struct
    {
        const char *what;
        bool budget;
        const QString &formula;
    } formulas[] = {{"cutting formula", false, shape.cuttingFormula},
        {"budget formula", true, shape.budgetFormula}};
    for (const auto &f : formulas) {
        if (f.formula.trimmed().isEmpty()) {
            faults << QStringLiteral("%1 is empty").arg(QLatin1String(f.what));
            continue;
        }
        const calc::CalcResult named = evaluateWithNames(f.formula, names);
        // An unknown name gets its own message, and continue skips the inserted-form comparison,
        // which could not match anyway.
        if (named.fault == calc::CalcFault::UnknownVariable) {
            faults << QStringLiteral("%1 \"%2\" uses a name that is not a parameter")
                          .arg(QLatin1String(f.what), f.formula);
            continue;
        }
        if (!named) {
            faults << QStringLiteral(
                "%1 \"%2\" does not evaluate with every parameter 1000 and d 20: %3")
                          .arg(QLatin1String(f.what), f.formula, calc::faultText(named.fault));
            continue;
        }
        const calc::CalcResult inserted = evaluateAsInserted(shape, f.budget);
        // The tolerance is relative, 1e-9 times (1 + |value|): for a value of 2000 the two results
        // may differ by about 2e-6.
        if (!inserted
            || std::fabs(inserted.value - named.value) > 1e-9L * (1 + std::fabs(named.value)))
            faults << QStringLiteral(
                "%1 \"%2\" does not write its parameters exactly as they are named")
                          .arg(QLatin1String(f.what), f.formula);
    }
    return faults;
}

QStringList checkMachineGeometry(
    const library::ShapeRecord &shape, const QString &geometry, const QString &example)
{
    QString why;
    const auto parsed = machine::parseShapeGeometry(geometry, &why);
    // A geometry that does not parse gets only this fault, since the later checks need the parsed
    // form.
    if (!parsed)
        return {QStringLiteral("machine geometry: %1").arg(why)};
    const QStringList names = library::splitParameterNames(shape.parameters);
    QStringList faults;
    for (const QString &e : machine::expressionsWithUnknownNames(*parsed, names))
        faults << QStringLiteral("machine geometry \"%1\" uses a name that is not a parameter").arg(e);
    // The example: every parameter and d given a number.
    std::vector<long double> values(size_t(names.size()), 0);
    QSet<QString> given;
    long double diameter = 0;
    for (const QString &item : example.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        bool ok = false;
        // An item with no '=' or with '=' first gives ok false and is reported, so "=5" and "A"
        // both fail; a name given twice keeps its last value.
        const long double value = equals > 0 ? item.mid(equals + 1).toDouble(&ok) : 0;
        const QString name = item.left(equals);
        if (!ok) {
            faults << QStringLiteral("example item \"%1\" is not name=number").arg(item);
            continue;
        }
        given.insert(name);
        if (name == QLatin1String("d"))
            diameter = value;
        else if (const qsizetype i = names.indexOf(name); i >= 0)
            values[size_t(i)] = value;
        else
            faults << QStringLiteral("example names %1, which is no parameter").arg(name);
    }
    // Every parameter and d must appear in the example, or a fault is recorded for each one that
    // is missing.
    for (const QString &name : names + QStringList {QStringLiteral("d")}) {
        if (!given.contains(name))
            faults << QStringLiteral("the example gives no value for %1").arg(name);
    }
    // Any fault so far, or a parsed geometry that is not describable, ends the check before
    // evaluation; in the second case the list may be empty.
    if (!faults.isEmpty() || !parsed->describable())
        return faults;
    const auto evaluated = machine::evaluateShapeGeometry(*parsed, names, values, diameter, &why);
    if (!evaluated)
        return {QStringLiteral("machine geometry does not evaluate with the example: %1").arg(why)};
    calc::TCalcClass calculator;
    calculator.setVariables(names + QStringList {QStringLiteral("d")});
    calculator.setFormula(shape.budgetFormula);
    std::vector<long double> table = values;
    table.push_back(diameter);
    const calc::CalcResult budget = calculator.Calculate(table);
    // The machine length is the length of the evaluated geometry plus the tails, compared below
    // with the budget formula at the same values.
    const double legs = machine::geometryLength(evaluated->group, evaluated->fields) + evaluated->tails;
    if (!budget)
        return {QStringLiteral("the budget formula does not evaluate with the example")};
    // The allowed gap is the larger of 1 mm and 0.5% of the budget length: 15 mm for a budget of
    // 3000 mm and 1 mm for 100 mm.
    const double tolerance = std::max(1.0, 0.005 * double(budget.value));
    if (std::fabs(legs - double(budget.value)) > tolerance)
        return {QStringLiteral("machine geometry with the example is %1 mm long, the budget formula "
                               "%2 mm")
                    .arg(legs, 0, 'f', 1)
                    .arg(double(budget.value), 0, 'f', 1)};
    return {};
}

// Never stops at a fault: every line is checked, errors carry path and line, and the manifest is
// returned even when errors were added.
Manifest readManifest(const QString &path, QStringList &errors)
{
    Manifest manifest;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors << QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return manifest;
    }
    const QDir folder = QFileInfo(path).dir();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QSet<int> categoryIds;
    QSet<QString> categoryNames;
    QSet<int> shapeIds;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Dropping a trailing carriage return lets files with CRLF line endings split cleanly on
        // tabs.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a '#' in the first column starts a comment; an indented '#' line is read as a
        // record and will be reported as unknown.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(i + 1);
        const QStringList fields = line.split(u'\t');
        if (fields[0] == QLatin1String("category")) {
            const auto id = fields.size() == 3 ? positiveNumber(fields[1]) : std::nullopt;
            if (!id || fields[2].trimmed().isEmpty()) {
                errors << where
                        + QStringLiteral("a category is: category, ID (a positive number), name");
                continue;
            }
            // A repeated ID or name is reported but still recorded, so shapes that refer to it do
            // not also get a missing-category error.
            if (categoryIds.contains(*id) || categoryNames.contains(fields[2]))
                errors << where
                        + QStringLiteral("category %1 \"%2\" is given twice")
                              .arg(*id)
                              .arg(fields[2]);
            categoryIds.insert(*id);
            categoryNames.insert(fields[2]);
            manifest.categories.push_back({*id, fields[2]});
        } else if (fields[0] == QLatin1String("shape")) {
            // Every shape line needs exactly nine tab fields, so an empty formula must still keep
            // its tab.
            if (fields.size() != 9) {
                errors << where
                        + QStringLiteral("a shape has 9 fields: shape, ID, TID, NID, name, file, "
                                         "parameters, cutting formula, budget formula");
                continue;
            }
            ManifestShape shape;
            shape.line = int(i + 1);
            const auto id = positiveNumber(fields[1]);
            const auto category = positiveNumber(fields[2]);
            if (!id || !category) {
                errors << where + QStringLiteral("ID and TID must be positive numbers");
                continue;
            }
            if (shapeIds.contains(*id))
                errors << where + QStringLiteral("shape ID %1 is given twice").arg(*id);
            shapeIds.insert(*id);
            // A shape whose category is missing is reported but still kept in the manifest.
            if (!categoryIds.contains(*category))
                errors << where
                        + QStringLiteral("category %1 is not listed before it").arg(*category);
            shape.record.id = *id;
            shape.record.categoryId = *category;
            shape.record.nid = fields[3];
            shape.name = fields[4];
            shape.file = fields[5];
            shape.record.parameters = fields[6];
            shape.record.cuttingFormula = fields[7];
            shape.record.budgetFormula = fields[8];
            if (shape.record.nid.trimmed().isEmpty())
                errors << where + QStringLiteral("the shape number (NID) is empty");
            // The drawing path is taken relative to the manifest's folder; a missing or unreadable
            // drawing drops the shape, so a later machine record for it reports that the shape is
            // not listed.
            QFile drawing(folder.filePath(shape.file));
            if (shape.file.isEmpty() || !drawing.open(QIODevice::ReadOnly)) {
                errors << where + QStringLiteral("drawing %1 cannot be read").arg(shape.file);
                continue;
            }
            shape.record.drawing = drawing.readAll();
            for (const QString &fault : checkShape(shape.record))
                errors << where
                        + QStringLiteral("shape %1 (%2): %3")
                              .arg(shape.record.nid, shape.name, fault);
            manifest.shapes.push_back(shape);
        } else if (fields[0] == QLatin1String("machine")) {
            const auto id = fields.size() == 4 ? positiveNumber(fields[1]) : std::nullopt;
            if (!id) {
                errors << where
                        + QStringLiteral("a machine record has 4 fields: machine, ID, example, "
                                         "geometry");
                continue;
            }
            ManifestShape *shape = nullptr;
            // No break here: if a shape ID was given twice, the machine record attaches to the
            // last shape with that ID.
            for (ManifestShape &s : manifest.shapes) {
                if (s.record.id == *id)
                    shape = &s;
            }
            if (!shape) {
                errors << where + QStringLiteral("shape %1 is not listed before it").arg(*id);
                continue;
            }
            // A second machine record is reported, yet its example and geometry replace those of
            // the first.
            if (!shape->machine.isEmpty())
                errors << where + QStringLiteral("shape %1 has two machine records").arg(*id);
            shape->example = fields[2];
            shape->machine = fields[3];
            for (const QString &fault :
                checkMachineGeometry(shape->record, shape->machine, shape->example))
                errors << where
                        + QStringLiteral("shape %1 (%2): %3")
                              .arg(shape->record.nid, shape->name, fault);
        } else {
            errors << where + QStringLiteral("unknown record \"%1\"").arg(fields[0]);
        }
    }
    // A manifest without any category is an error even when no line was faulty.
    if (manifest.categories.empty())
        errors << QStringLiteral("%1: no category").arg(path);
    return manifest;
}

bool writeLibrary(const Manifest &manifest, const QString &path, QString &error)
{
    const QString temporary = path + QStringLiteral(".part");
    // Removing a leftover from an earlier failed run matters because the create table statements
    // fail on a file that already holds these tables.
    QFile::remove(temporary);
    // A fresh connection name keeps this connection apart from any other entry in QSqlDatabase's
    // named registry.
    const QString connection = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temporary);
        QSqlQuery query(db);
        // Only the first error is kept; once ok is false, exec and both insert loops skip all
        // later steps.
        const auto fail = [&](const QString &why) {
            if (ok)
                error = why;
            ok = false;
        };
        if (!db.open())
            fail(db.lastError().text());
        const auto exec = [&](const QString &sql) {
            if (ok && !query.exec(sql))
                fail(query.lastError().text());
        };
        // GjIndex holds the categories, Steel the shapes with their drawing bytes and formulas,
        // and Machine a geometry only for shapes that have a machine record.
        exec(QStringLiteral("create table GjIndex (ID integer not null, Name text not null)"));
        exec(QStringLiteral("create table Steel (ID integer primary key, TID integer not null, "
                            "NID text not null, OLE blob, XLFormula text, YSFormula text, "
                            "Parameters text)"));
        exec(QStringLiteral("create index SteelTID on Steel (TID)"));
        exec(QStringLiteral("create table Machine (ID integer primary key, Geometry text not null)"));
        // All inserts go into one transaction, so they reach the file only on the commit below.
        if (ok && !db.transaction())
            fail(db.lastError().text());
        for (const Category &c : manifest.categories) {
            if (!ok)
                break;
            query.prepare(QStringLiteral("insert into GjIndex (ID, Name) values (?, ?)"));
            query.addBindValue(c.id);
            query.addBindValue(c.name);
            if (!query.exec())
                fail(query.lastError().text());
        }
        for (const ManifestShape &s : manifest.shapes) {
            if (!ok)
                break;
            query.prepare(
                QStringLiteral("insert into Steel (ID, TID, NID, OLE, XLFormula, YSFormula, "
                               "Parameters) values (?, ?, ?, ?, ?, ?, ?)"));
            query.addBindValue(s.record.id);
            query.addBindValue(s.record.categoryId);
            query.addBindValue(s.record.nid);
            query.addBindValue(s.record.drawing);
            query.addBindValue(s.record.cuttingFormula);
            query.addBindValue(s.record.budgetFormula);
            query.addBindValue(s.record.parameters);
            if (!query.exec())
                fail(query.lastError().text());
            if (ok && !s.machine.isEmpty()) {
                query.prepare(QStringLiteral("insert into Machine (ID, Geometry) values (?, ?)"));
                query.addBindValue(s.record.id);
                query.addBindValue(s.machine);
                if (!query.exec())
                    fail(query.lastError().text());
            }
        }
        if (ok && !db.commit())
            fail(db.lastError().text());
        // The query and database handles live in this inner block so they are gone before
        // removeDatabase runs, which needs no open handle on that connection.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok) {
        // Replaces the old library in one step, so a failure leaves it as it was.
        std::error_code failure;
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
            QFile::encodeName(path).toStdString(), failure);
        // When the rename fails, the old library at path stays as it was and the new file is
        // deleted below.
        if (failure) {
            error = QStringLiteral("cannot replace %1: %2")
                        .arg(path, QString::fromLocal8Bit(failure.message()));
            ok = false;
        }
    }
    // Any failure, from opening the database through the rename, leaves no ".part" file behind.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

} // namespace shapes
