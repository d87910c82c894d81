#include "Command.h"
#include "Commands.h"

#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "barlist/Columns.h"
#include "calc/NumberFormat.h"
#include "document/Document.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"
#include "library/ShapeLibrary.h"
#include "library/ShapeDrawing.h"
#include "library/ShapeForm.h"

#include <QFileInfo>

namespace cli {

using document::escapeField;

namespace {

const char *const kShapesUsage
    = "usage: bartally-cli shapes [--library FILE]\n"
      "  Prints every shape of the shape library, one line each, tab-separated: category,\n"
      "  ID, shape number, parameters, cutting formula, budget formula. Tabs, line breaks\n"
      "  and backslashes inside a field are written as \\t, \\n, \\r and \\\\.\n"
      "  --library FILE  the library to read instead of SteelData.Smk beside the program\n"
      "  Exit status: 0 success, 1 the library could not be read, 64 wrong usage.\n";

const char *const kShapeUsage
    = "usage: bartally-cli shape ID [--set NAME=EXPR]... [--dia D] [--budget] [-o OUT.jpg]\n"
      "                          [--library FILE] [--into LIST.BTL --row N]\n"
      "  Fills in the parameters of library shape ID as the shape dialog does and prints two\n"
      "  lines: the formula with the parameter values put in (what the dialog writes into\n"
      "  the row's formula cell) and its length in millimetres for the diameter D.\n"
      "  --set NAME=EXPR  expression of parameter NAME; it may use the diameter as d\n"
      "  --dia D          the bar diameter d in millimetres (0 when not given)\n"
      "  --budget         use the budget formula instead of the cutting formula\n"
      "  -o OUT.jpg       also write the picture with the values drawn in (a JPEG picture,\n"
      "                   or the SVG drawing the sheet keeps when OUT ends in .svg)\n"
      "  --library FILE   the library to read instead of SteelData.Smk beside the program\n"
      "  --into LIST.BTL --row N\n"
      "                   writes the shape into row N of the list as the shape dialog does\n"
      "                   (formula, picture, the shape and its parameters remembered, the\n"
      "                   row calculated), d being the row's diameter, and saves the list\n"
      "                   in place; the two lines are printed as well\n"
      "  Exit status: 0 success, 1 unknown shape, a parameter without a usable value, a\n"
      "  formula that fails, a row not in the list or locked, or a file that could not be\n"
      "  read or written; 64 wrong usage.\n";

} // namespace

int runShapes(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("shapes", kShapesUsage, out, err);
    if (const auto status = command.parse(
            args, {.positional = -1, .valued = {{"--library", "--library needs a value", true}}}))
        return *status;
    if (!command.positional.isEmpty())
        return command.usageError(
            QStringLiteral("unexpected argument %1").arg(command.positional.front()));
    const QString path
        = command.given("--library") ? command.value("--library") : library::shapeLibraryPath();
    library::TDataModuleFrm data(path);
    const auto categories = data.categoryNames();
    if (!categories)
        return command.failure(data.lastError());
    for (const QString &category : *categories) {
        const auto id = data.categoryId(category);
        if (!id)
            return command.failure(data.lastError());
        if (*id == 0)
            continue;
        const auto shapes = data.shapesOf(*id);
        if (!shapes)
            return command.failure(data.lastError());
        for (const library::ShapeRecord &shape : *shapes) {
            printLine(out,
                QStringList {escapeField(category), QString::number(shape.id),
                    escapeField(shape.nid), escapeField(shape.parameters),
                    escapeField(shape.cuttingFormula), escapeField(shape.budgetFormula)}
                    .join(u'\t'));
        }
    }
    return ExitOk;
}

int runShape(const QStringList &args, std::FILE *out, std::FILE *err)
{
    Command command("shape", kShapeUsage, out, err);
    if (const auto status = command.parse(args,
            {.positional = -1,
                .valued = {{"--set", "--set needs a value", true},
                    {"--dia", "--dia needs a value", true}, {"-o", "-o needs a value", true},
                    {"--library", "--library needs a value", true},
                    {"--into", "--into needs a bar list"}, {"--row", "--row needs a row number"}},
                .flags = {"--budget"},
                .negativeNumbers = true}))
        return *status;
    if (command.positional.size() > 1)
        return command.usageError(QStringLiteral("give exactly one shape ID"));
    QList<std::pair<QString, QString>> sets;
    for (const QString &set : command.values("--set")) {
        const qsizetype equals = set.indexOf(u'=');
        if (equals <= 0)
            return command.usageError(QStringLiteral("--set wants NAME=EXPR, not \"%1\"").arg(set));
        sets.append({set.left(equals), set.mid(equals + 1)});
    }
    bool isNumber = false;
    const int id = command.positional.value(0).toInt(&isNumber);
    if (!isNumber || id <= 0)
        return command.usageError(QStringLiteral("give the shape ID as a positive number"));
    const QString diameter = command.value("--dia");
    if (!diameter.isNull() && !calc::parseDecimal(diameter.trimmed()))
        return command.usageError(QStringLiteral("--dia wants a number, not \"%1\"").arg(diameter));
    const QString output = command.value("-o");
    const QString into = command.value("--into");
    int intoRow = 0;
    if (command.given("--into") != command.given("--row"))
        return command.usageError(QStringLiteral("--into and --row go together"));
    if (command.given("--into")) {
        if (!diameter.isNull())
            return command.usageError(
                QStringLiteral("--dia cannot go with --into: d is the row's diameter"));
        bool isRow = false;
        intoRow = command.value("--row").toInt(&isRow);
        if (!isRow || intoRow <= 0)
            return command.usageError(
                QStringLiteral("--row wants a row number from 1, not \"%1\"").arg(command.value("--row")));
        if (!into.endsWith(QLatin1String(".btl"), Qt::CaseInsensitive))
            return command.usageError(
                QStringLiteral("--into %1: a bar list's name ends in .BTL").arg(into));
    }
    const QString path
        = command.given("--library") ? command.value("--library") : library::shapeLibraryPath();
    // The picture written is a JPEG or, for .svg, the drawing: no other name, so that no
    // library or list can be written over by a picture.
    const QString outputSuffix = QFileInfo(output).suffix().toLower();
    if (!output.isEmpty() && outputSuffix != QLatin1String("jpg")
        && outputSuffix != QLatin1String("jpeg") && outputSuffix != QLatin1String("svg"))
        return command.usageError(
            QStringLiteral("-o %1: the name must end in .jpg, .jpeg or .svg, as the file "
                           "written is")
                .arg(output));

    document::Document doc;
    if (!into.isEmpty()) {
        if (!command.open(into, doc))
            return ExitFailure;
        if (intoRow >= doc.sheet().rowCount())
            return command.failure(QStringLiteral("%1 has no row %2 (its rows: 1 to %3)")
                                       .arg(into)
                                       .arg(intoRow)
                                       .arg(doc.sheet().rowCount() - 1));
    }

    library::TDataModuleFrm data(path);
    // The drawing is read only to be drawn into OUT or the row.
    const auto shape = data.shape(id, !output.isEmpty() || !into.isEmpty());
    if (!shape)
        return command.failure(data.lastError());
    if (!*shape)
        return command.failure(QStringLiteral("the library has no shape %1").arg(id));

    library::ShapeForm form;
    form.load(**shape, command.flag("--budget"));
    form.setDiameter(library::diameterOf(
        into.isEmpty() ? diameter : doc.sheet().text(barlist::ColDiameter, intoRow)));
    for (const auto &[name, expression] : sets) {
        int row = -1;
        for (int i = 0; i < form.count() && row < 0; ++i) {
            if (form.name(i) == name)
                row = i;
        }
        if (row < 0) {
            return command.failure(
                QStringLiteral("shape %1 has no parameter %2 (its parameters: %3)")
                    .arg(id)
                    .arg(name, (*shape)->parameters));
        }
        form.setExpression(row, expression);
    }
    for (const int row : form.incompleteRows()) {
        const library::ParameterValue value = form.value(row);
        return command.failure(value.state == library::ParameterValue::Blank
                ? QStringLiteral("parameter %1 has no value (--set %1=...)").arg(form.name(row))
                : QStringLiteral("the expression of parameter %1, \"%2\", cannot be evaluated")
                      .arg(form.name(row), form.expression(row)));
    }

    const library::ShapeInsertion insertion = output.isEmpty() && into.isEmpty()
        ? library::ShapeInsertion {form.shapeId(), {}, form.parameterLines(),
            form.substitutedFormula()}
        : form.apply();
    const calc::CalcResult length
        = library::evaluateWithDiameter(insertion.formula, form.diameter());
    if (!length)
        return command.failure(QStringLiteral("the formula \"%1\" cannot be evaluated: %2")
                                   .arg(insertion.formula, calc::faultText(length.fault)));

    if (!output.isEmpty()) {
        // The drawing as the sheet keeps it for a name ending in .svg, else a JPEG picture.
        QByteArray picture = insertion.picture;
        if (!output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            library::ShapeDrawing drawing;
            picture = drawing.load(insertion.picture) ? drawing.renderJpeg() : QByteArray();
        }
        if (picture.isEmpty())
            return command.failure(
                QStringLiteral("the drawing of shape %1 cannot be painted").arg(id));
        QString why;
        if (!fileio::writeFile(output, picture, &why))
            return command.failure(QStringLiteral("%1 cannot be written: %2").arg(output, why));
    }
    if (!into.isEmpty()) {
        const document::EditResult done = doc.edits().insertShape(intoRow, insertion);
        if (done == document::EditResult::Locked)
            return command.failure(QStringLiteral("row %1 of %2 is locked").arg(intoRow).arg(into));
        if (done != document::EditResult::Done)
            return command.failure(QStringLiteral("row %1 of %2 cannot take a shape").arg(intoRow).arg(into));
        QString why;
        if (!doc.saveAs(into, &why))
            return command.failure(why);
    }
    printLine(out, insertion.formula);
    printLine(out, calc::formatNumber(length.value, u"0.###"));
    return ExitOk;
}

} // namespace cli
