/*
 * Turns each bar row of a grid sheet into one BVBS record. The geometry comes from the library
 * shape the row remembers, or is a straight bar when the formula is a bare number. RowRecords
 * reads the row's cells, checks mark, diameter, length, count and grade, and calls geometryOf,
 * which caches library shapes by id and checks that the row's length still matches the shape's
 * formulas. A failing geometry makes the record header-only, while a failing header value refuses
 * the row. exportRecords runs record() over every row and collects bytes, counts and notes,
 * reportLines phrases them, and tagCodeSource serves the same records lazily to tag printing.
 */
#include "machine/RowRecords.h"

#include "barlist/Columns.h"
#include "calc/CalcClass.h"
#include "calc/Decimal.h"
#include "grid/GridClass.h"
#include "library/ShapeForm.h"
#include "library/ShapeLibrary.h"

#include <cmath>
#include <memory>

using namespace barlist;

namespace machine {

namespace {

// Parses the trimmed cell as a decimal. Blank or non-numeric text gives nothing.
std::optional<double> numberIn(const grid::GridClass &sheet, int column, int row)
{
    const auto value = calc::parseDecimal(sheet.textView(column, row).trimmed());
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

// A grade matches slot i either as that slot's single symbol character or as the slot's configured
// name, ignoring case. Slots are tried first to last, and -1 means neither matched.
int gradeIndex(const QString &grade, const BvbsSettings &settings)
{
    for (int i = 0; i < int(GradeSymbols.size()); ++i) {
        if (grade.size() == 1 && grade[0].unicode() == GradeSymbols[size_t(i)])
            return i;
        if (grade.compare(settings.grades[size_t(i)], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Only the first of the three header faults is kept, checked in the order project, drawing,
// revision. While it is set, record() refuses every row.
RowRecords::RowRecords(const BvbsSettings &settings, library::TDataModuleFrm *library)
    : m_settings(settings)
    , m_library(library)
{
    const std::pair<QString, QString> header[] = {{QStringLiteral("工程代号"), settings.project},
        {QStringLiteral("图号"), settings.drawing}, {QStringLiteral("版本"), settings.index}};
    for (const auto &[what, value] : header) {
        if (m_headerFault.isEmpty())
            m_headerFault = headerValueFault(what, value);
    }
}

bool RowRecords::hasRecord(const grid::GridClass &sheet, int row)
{
    // Fixed rows and rows past the end never count. Neither do rows whose diameter cell is blank
    // or whose shape column holds a negative value.
    return row >= sheet.fixedRows() && row < sheet.rowCount()
        && !sheet.textView(ColDiameter, row).trimmed().isEmpty()
        && sheet.value(ColShape, row) >= 0;
}

const RowRecords::Shape &RowRecords::shape(int id)
{
    // Every lookup is cached by id, failed or not, so a shape missing from the library is queried
    // only once per RowRecords.
    auto it = m_shapes.find(id);
    if (it != m_shapes.end())
        return *it;
    Shape s;
    if (!m_library) {
        s.fault = QStringLiteral("没有钢筋图库，无法得到图形 %1 的加工形状").arg(id);
    } else if (const auto record = m_library->shape(id, false); !record) {
        s.fault = m_library->lastError();
    } else if (!*record) {
        s.fault = QStringLiteral("钢筋图库中没有图形 %1").arg(id);
    } else if (const auto text = m_library->machineGeometry(id); !text) {
        s.fault = m_library->lastError();
    } else if (text->trimmed().isEmpty()) {
        s.fault = QStringLiteral("图形 %1（%2）没有加工形状数据").arg(id).arg((*record)->nid);
    } else {
        QString why;
        s.geometry = parseShapeGeometry(*text, &why);
        s.names = library::splitParameterNames((*record)->parameters);
        s.formulas[0] = (*record)->cuttingFormula;
        s.formulas[1] = (*record)->budgetFormula;
        s.nid = (*record)->nid;
        if (!s.geometry)
            s.fault = QStringLiteral("图形 %1（%2）的加工形状数据有误：%3")
                          .arg(id)
                          .arg((*record)->nid, why);
        else if (!s.geometry->describable())
            s.fault = QStringLiteral("图形 %1（%2）无法用加工数据记录描述（如立体形状）")
                          .arg(id)
                          .arg((*record)->nid);
    }
    return *m_shapes.insert(id, std::move(s));
}

// The geometry of the row, or why it has none.
QString RowRecords::geometryOf(const grid::GridClass &sheet, int row, double diameter,
    double length, QByteArray &group, std::vector<GeometryField> &fields, double &tails)
{
    bool isId = false;
    // A missing or non-positive shape id means the row was not made from a library shape.
    const int id = sheet.text(ColShapeId, row).trimmed().toInt(&isId);
    if (!isId || id <= 0) {
        // Without a remembered shape only a plain length says what the bar is: straight.
        const auto length = calc::parseDecimal(sheet.textView(ColFormula, row).trimmed());
        if (!length)
            return QStringLiteral("不是钢筋图库中的图形，计算式也不是单一数值，无法确定形状");
        // The formula's own number, not the length column, becomes the single leg: a formula of
        // 2400 gives l=2400 w=0. Tails stay as the caller set them.
        group = "BF2D";
        fields = {{'l', double(*length)}, {'w', 0}};
        return {};
    }
    const Shape &s = shape(id);
    if (!s.geometry || !s.geometry->describable())
        return s.fault;
    const QStringList expressions
        = library::restoreExpressions(s.names, sheet.text(ColParameters, row));
    std::vector<long double> values;
    for (qsizetype i = 0; i < s.names.size(); ++i) {
        const calc::CalcResult v = library::evaluateWithDiameter(expressions[i], diameter);
        if (expressions[i].isNull() || !v)
            return QStringLiteral("图形参数 %1 没有可用的值").arg(s.names[i]);
        values.push_back(v.value);
    }
    // The row must still be the shape: a list from elsewhere, or one edited before rows
    // forgot their shapes on a new formula, may remember a shape its formula no longer is.
    bool same = false;
    calc::TCalcClass calculator;
    calculator.setVariables(s.names + QStringList {QStringLiteral("d")});
    std::vector<long double> table = values;
    table.push_back(diameter);
    // Either the cutting formula or the budget formula may match. Example: a row of 2.345 m
    // arrives as 2345 mm. A formula result of 2345.4 differs by 0.4 and matches, while 2346.0 does
    // not.
    for (const QString &formula : s.formulas) {
        calculator.setFormula(formula);
        const calc::CalcResult shapeLength = calculator.Calculate(table);
        // The sheet keeps the length in metres to the millimetre.
        same = same || (shapeLength && std::fabs(double(shapeLength.value) - length) <= 0.6);
    }
    if (!same)
        return QStringLiteral("断料尺寸与记住的图形 %1（%2）按其参数算出的长度不符，计算式可能已改过")
            .arg(id)
            .arg(s.nid);
    QString why;
    const auto evaluated = evaluateShapeGeometry(*s.geometry, s.names, values, diameter, &why);
    if (!evaluated)
        return QStringLiteral("加工形状无法计算：%1").arg(why);
    // Legs, arcs and turn counts must be positive.
    for (size_t i = 0; i < evaluated->fields.size(); ++i) {
        const GeometryField &f = evaluated->fields[i];
        if ((f.key == 'l' || f.key == 'r' || f.key == 'n') && f.value <= 0)
            return QStringLiteral("加工形状的第 %1 项（%2）不是正数").arg(i + 1).arg(QChar(f.key));
        // No bar bends back on itself further than a hook, nor an arc beyond a full turn.
        if (f.key == 'w' && i > 0 && evaluated->group == "BF2D") {
            const bool arc = evaluated->fields[i - 1].key == 'r';
            // After an arc the angle is its sweep, above 0 and up to 360. After a leg it is a bend
            // of at most 180 either way.
            if (arc ? (f.value <= 0 || f.value > 360) : std::fabs(f.value) > 180)
                return QStringLiteral("加工形状的角度 %1° 无法弯折").arg(f.value);
        }
    }
    // The outputs are written only on success, so a failure leaves the caller's group, fields and
    // tails as they were.
    group = evaluated->group;
    fields = evaluated->fields;
    tails = evaluated->tails;
    return {};
}

RowRecord RowRecords::record(const grid::GridClass &sheet, int row)
{
    RowRecord out;
    // Marks the record refused with the reason and returns a copy, so every early return carries
    // its reason.
    const auto refuse = [&out](const QString &why) {
        out.kind = RowRecord::Refused;
        out.reason = why;
        return out;
    };
    if (!m_headerFault.isEmpty())
        return refuse(m_headerFault);
    BvbsRecord r;
    // toLatin1 keeps these bytes as they are because the constructor found them to be printable
    // ASCII. The mark is checked the same way before it is converted.
    r.project = m_settings.project.toLatin1();
    r.drawing = m_settings.drawing.toLatin1();
    r.index = m_settings.index.toLatin1();
    const QString mark = sheet.text(ColMark, row).trimmed();
    if (const QString fault = headerValueFault(QStringLiteral("钢筋编号"), mark); !fault.isEmpty())
        return refuse(fault);
    r.mark = mark.toLatin1();

    const auto diameter = numberIn(sheet, ColDiameter, row);
    if (!diameter || *diameter <= 0)
        return refuse(QStringLiteral("直径“%1”不是正数").arg(sheet.text(ColDiameter, row)));
    r.diameter = *diameter;
    const auto metres = numberIn(sheet, ColLength, row);
    if (!metres || *metres <= 0)
        return refuse(QStringLiteral("没有断料尺寸"));
    const auto count = numberIn(sheet, ColTotalBars, row);
    // The count must be a whole number from 0 to 1e12, which keeps the cast to long long in range.
    if (!count || *count < 0 || *count != std::floor(*count) || *count > 1e12)
        return refuse(QStringLiteral("总根数“%1”不是整数").arg(sheet.text(ColTotalBars, row)));
    r.count = static_cast<long long>(*count);
    // The sheet holds metres and records carry millimetres, so 2.345 becomes 2345.
    r.length = *metres * 1000;
    // One bar's weight is the unit weight per metre times the length. Failing that, it is the
    // total weight divided by the count. With neither, or with a count of zero, the weight keeps
    // the record's default.
    if (const auto unit = numberIn(sheet, ColUnitWeight, row))
        r.weight = *unit * *metres;
    else if (const auto total = numberIn(sheet, ColWeight, row); total && r.count > 0)
        r.weight = *total / double(r.count);

    const QString grade = sheet.text(ColGrade, row).trimmed();
    const int gradeAt = gradeIndex(grade, m_settings);
    if (gradeAt >= 0) {
        r.grade = m_settings.grades[size_t(gradeAt)].toLatin1();
        // Example with the rule "6<=25;7": a 28 mm bar gets round(7 × 28) = 196 and a 25 mm bar
        // gets 150. An unreadable rule leaves the mandrel unset.
        if (const auto factor = mandrelFactor(m_settings.mandrels[size_t(gradeAt)], r.diameter))
            r.mandrel = std::round(*factor * r.diameter);
    } else if (const QString fault = headerValueFault(QStringLiteral("等级"), grade);
               !fault.isEmpty()) {
        return refuse(fault);
    } else {
        r.grade = grade.toLatin1(); // a grade typed as text goes as it is, without a mandrel
    }

    double tails = 0;
    // A non-empty reason keeps the row as a header-only record: the geometry is dropped and the
    // group reset, but the reason stays for the report.
    out.reason = geometryOf(sheet, row, r.diameter, r.length, r.group, r.geometry, tails);
    if (!out.reason.isEmpty()) {
        r.group = "BF2D";
        r.geometry.clear();
    } else if (m_settings.length == LengthSource::Legs) {
        // The legs as written, so that a reader adding them finds the length.
        std::vector<GeometryField> written = r.geometry;
        for (GeometryField &f : written)
            f.value = bvbsNumber(f.value, geometryDecimals(f.key)).toDouble();
        // Each field is rounded to the decimals it is written with before summing. This makes the
        // header length equal the written legs plus any helix tails.
        r.length = geometryLength(r.group, written) + tails;
    }
    out.kind = r.geometry.empty() ? RowRecord::HeaderOnly : RowRecord::Full;
    out.text = encodeRecord(r);
    // A record longer than MaxRecordLength is refused and its text dropped, so no over-long record
    // is written.
    if (const qsizetype size = out.text.size(); size > MaxRecordLength) {
        out.text.clear();
        return refuse(QStringLiteral("记录有 %1 个字符，超过 %2 个").arg(size).arg(MaxRecordLength));
    }
    return out;
}

// A refused row gives an empty record here. The fallback still joins project, drawing and mark
// with '/' as UTF-8.
reports::TagCode RowRecords::code(const grid::GridClass &sheet, int row)
{
    reports::TagCode code;
    code.record = record(sheet, row).text;
    code.fallback = QStringList {m_settings.project, m_settings.drawing, sheet.text(ColMark, row).trimmed()}
                        .join(u'/')
                        .toUtf8();
    return code;
}

reports::TagCodeSource tagCodeSource(
    const grid::GridClass &sheet, const BvbsSettings &settings, const QString &libraryPath)
{
    struct State
    {
        BvbsSettings settings;
        QString path;
        std::unique_ptr<library::TDataModuleFrm> library;
        std::unique_ptr<RowRecords> records;
    };
    // Every copy of the returned function shares one State through the shared pointer. The library
    // is therefore opened once and the shape cache is kept across rows.
    auto state = std::make_shared<State>();
    state->settings = settings;
    state->path = libraryPath;
    return [state, &sheet](int row) {
        // The library and the records are made on the first call, in whichever thread makes it.
        // The sheet is captured by reference.
        if (!state->records) {
            state->library = std::make_unique<library::TDataModuleFrm>(state->path);
            state->records = std::make_unique<RowRecords>(state->settings, state->library.get());
        }
        return state->records->code(sheet, row);
    };
}

int BvbsExport::refused() const
{
    int n = 0;
    // Counts only the notes of kind Refused; header-only notes are not counted.
    for (const Note &note : notes)
        n += note.kind == RowRecord::Refused;
    return n;
}

BvbsExport exportRecords(const grid::GridClass &sheet, RowRecords &records)
{
    BvbsExport out;
    // Row numbers in the notes are the sheet's own row indices, with the fixed rows included.
    for (int row = sheet.fixedRows(); row < sheet.rowCount(); ++row) {
        if (!RowRecords::hasRecord(sheet, row))
            continue;
        const RowRecord r = records.record(sheet, row);
        // Refused rows add no bytes. Full and header-only rows each end with CR LF and add to
        // their own count.
        if (r.kind != RowRecord::Refused) {
            out.bytes += r.text;
            out.bytes += "\r\n";
            ++(r.kind == RowRecord::Full ? out.full : out.headerOnly);
        }
        // Every row that is not full gets a note, so the notes hold the header-only and refused
        // rows in row order.
        if (r.kind != RowRecord::Full)
            out.notes.append({row, sheet.text(ColMark, row), r.kind, r.reason});
    }
    return out;
}

QStringList reportLines(const BvbsExport &result)
{
    QStringList lines;
    // The first line gives the written total as full plus header-only, then the refused count.
    lines << QStringLiteral("写出 %1 条记录：%2 条含形状，%3 条只有表头；%4 行未写出。")
                 .arg(result.full + result.headerOnly)
                 .arg(result.full)
                 .arg(result.headerOnly)
                 .arg(result.refused());
    for (const BvbsExport::Note &note : result.notes) {
        lines << QStringLiteral("第 %1 行%2%3：%4")
                     .arg(note.row)
                     .arg(note.mark.isEmpty() ? QString() : QStringLiteral("（编号 %1）").arg(note.mark),
                         note.kind == RowRecord::Refused ? QStringLiteral("未写出")
                                                         : QStringLiteral("只写表头"),
                         note.reason);
    }
    return lines;
}

} // namespace machine
