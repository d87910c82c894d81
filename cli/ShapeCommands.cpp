#include "ShapeCommands.h"

#include "CalcCommand.h"
#include "DocumentCommands.h"

#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"
#include "document/TsvText.h"
#include "fileio/SafeFile.h"
#include "library/DataModule.h"
#include "library/ShapeDrawing.h"
#include "library/ShapeForm.h"

#include <QFileInfo>

namespace cli {

const char *const kShapesUsage
    = "usage: bartally-cli shapes [--library FILE]\n"
      "  Prints every shape of the shape library, one line each, tab-separated: category,\n"
      "  ID, shape number, parameters, cutting formula, budget formula. Tabs, line breaks\n"
      "  and backslashes inside a field are written as \\t, \\n, \\r and \\\\.\n"
      "  --library FILE  the library to read instead of SteelData.Smk beside the program\n"
      "  Exit status: 0 success, 1 the library could not be read, 64 wrong usage.\n";

const char *const kShapeUsage
    = "usage: bartally-cli shape ID [--set NAME=EXPR]... [--dia D] [--budget] [-o OUT.jpg]\n"
      "                          [--library FILE]\n"
      "  Fills in the parameters of library shape ID as the shape dialog does and prints two\n"
      "  lines: the formula with the parameter values put in (what the dialog writes into\n"
      "  the row's formula cell) and its length in millimetres for the diameter D.\n"
      "  --set NAME=EXPR  expression of parameter NAME; it may use the diameter as d\n"
      "  --dia D          the bar diameter d in millimetres (0 when not given)\n"
      "  --budget         use the budget formula instead of the cutting formula\n"
      "  -o OUT.jpg       also write the picture with the values drawn in (a JPEG picture,\n"
      "                   or the SVG drawing the sheet keeps when OUT ends in .svg)\n"
      "  --library FILE   the library to read instead of SteelData.Smk beside the program\n"
      "  Exit status: 0 success, 1 unknown shape, a parameter without a usable value, a\n"
      "  formula that fails, or a file that could not be read or written; 64 wrong usage.\n";

namespace {

struct Messages
{
    const char *command;
    const char *usage;
    std::FILE *err;

    int failure(const QString &problem) const
    {
        printLine(err, QStringLiteral("bartally-cli %1: %2").arg(QLatin1String(command), problem));
        return ExitFailure;
    }
    int usageError(const QString &problem) const
    {
        failure(problem);
        std::fputs(usage, err);
        return ExitUsage;
    }
};

} // namespace

int runShapes(const QStringList &args, std::FILE *out, std::FILE *err)
{
    const Messages m {"shapes", kShapesUsage, err};
    QString path = library::shapeLibraryPath();
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--library")) {
            if (i + 1 >= args.size())
                return m.usageError(QStringLiteral("--library needs a value"));
            path = args[++i];
        } else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            std::fputs(kShapesUsage, out);
            return ExitOk;
        } else {
            return m.usageError(QStringLiteral("unexpected argument %1").arg(args[i]));
        }
    }
    library::TDataModuleFrm data(path);
    const auto categories = data.categoryNames();
    if (!categories)
        return m.failure(data.lastError());
    for (const QString &category : *categories) {
        const auto id = data.categoryId(category);
        if (!id)
            return m.failure(data.lastError());
        if (*id == 0)
            continue;
        const auto shapes = data.shapesOf(*id);
        if (!shapes)
            return m.failure(data.lastError());
        for (const library::ShapeRecord &shape : *shapes) {
            printLine(out,
                QStringList {document::escapeField(category), QString::number(shape.id),
                    document::escapeField(shape.nid), document::escapeField(shape.parameters),
                    document::escapeField(shape.cuttingFormula),
                    document::escapeField(shape.budgetFormula)}
                    .join(u'\t'));
        }
    }
    return ExitOk;
}

int runShape(const QStringList &args, std::FILE *out, std::FILE *err)
{
    const Messages m {"shape", kShapeUsage, err};
    QString path = library::shapeLibraryPath();
    QString idText;
    QString output;
    QString diameter;
    bool budget = false;
    QList<std::pair<QString, QString>> sets;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kShapeUsage, out);
            return ExitOk;
        } else if (arg == QLatin1String("--budget")) {
            budget = true;
        } else if (arg == QLatin1String("--library") || arg == QLatin1String("--dia")
            || arg == QLatin1String("-o") || arg == QLatin1String("--set")) {
            if (!hasValue)
                return m.usageError(QStringLiteral("%1 needs a value").arg(arg));
            const QString &value = args[++i];
            if (arg == QLatin1String("--library")) {
                path = value;
            } else if (arg == QLatin1String("--dia")) {
                diameter = value;
            } else if (arg == QLatin1String("-o")) {
                output = value;
            } else {
                const qsizetype equals = value.indexOf(u'=');
                if (equals <= 0)
                    return m.usageError(
                        QStringLiteral("--set wants NAME=EXPR, not \"%1\"").arg(value));
                sets.append({value.left(equals), value.mid(equals + 1)});
            }
        } else if (arg.startsWith(u'-') && arg.size() > 1 && !arg[1].isDigit()) {
            return m.usageError(QStringLiteral("unknown option %1").arg(arg));
        } else if (idText.isNull()) {
            idText = arg;
        } else {
            return m.usageError(QStringLiteral("give exactly one shape ID"));
        }
    }
    bool isNumber = false;
    const int id = idText.toInt(&isNumber);
    if (!isNumber || id <= 0)
        return m.usageError(QStringLiteral("give the shape ID as a positive number"));
    if (!diameter.isNull() && !calc::parseDecimal(diameter.trimmed()))
        return m.usageError(QStringLiteral("--dia wants a number, not \"%1\"").arg(diameter));
    // The picture written is a JPEG or, for .svg, the drawing: no other name, so that no
    // library or list can be written over by a picture.
    const QString outputSuffix = QFileInfo(output).suffix().toLower();
    if (!output.isEmpty() && outputSuffix != QLatin1String("jpg")
        && outputSuffix != QLatin1String("jpeg") && outputSuffix != QLatin1String("svg"))
        return m.usageError(
            QStringLiteral("-o %1: the name must end in .jpg, .jpeg or .svg, as the file written is")
                .arg(output));

    library::TDataModuleFrm data(path);
    // The drawing is read only to be drawn into OUT.
    const auto shape = data.shape(id, !output.isEmpty());
    if (!shape)
        return m.failure(data.lastError());
    if (!*shape)
        return m.failure(QStringLiteral("the library has no shape %1").arg(id));

    library::ShapeForm form;
    form.load(**shape, budget);
    form.setDiameter(library::diameterOf(diameter));
    for (const auto &[name, expression] : sets) {
        int row = -1;
        for (int i = 0; i < form.count() && row < 0; ++i) {
            if (form.name(i) == name)
                row = i;
        }
        if (row < 0) {
            return m.failure(QStringLiteral("shape %1 has no parameter %2 (its parameters: %3)")
                                 .arg(id)
                                 .arg(name, (*shape)->parameters));
        }
        form.setExpression(row, expression);
    }
    for (const int row : form.incompleteRows()) {
        const library::ParameterValue value = form.value(row);
        return m.failure(value.state == library::ParameterValue::Blank
                ? QStringLiteral("parameter %1 has no value (--set %1=...)").arg(form.name(row))
                : QStringLiteral("the expression of parameter %1, \"%2\", cannot be evaluated")
                      .arg(form.name(row), form.expression(row)));
    }

    const library::ShapeInsertion insertion = output.isEmpty()
        ? library::ShapeInsertion {form.shapeId(), {}, form.parameterLines(),
            form.substitutedFormula()}
        : form.apply();
    const calc::CalcResult length
        = library::evaluateWithDiameter(insertion.formula, form.diameter());
    if (!length)
        return m.failure(QStringLiteral("the formula \"%1\" cannot be evaluated: %2")
                             .arg(insertion.formula, calc::faultText(length.fault)));

    if (!output.isEmpty()) {
        // The drawing as the sheet keeps it for a name ending in .svg, else a JPEG picture.
        QByteArray picture = insertion.picture;
        if (!output.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            library::ShapeDrawing drawing;
            picture = drawing.load(insertion.picture) ? drawing.renderJpeg() : QByteArray();
        }
        if (picture.isEmpty())
            return m.failure(QStringLiteral("the drawing of shape %1 cannot be painted").arg(id));
        QString why;
        if (!fileio::writeFile(output, picture, &why))
            return m.failure(QStringLiteral("%1 cannot be written: %2").arg(output, why));
    }
    printLine(out, insertion.formula);
    printLine(out, calc::formatNumber(length.value, u"0.###"));
    return ExitOk;
}

} // namespace cli
