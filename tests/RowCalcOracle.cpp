#include "RowCalcOracle.h"

#include "barlist/Parameters.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"

#include <QRect>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

using namespace barlist;
using namespace grid;

namespace oracle {

using namespace document;

namespace {

const QColor Yellow(255, 255, 0);
const QColor Lime(0, 255, 0);
const QString FormulaError = QStringLiteral("公式错误");
const QString SumError = QStringLiteral("SUM中变量非法");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Letter case ignored for the ASCII letters only: the words matched are Latin.
bool matchesAt(const QString &text, qsizetype at, QStringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (lowerAscii(text[at + i].unicode()) != word[i].unicode())
            return false;
    }
    return true;
}

void removeComments(QString &text)
{
    for (;;) {
        const qsizetype open = text.indexOf(u'[');
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(u']', open);
        if (close < 0)
            return;
        text.remove(open, close - open + 1);
    }
}

std::optional<long double> number(const QString &text)
{
    return calc::parseDecimal(text);
}

// A name a SUMJ/SUMJA argument or a SUM prefix selects.
bool selects(const QString &argument, const QString &name)
{
    if (isDigit(argument.back()))
        return name == argument;
    return name.startsWith(argument) && allDigits(QStringView(name).sliced(argument.size()));
}

QString withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    return digits.toString();
}

bool lessNumber(const QString &a, const QString &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

QString plusOne(QString digits)
{
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i)
        digits[i] = u'0';
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

} // namespace

RowCalculator::RowCalculator(GridClass &sheet, QString &numberFormat, bool &modified)
    : m_sheet(sheet)
    , m_numberFormat(numberFormat)
    , m_modified(modified)
{
    m_routing = QObject::connect(&m_sheet, &GridClass::cellValueChanged,
        [this](int column, int row) { routeCellChange(column, row); });
}

RowCalculator::~RowCalculator()
{
    QObject::disconnect(m_routing);
}

void RowCalculator::paint(int column, int row, const QColor &color)
{
    m_sheet.setBackground(QRect(column, row, 1, 1), color);
}

void RowCalculator::routeCellChange(int column, int row)
{
    switch (column) {
    case ColFormula:
        CalcRowLength(row);
        break;
    case ColMembers:
        CalcTotalBars(row);
        CalcRowWeight(row);
        break;
    case ColBarsPerMember:
        CalcTotalBars(row);
        break;
    case ColVariable:
        paint(ColVariable, row, m_sheet.text(ColVariable, row).isEmpty() ? QColor() : Lime);
        break;
    case ColJointsPerBar:
        CalcTotalJoints(row);
        break;
    default:
        break;
    }
}

QString RowCalculator::lengthText(long double millimetres)
{
    char buffer[64];
    for (int precision = 15; precision <= 21; ++precision) {
        const auto end = std::to_chars(
            buffer, buffer + sizeof buffer, millimetres, std::chars_format::general, precision);
        const QString text = QString::fromLatin1(buffer, end.ptr - buffer);
        if (number(text) == millimetres || precision == 21)
            return text;
    }
    return {};
}

QString RowCalculator::rowLengthText(int row) const
{
    const std::optional<long double> metres = number(m_sheet.text(ColLength, row));
    return metres ? lengthText(*metres * 1000) : QStringLiteral("0");
}

void RowCalculator::CalcRowLength(int row)
{
    GridClass &s = m_sheet;
    if (s.text(ColMark, row) == u"*" || s.text(ColFormula, row).isEmpty()) {
        s.setText(ColLength, row, QString());
        paint(ColLength, row, QColor());
        CalcRowWeight(row);
        return;
    }

    QString f = s.text(ColFormula, row);
    f.replace(u'（', u'(').replace(u'）', u')').replace(u'。', u'.');
    f.replace(u'｛', u'{').replace(u'｝', u'}');
    if (f.contains(u'(') || f.contains(u')')) {
        for (;;) {
            const qsizetype opening = f.count(u'(');
            const qsizetype closing = f.count(u')');
            if (opening == closing)
                break;
            if (closing > opening)
                f.prepend(u'(');
            else
                f.append(u')');
        }
    }
    for (qsizetype at = 0; at < f.size(); ++at) {
        if (!matchesAt(f, at, u"sum"))
            continue;
        f[at] = u'S';
        f[at + 1] = u'U';
        f[at + 2] = u'M';
        if (matchesAt(f, at + 3, u"j")) {
            f[at + 3] = u'J';
            if (matchesAt(f, at + 4, u"a"))
                f[at + 4] = u'A';
        }
    }
    s.setText(ColFormula, row, f);

    if (s.text(ColFormula, row).contains(u"pi")) {
        for (qsizetype at = 0; at < f.size(); ++at) {
            if (matchesAt(f, at, u"pi")) {
                f.replace(at, 2, QStringLiteral("3.1416"));
                at += 5;
            }
        }
    }
    f.remove(u' ');
    f.remove(QStringLiteral("\r\n"));
    const QString diameter = s.text(ColDiameter, row);
    f.replace(u'd', diameter.isEmpty() ? QStringLiteral("0") : diameter);
    removeComments(f);
    if (f.isEmpty()) {
        s.setText(ColLength, row, QString());
        paint(ColLength, row, QColor());
        CalcRowWeight(row);
        return;
    }

    f = ExpandSumFunctions(f, row);

    m_calc.setFormula(f);
    const int rows = s.rowCount();
    QStringList names {QStringLiteral("0")};
    std::vector<long double> values {0};
    bool tableValid = true;
    for (int r = 1; r < rows; ++r) {
        const QString name = s.text(ColVariable, r);
        names << (name.isEmpty() ? QStringLiteral("0") : name);
        const QString length = s.text(ColLength, r);
        const std::optional<long double> metres = number(length);
        if (!length.isEmpty() && !metres)
            tableValid = false;
        values.push_back(metres ? *metres * 1000 : 0);
    }
    if (rows - row <= 10)
        s.insertRows(rows, 10);
    m_calc.setVariables(names);

    const calc::CalcResult result = m_calc.Calculate(values);
    m_modified = true;
    if (!tableValid || !result) {
        s.setText(ColRemarks, row, FormulaError);
        s.setText(ColLength, row, QString());
        return;
    }
    s.setText(ColLength, row, calc::formatNumber(result.value / 1000, m_numberFormat));
    // One mark for both formulas of the row: it goes when neither fails.
    if (s.text(ColRemarks, row) == FormulaError && !barsFail(row))
        s.setText(ColRemarks, row, QString());
    paint(ColLength, row, Yellow);
    CalcRowWeight(row);
}

QString RowCalculator::ExpandSumFunctions(const QString &text, int row)
{
    QString f = text;
    switch (expand(f, row)) {
    case Expansion::Done:
        return f;
    case Expansion::Invalid:
        m_sheet.setText(ColRemarks, row, SumError);
        return text;
    case Expansion::TooLong:
        // Unexpanded, the text names no function the evaluator knows, so the row fails.
        return text;
    }
    return text;
}

RowCalculator::Expansion RowCalculator::expand(QString &f, int row)
{
    const int rows = m_sheet.rowCount();
    QString argument;
    qsizetype end = 0;
    // The call at `at` of a name `length` letters long: its argument and closing bracket.
    auto readCall = [&](qsizetype at, qsizetype length) {
        const qsizetype open = at + length;
        if (open >= f.size() || f[open] != u'(')
            return false;
        end = f.indexOf(u')', open + 1);
        if (end < 0)
            return false;
        argument = f.mid(open + 1, end - open - 1);
        return !argument.isEmpty();
    };

    if (const qsizetype at = f.indexOf(u"SUMJA"); at >= 0) {
        if (!readCall(at, 5))
            return Expansion::Invalid;
        QString sum = QStringLiteral("(0");
        for (int r = row + 1; r < rows; ++r) {
            if (m_sheet.text(ColFormula, r).contains(u"SUMJA"))
                break;
            if (selects(argument, m_sheet.text(ColVariable, r)))
                sum += u'+' + rowLengthText(r);
        }
        f.replace(at, end - at + 1, sum + u')');
    }
    if (const qsizetype at = f.indexOf(u"SUMJ"); at >= 0) {
        if (!readCall(at, 4))
            return Expansion::Invalid;
        QString sum = QStringLiteral("(0");
        for (int r = row - 1; r >= 1; --r) {
            if (m_sheet.text(ColFormula, r).contains(u"SUMJ"))
                break;
            if (selects(argument, m_sheet.text(ColVariable, r)))
                sum += u'+' + rowLengthText(r);
        }
        f.replace(at, end - at + 1, sum + u')');
    }
    for (qsizetype at; (at = f.indexOf(u"SUM")) >= 0;) {
        if (!readCall(at, 3))
            return Expansion::Invalid;
        QString sum;
        if (const qsizetype colon = argument.indexOf(u':'); colon >= 0) {
            const QString first = argument.left(colon);
            qsizetype digit = 0;
            while (digit < first.size() && !isDigit(first[digit]))
                ++digit;
            const QStringView from = QStringView(first).sliced(digit);
            const QStringView to = QStringView(argument).sliced(colon + 1);
            if (from.isEmpty() || !allDigits(from) || to.isEmpty() || !allDigits(to))
                return Expansion::Invalid;
            const QString prefix = first.left(digit);
            const QString last = withoutLeadingZeros(to);
            QString n = withoutLeadingZeros(from);
            sum = u'(' + first;
            for (int terms = 1; lessNumber(n, last); ++terms) {
                if (terms >= rows)
                    return Expansion::TooLong;
                n = plusOne(n);
                sum += u'+' + prefix + n;
            }
        } else if (isDigit(argument.back())) {
            sum = QStringLiteral("(0");
            for (int r = 1; r < rows; ++r) {
                if (m_sheet.text(ColVariable, r) == argument)
                    sum += u'+' + rowLengthText(r);
            }
        } else {
            sum = QStringLiteral("(0");
            for (int r = 1; r < rows; ++r) {
                const QString name = m_sheet.text(ColVariable, r);
                if (selects(argument, name))
                    sum += u'+' + name;
            }
        }
        f.replace(at, end - at + 1, sum + u')');
    }
    f.replace(u'{', u'(').replace(u'}', u')');
    return Expansion::Done;
}

void RowCalculator::CalcTotalBars(int row)
{
    GridClass &s = m_sheet;
    QString b = s.text(ColBarsPerMember, row);
    if (b.contains(u' ')) {
        b.remove(u' ');
        s.setText(ColBarsPerMember, row, b);
    }
    removeComments(b);
    if (b.isEmpty()) {
        s.setText(ColTotalBars, row, QString());
        s.setText(ColTotalJoints, row, QString());
        CalcRowWeight(row);
        return;
    }

    m_calc.setFormula(b.trimmed());
    m_calc.setVariables({});
    const calc::CalcResult x = m_calc.Calculate({});
    const long double members = number(s.text(ColMembers, row)).value_or(1);
    // Taken to 15 significant digits first, so that binary noise in 25 × 1.2 does not order
    // one bar too many.
    const std::optional<long double> product
        = x ? number(calc::formatGeneral(members * x.value)) : std::nullopt;
    if (!product) {
        s.setText(ColRemarks, row, FormulaError);
        return;
    }
    s.setText(ColTotalBars, row, calc::formatNumber(std::ceil(*product), u"0"));
    CalcTotalJoints(row);
    if (s.text(ColRemarks, row) == FormulaError && !lengthFailed(row))
        s.setText(ColRemarks, row, QString());
    CalcRowWeight(row);
}

bool RowCalculator::barsFail(int row)
{
    QString b = m_sheet.text(ColBarsPerMember, row).remove(u' ');
    removeComments(b);
    if (b.trimmed().isEmpty())
        return false;
    m_calc.setFormula(b.trimmed());
    m_calc.setVariables({});
    return !m_calc.Calculate({});
}

// A failed length formula leaves its row without a length.
bool RowCalculator::lengthFailed(int row)
{
    QString f = m_sheet.text(ColFormula, row);
    removeComments(f);
    return m_sheet.text(ColLength, row).isEmpty() && m_sheet.text(ColMark, row) != u"*"
        && !f.trimmed().isEmpty();
}

void RowCalculator::CalcRowWeight(int row)
{
    GridClass &s = m_sheet;
    const QString length = s.text(ColLength, row);
    if (length.trimmed().isEmpty()) {
        if (s.text(ColMark, row) != u"*" && !s.text(ColWeight, row).isEmpty()) {
            s.setText(ColWeight, row, QString());
            paint(ColWeight, row, QColor());
        }
        return;
    }
    const long double l = number(length).value_or(0);
    const long double n = number(s.text(ColTotalBars, row)).value_or(1);
    const long double w = number(s.text(ColUnitWeight, row)).value_or(0);
    s.setText(ColWeight, row, calc::formatNumber(l * n * w, u"0.###"));
    paint(ColWeight, row, Yellow);
}

void RowCalculator::CalcTotalJoints(int row)
{
    const long double n = number(m_sheet.text(ColTotalBars, row)).value_or(0);
    const long double j = number(m_sheet.text(ColJointsPerBar, row)).value_or(0);
    m_sheet.setText(ColTotalJoints, row, calc::formatNumber(n * j, u"0"));
}

void RowCalculator::RecalcAll(barlist::ProgressSink &progress)
{
    recalc(progress, QStringLiteral("正在进行全部重算"), false);
}

void RowCalculator::RecalcSums(barlist::ProgressSink &progress)
{
    recalc(progress, QStringLiteral("正在进行优化重算"), true);
}

void RowCalculator::recalc(barlist::ProgressSink &progress, const QString &status, bool sumsOnly)
{
    const QString saved = progress.statusText();
    progress.setStatusText(status);
    progress.processEvents();
    const int rows = m_sheet.rowCount();
    progress.showProgress(0, rows - 1);
    for (int r = 1; r < rows; ++r) {
        if (sumsOnly) {
            if (m_sheet.text(ColFormula, r).contains(u"SUM"))
                CalcRowLength(r);
            if (m_sheet.text(ColLength, r).isEmpty() && !m_sheet.text(ColFormula, r).isEmpty())
                CalcRowLength(r);
        } else {
            CalcRowLength(r);
            CalcTotalBars(r);
            CalcRowWeight(r);
            CalcTotalBars(r);
        }
        progress.setProgress(r);
    }
    progress.hideProgress();
    progress.setStatusText(saved);
}

void Document::setupNew(const SheetSettings &settings, const QStringList &layout)
{
    parameters.numberFormat = QString::fromUtf16(NewDocumentNumberFormat);
    setupNewSheet(m_sheet, settings, layout);
    modified = false;
}

} // namespace oracle
