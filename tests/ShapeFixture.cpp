/*
 * Builds small SQLite shape libraries for tests. makeLibrary writes a fresh file with a GjIndex
 * table of categories and a Steel table of shapes, inserting the records in the order given. A
 * shape with no drawing gets one from drawingWith, which lays one SVG text element per parameter
 * name over a single bar line. makeSmallLibrary is makeLibrary with three shapes in two
 * categories. After the first failing statement the rest are skipped, and the failure shows as a
 * warning and a false result.
 */
#include "ShapeFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QUuid>

namespace shapefixture {

QByteArray drawingWith(const QStringList &names)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"150\" height=\"66\" "
                     "viewBox=\"0 0 150 66\">\n"
                     "<rect width=\"150\" height=\"66\" fill=\"#ffffff\"/>\n"
                     "<polyline points=\"10,40 140,40\" stroke=\"#000000\" stroke-width=\"2.2\" "
                     "fill=\"none\"/>\n";
    // Text elements start at x=20 and move 30 to the right per name: "A;B" puts A at 20 and B at
    // 50, and a fifth name sits at 140, near the right edge of the 150-wide view box.
    int x = 20;
    for (const QString &name : names) {
        svg += "<text id=\"" + name.toUtf8() + "\" x=\"" + QByteArray::number(x)
            + "\" y=\"30\" font-family=\"sans-serif\" font-size=\"10\">" + name.toUtf8()
            + "</text>\n";
        x += 30;
    }
    return svg + "</svg>\n";
}

bool makeLibrary(
    const QString &path, const std::vector<Category> &categories, const std::vector<Shape> &shapes)
{
    // Removing any earlier file lets the tables be created in an empty database; on an existing
    // library the "create table" statements would fail.
    QFile::remove(path);
    // A fresh connection name keeps this connection apart from any other connection open in the
    // process, the default one included.
    const QString connection = QUuid::createUuid().toString();
    bool ok = true;
    {
        // The database and query live in this inner block so both are gone before removeDatabase
        // runs below; Qt warns when a connection is removed while objects still use it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        // Runs a statement only while ok still holds, so after the first failure nothing more is
        // executed; the failing SQL and the driver's error are logged.
        const auto run = [&](const QString &sql) {
            if (ok && !query.exec(sql)) {
                qWarning() << sql << query.lastError().text();
                ok = false;
            }
        };
        run(QStringLiteral("create table GjIndex (ID integer, Name text)"));
        run(QStringLiteral("create table Steel (ID integer, TID integer, NID text, OLE blob, "
                           "XLFormula text, YSFormula text, Parameters text)"));
        for (const Category &c : categories) {
            // Each record is prepared again. Once ok is false the && skips both prepare and exec,
            // and the bound values are simply dropped.
            ok = ok && query.prepare(QStringLiteral("insert into GjIndex values (?, ?)"));
            query.addBindValue(c.id);
            query.addBindValue(c.name);
            ok = ok && query.exec();
        }
        for (const Shape &s : shapes) {
            ok = ok
                && query.prepare(QStringLiteral("insert into Steel values (?, ?, ?, ?, ?, ?, ?)"));
            query.addBindValue(s.id);
            query.addBindValue(s.categoryId);
            query.addBindValue(s.nid);
            // An empty drawing is generated from the semicolon-separated parameters: "A;B" gives
            // text objects A and B. Empty pieces are skipped, so an empty parameter list gives a
            // drawing with no text.
            query.addBindValue(s.drawing.isEmpty()
                    ? drawingWith(s.parameters.split(u';', Qt::SkipEmptyParts))
                    : s.drawing);
            query.addBindValue(s.cutting);
            query.addBindValue(s.budget);
            query.addBindValue(s.parameters);
            ok = ok && query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        qWarning("could not write the shape library %s", qPrintable(path));
    return ok;
}

bool makeSmallLibrary(const QString &path)
{
    // Each shape reads as id, category id, nid, parameters, cutting formula, budget formula and
    // drawing; every drawing here is empty, so all three are generated.
    return makeLibrary(path, {{1, QStringLiteral("直筋")}, {5, QStringLiteral("箍筋")}},
        {{1, 1, QStringLiteral("01"), QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("L"),
             {}},
            {2, 1, QStringLiteral("02"), QStringLiteral("A;B"), QStringLiteral("A+2*B"),
                QStringLiteral("A+B+B"), {}},
            {41, 5, QStringLiteral("41"), QStringLiteral("B;H"), QStringLiteral("2*(B+H)-6*d"),
                QStringLiteral("2*(B+H)"), {}}});
}

} // namespace shapefixture
