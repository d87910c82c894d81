// Builds SteelSpec.SPC, the steel specification table shipped beside the program, from its
// tab-separated source.
//
//   make_spec steelspec.tsv SteelSpec.SPC
//
// A source line is: code, grade type (1-4), diameter in mm, unit weight in kg/m, remark.
// Empty lines and lines starting with "#" are skipped.

#include "fileio/SafeFile.h"
#include "grid/GridClass.h"
#include "library/SpecTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

using library::SpecName;

// One source line; the diameter and weight stay as text, so the table shows them exactly as
// written.
struct Spec
{
    QString code;
    int type = 0;
    QString diameter;
    QString weight;
    QString remark;
};

// The key for duplicates and the text of the table's name column: the grade symbol for the type
// followed by the diameter, so one diameter under two types gives two names.
QString specName(const Spec &spec)
{
    return library::gradeSymbol(spec.type) + spec.diameter;
}

// A message naming the line, or empty when the line is a good specification.
QString parseLine(const QString &line, Spec &spec)
{
    // Diameters run from 1 to 999 with no leading zero; weights are unsigned decimals such as
    // "0.617", with no sign or exponent.
    static const QRegularExpression diameter(QStringLiteral("^[1-9][0-9]{0,2}$"));
    static const QRegularExpression weight(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const QStringList fields = line.split(u'\t');
    if (fields.size() != 5)
        return QStringLiteral("%1 fields, 5 expected").arg(fields.size());
    // spec is filled before the checks; a non-numeric type becomes 0 and fails the range test
    // below.
    spec = {fields[0], fields[1].toInt(), fields[2], fields[3], fields[4]};
    if (spec.code.isEmpty())
        return QStringLiteral("the code is empty");
    // Requiring one character refuses forms such as "01" or "+1", which toInt would accept.
    if (fields[1].size() != 1 || spec.type < 1 || spec.type > 4)
        return QStringLiteral("grade type \"%1\" is not 1 to 4").arg(fields[1]);
    if (!diameter.match(spec.diameter).hasMatch())
        return QStringLiteral("diameter \"%1\" is not a whole number of mm").arg(spec.diameter);
    if (!weight.match(spec.weight).hasMatch())
        return QStringLiteral("unit weight \"%1\" is not a decimal number").arg(spec.weight);
    return {};
}

// Appends specs in source order and stops at the first faulty or repeated line, naming its 1-based
// number; CR line ends and "#" lines are handled as in the card tool.
bool readSpecs(const QString &path, QList<Spec> &specs, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!QByteArrayView(bytes).isValidUtf8()) {
        error = QStringLiteral("%1 is not UTF-8 text").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    QSet<QString> names;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        Spec spec;
        QString problem = parseLine(line, spec);
        // Duplicates are judged only once a line parses, by specName, so type 1 with diameter "12"
        // listed twice is refused.
        if (problem.isEmpty() && names.contains(specName(spec)))
            problem = QStringLiteral("grade %1, diameter %2 listed twice")
                          .arg(spec.type)
                          .arg(spec.diameter);
        if (!problem.isEmpty()) {
            error = QStringLiteral("%1 line %2: %3").arg(path).arg(i + 1).arg(problem);
            return false;
        }
        names.insert(specName(spec));
        specs << spec;
    }
    return true;
}

// Row 0 is left to setupSpecTable; spec i goes to row i + 1.
void fillTable(grid::GridClass &table, const QList<Spec> &specs)
{
    library::setupSpecTable(table, int(specs.size()));
    table.beginUpdate();
    for (int row = 1; row <= specs.size(); ++row) {
        const Spec &spec = specs[row - 1];
        table.setText(library::SpecCode, row, spec.code);
        table.setText(SpecName, row, specName(spec));
        table.setText(library::SpecUnitWeight, row, spec.weight);
        table.setText(library::SpecRemark, row, spec.remark);
        table.setText(library::SpecType, row, QString::number(spec.type));
    }
    // Only when there are specs, so setFontSize never gets an empty range.
    if (!specs.isEmpty())
        table.setFontSize(QRect(SpecName, 1, 1, int(specs.size())), library::SpecNameFontSize);
    table.setCurrentCell(1, 1);
    table.endUpdate();
}

bool writeTable(const QString &path, const grid::GridClass &table, QString &error)
{
    const QByteArray bytes = table.saveToBytes();
    QString why;
    if (fileio::writeFile(path, bytes, &why))
        return true;
    error = QStringLiteral("cannot write %1: %2").arg(path, why);
    return false;
}

} // namespace

// Exits 64 for wrong arguments and 1 for a read or write fault. A source holding only comments
// still writes a table with no spec rows.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: make_spec steelspec.tsv SteelSpec.SPC\n", stderr);
        return 64;
    }
    QList<Spec> specs;
    QString error;
    grid::GridClass table;
    if (readSpecs(QString::fromLocal8Bit(argv[1]), specs, error)) {
        fillTable(table, specs);
        if (writeTable(QString::fromLocal8Bit(argv[2]), table, error))
            return 0;
    }
    std::fprintf(stderr, "make_spec: %s\n", qPrintable(error));
    return 1;
}
