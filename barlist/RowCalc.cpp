#include "barlist/RowCalc.h"

#include "barlist/Columns.h"
#include "barlist/VariableIndex.h"
#include "calc/CalcMath.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"
#include "grid/GridClass.h"

#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

using namespace calc;
using namespace grid;

namespace barlist {

namespace {

constexpr int kMaxSumCalls = 10'000; // a formula holds a handful; more is a runaway
constexpr int kProgressStep = 256;
const QString kStar = QStringLiteral("*");

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Deletes every "[...]" span, the first "[" up to the first "]" after it, until none is left.
QString removeComments(QString text)
{
    for (;;) {
        const qsizetype open = text.indexOf(u'[');
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return text;
        text.remove(open, close - open + 1);
    }
}

// Letter case of ASCII letters only, as the evaluator compares names.
bool equalIgnoringCase(QStringView text, QStringView lower)
{
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != lower[i].unicode())
            return false;
    }
    return true;
}

void replaceIgnoringCase(QString &text, QStringView lower, QStringView replacement)
{
    for (qsizetype i = 0; i + lower.size() <= text.size();) {
        if (equalIgnoringCase(QStringView(text).mid(i, lower.size()), lower)) {
            text.replace(i, lower.size(), replacement.toString());
            i += replacement.size();
        } else {
            ++i;
        }
    }
}

QString balanceBrackets(QString text)
{
    if (!text.contains(u'(') && !text.contains(u')'))
        return text;
    const qsizetype opening = text.count(u'('), closing = text.count(u')');
    if (closing > opening)
        text.prepend(QString(closing - opening, u'('));
    else
        text.append(QString(opening - closing, u')'));
    return text;
}

// A range bound: decimal digits only. Compared as digit strings, so any length works.
bool isWholeNumber(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

// How far `to` lies above `from`, capped at `cap`; 0 when it does not lie above.
qint64 distance(QStringView from, QStringView to, qint64 cap)
{
    from = withoutLeadingZeros(from);
    to = withoutLeadingZeros(to);
    if (to.size() < from.size() || (to.size() == from.size() && to <= from))
        return 0;
    bool fromOk = false, toOk = false;
    const qulonglong a = from.toULongLong(&fromOk), b = to.toULongLong(&toOk);
    if (!fromOk || !toOk || b - a > qulonglong(cap))
        return cap;
    return qint64(b - a);
}

// A row's length inside an expanded sum: the shortest text that reads back as the same
// extended value, so an expansion computes exactly what the variable would.
QString exactDecimal(long double value)
{
    char buffer[64];
    for (int digits = 15; digits <= 21; ++digits) {
        const auto end = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, digits)
                             .ptr;
        const QString text = QString::fromLatin1(buffer, end - buffer);
        if (parseDecimal(text) == value || digits == 21)
            return text;
    }
    return {};
}

// Round to the 15 digits a user sees, so binary noise in m × x (25 × 1.2 =
// 30.0000000000000000017) does not order one bar more than needed.
long double roundToShownDigits(long double value)
{
    return parseDecimal(formatGeneral(value)).value_or(value);
}

} // namespace

RowCalculator::RowCalculator(GridClass &sheet, const QString &numberFormat)
    : m_sheet(sheet)
    , m_numberFormat(numberFormat)
    , m_index(std::make_unique<VariableIndex>(sheet))
{
}

RowCalculator::~RowCalculator() = default;

void RowCalculator::CalcRowLength(int row)
{
    if (row < 1 || row >= m_sheet.rowCount())
        return;
    if (m_sheet.text(ColMark, row) == kStar || m_sheet.textView(ColFormula, row).isEmpty()) {
        clearLength(row);
        return;
    }
    QString f = m_sheet.text(ColFormula, row);
    f.replace(u'（', u'(').replace(u'）', u')').replace(u'。', u'.');
    f.replace(u'｛', u'{').replace(u'｝', u'}');
    f = balanceBrackets(f);
    replaceIgnoringCase(f, u"sumja", u"SUMJA");
    replaceIgnoringCase(f, u"sumj", u"SUMJ");
    replaceIgnoringCase(f, u"sum", u"SUM");
    // Written back outside a notification, this is routed like an edit of the formula.
    m_sheet.setText(ColFormula, row, f);
    if (m_sheet.textView(ColFormula, row).contains(u"pi"))
        replaceIgnoringCase(f, u"pi", u"3.1416");
    f.remove(u' ').remove(QLatin1String("\r\n"));
    const QString diameter = m_sheet.text(ColDiameter, row);
    f.replace(u'd', diameter.isEmpty() ? QStringLiteral("0") : diameter);
    f = removeComments(f);
    if (f.isEmpty()) {
        clearLength(row);
        return;
    }
    f = ExpandSumFunctions(f, row);

    long double value = 0;
    const bool ok = evaluateLength(row, f, value);
    if (m_changed)
        m_changed();
    if (!ok) {
        m_sheet.setText(ColRemarks, row, QString::fromUtf16(FormulaErrorRemark));
        m_sheet.setText(ColLength, row, QString());
        return;
    }
    m_sheet.setText(ColLength, row, formatNumber(value / 1000, m_numberFormat));
    // The mark may also stand for the bars per member: it goes only when both are sound.
    if (m_sheet.textView(ColRemarks, row) == QStringView(FormulaErrorRemark)
        && !barsFormulaFails(row))
        m_sheet.setText(ColRemarks, row, QString());
    m_sheet.setBackground(QRect(ColLength, row, 1, 1), LengthColor);
    CalcRowWeight(row);
}

// No formula (or only a comment), or a summary row: no length, and no weight from one.
void RowCalculator::clearLength(int row)
{
    m_sheet.setText(ColLength, row, QString());
    m_sheet.setBackground(QRect(ColLength, row, 1, 1), WindowColor);
    CalcRowWeight(row);
}

bool RowCalculator::evaluateLength(int row, const QString &formula, long double &value)
{
    if (m_sheet.rowCount() - row <= AppendedRows)
        m_sheet.insertRows(m_sheet.rowCount(), AppendedRows);
    m_index->refresh();
    if (m_index->hasInvalidLength())
        return false;
    m_calc.setNameLookup(m_index.get());
    m_calc.setFormula(formula);
    const CalcResult result = m_calc.Calculate(m_index->values());
    value = result.value;
    return result.ok();
}

QString RowCalculator::ExpandSumFunctions(const QString &text, int row)
{
    m_index->refresh();
    m_rangeTooLong = false;
    QString f = text;
    const bool ok
        = expandSubtotal(f, row, u"SUMJA") && expandSubtotal(f, row, u"SUMJ") && expandSums(f);
    if (!ok) {
        m_sheet.setText(ColRemarks, row, QString::fromUtf16(SumErrorRemark));
        return text;
    }
    // The text as it came fails to evaluate (no function SUM), as the expansion would.
    if (m_rangeTooLong)
        return text;
    f.replace(u'{', u'(').replace(u'}', u')');
    return f;
}

// Finds the first call of `name` in f: the name directly followed by "(", its argument up
// to the next ")". False when the name is there without a proper call.
bool RowCalculator::findCall(const QString &f, QStringView name, SumCall &call) const
{
    call.start = f.indexOf(name);
    if (call.start < 0)
        return true;
    const qsizetype open = call.start + name.size();
    if (open >= f.size() || f[open] != u'(')
        return false;
    call.end = f.indexOf(u')', open + 1);
    if (call.end < 0)
        return false;
    call.argument = f.mid(open + 1, call.end - open - 1);
    return !call.argument.isEmpty();
}

bool RowCalculator::expandSubtotal(QString &f, int row, QStringView name)
{
    SumCall call;
    if (!findCall(f, name, call))
        return false;
    if (call.start < 0)
        return true;
    const bool downwards = name == u"SUMJA";
    const std::vector<int> &selected = m_index->rowsSelectedBy(call.argument);
    QString sum = QStringLiteral("(0");
    if (downwards) {
        const int stop = m_index->sumjaStopAfter(row);
        auto it = std::upper_bound(selected.begin(), selected.end(), row);
        for (; it != selected.end() && *it < stop; ++it)
            sum += u'+' + exactDecimal(m_index->values()[size_t(*it)]);
    } else {
        const int stop = m_index->sumjStopBefore(row);
        auto it = std::lower_bound(selected.begin(), selected.end(), row);
        while (it != selected.begin() && *(it - 1) > stop) {
            --it;
            sum += u'+' + exactDecimal(m_index->values()[size_t(*it)]);
        }
    }
    sum += u')';
    f.replace(call.start, call.end - call.start + 1, sum);
    return true;
}

bool RowCalculator::expandSums(QString &f)
{
    for (int calls = 0; calls < kMaxSumCalls; ++calls) {
        SumCall call;
        if (!findCall(f, u"SUM", call))
            return false;
        if (call.start < 0)
            return true;
        QString sum;
        if (!expandSum(call.argument, sum))
            return false;
        f.replace(call.start, call.end - call.start + 1, sum);
    }
    return false;
}

bool RowCalculator::expandSum(const QString &argument, QString &sum)
{
    const qsizetype colon = argument.indexOf(u':');
    if (colon >= 0) {
        const QString first = argument.left(colon);
        qsizetype digit = 0;
        while (digit < first.size() && !isDigit(first[digit]))
            ++digit;
        if (digit == first.size())
            return false;
        const QStringView from = QStringView(first).mid(digit);
        const QStringView to = QStringView(argument).mid(colon + 1);
        if (!isWholeNumber(from) || !isWholeNumber(to))
            return false;
        // More names than rows cannot all be bound, so the evaluation will fail as for any
        // unknown name: no need to build a giant text.
        const qint64 count = distance(from, to, m_sheet.rowCount());
        if (count >= m_sheet.rowCount()) {
            m_rangeTooLong = true;
            sum = QStringLiteral("(0)");
            return true;
        }
        const QString prefix = first.left(digit);
        sum = u'(' + first;
        const qulonglong start = withoutLeadingZeros(from).toULongLong();
        for (qint64 n = 1; n <= count; ++n)
            sum += u'+' + prefix + QString::number(start + qulonglong(n));
        sum += u')';
        return true;
    }
    const bool exact = isDigit(argument.back());
    sum = QStringLiteral("(0");
    for (int r : m_index->rowsSelectedBy(argument)) {
        if (r >= m_sheet.rowCount())
            break;
        sum += u'+';
        sum += exact ? exactDecimal(m_index->values()[size_t(r)]) : m_index->name(r);
    }
    sum += u')';
    return true;
}

void RowCalculator::CalcTotalBars(int row)
{
    if (row < 1 || row >= m_sheet.rowCount())
        return;
    QString bars = m_sheet.text(ColBarsPerMember, row);
    if (bars.contains(u' ')) {
        bars.remove(u' ');
        m_sheet.setText(ColBarsPerMember, row, bars);
    }
    bars = removeComments(bars);
    if (bars.isEmpty()) {
        // No bars per member (a cleared row, say): no count and no joints, and none left
        // from before.
        for (const int column : {ColTotalBars, ColTotalJoints}) {
            if (!m_sheet.textView(column, row).isEmpty())
                m_sheet.setText(column, row, QString());
        }
        CalcRowWeight(row);
        return;
    }
    m_calc.setNameLookup(nullptr);
    m_calc.setFormula(bars.trimmed());
    const CalcResult x = m_calc.Calculate();
    const long double members = parseDecimal(m_sheet.textView(ColMembers, row)).value_or(1);
    const long double total = std::ceil(roundToShownDigits(members * x.value));
    if (!x.ok() || !isFiniteValue(total)) {
        m_sheet.setText(ColRemarks, row, QString::fromUtf16(FormulaErrorRemark));
        return;
    }
    m_sheet.setText(ColTotalBars, row, formatNumber(total, u"0"));
    CalcTotalJoints(row);
    if (m_sheet.textView(ColRemarks, row) == QStringView(FormulaErrorRemark)
        && !lengthFormulaFailed(row))
        m_sheet.setText(ColRemarks, row, QString());
    CalcRowWeight(row);
}

// A length formula that failed leaves the length empty (CalcRowLength).
bool RowCalculator::lengthFormulaFailed(int row) const
{
    return m_sheet.textView(ColLength, row).isEmpty() && m_sheet.text(ColMark, row) != kStar
        && !removeComments(m_sheet.text(ColFormula, row)).trimmed().isEmpty();
}

bool RowCalculator::barsFormulaFails(int row)
{
    const QString bars = removeComments(m_sheet.text(ColBarsPerMember, row).remove(u' '));
    if (bars.isEmpty())
        return false;
    m_calc.setNameLookup(nullptr);
    m_calc.setFormula(bars);
    return !m_calc.Calculate().ok();
}

void RowCalculator::CalcRowFully(int row)
{
    CalcRowLength(row);
    CalcTotalBars(row);
    CalcRowWeight(row);
    CalcTotalJoints(row);
}

void RowCalculator::CalcRowWeight(int row)
{
    if (m_weightDeferred || row < 1 || row >= m_sheet.rowCount())
        return;
    const QStringView lengthText = m_sheet.textView(ColLength, row);
    if (lengthText.trimmed().isEmpty()) {
        // A summary row's weight is its own text; any other row without a length weighs
        // nothing, whatever it weighed before its formula was cleared or failed.
        if (m_sheet.text(ColMark, row) != kStar && !m_sheet.textView(ColWeight, row).isEmpty()) {
            m_sheet.setText(ColWeight, row, QString());
            m_sheet.setBackground(QRect(ColWeight, row, 1, 1), WindowColor);
        }
        return;
    }
    const long double length = parseDecimal(lengthText).value_or(0);
    const long double bars = parseDecimal(m_sheet.textView(ColTotalBars, row)).value_or(1);
    const long double unit = parseDecimal(m_sheet.textView(ColUnitWeight, row)).value_or(0);
    m_sheet.setText(ColWeight, row, formatNumber(length * bars * unit, u"0.###"));
    m_sheet.setBackground(QRect(ColWeight, row, 1, 1), LengthColor);
}

void RowCalculator::CalcTotalJoints(int row)
{
    if (row < 1 || row >= m_sheet.rowCount())
        return;
    const long double bars = parseDecimal(m_sheet.textView(ColTotalBars, row)).value_or(0);
    const long double joints = parseDecimal(m_sheet.textView(ColJointsPerBar, row)).value_or(0);
    m_sheet.setText(ColTotalJoints, row, formatNumber(bars * joints, u"0"));
}

void RowCalculator::RecalcAll(ProgressSink &progress)
{
    recalc(progress, QStringLiteral("正在进行全部重算"), false);
}

void RowCalculator::RecalcSums(ProgressSink &progress)
{
    recalc(progress, QStringLiteral("正在进行优化重算"), true);
}

void RowCalculator::recalc(ProgressSink &progress, const QString &status, bool sumsOnly)
{
    const QString saved = progress.statusText();
    progress.setStatusText(status);
    progress.processEvents();
    const int rows = m_sheet.rowCount();
    progress.showProgress(0, rows - 1);
    for (int r = 1; r < rows; ++r) {
        if (sumsOnly) {
            if (m_sheet.textView(ColFormula, r).contains(u"SUM"))
                CalcRowLength(r);
            if (m_sheet.textView(ColLength, r).isEmpty()
                && !m_sheet.textView(ColFormula, r).isEmpty())
                CalcRowLength(r);
        } else {
            // The weight depends on the length and the total bars: worked out once both
            // are known. The total bars depend on neither, so one pass gives them.
            {
                m_weightDeferred = true;
                const auto weigh = qScopeGuard([this] { m_weightDeferred = false; });
                CalcRowLength(r);
                CalcTotalBars(r);
            }
            CalcRowWeight(r);
        }
        if (r % kProgressStep == 0 || r == rows - 1) {
            progress.setProgress(r);
            progress.processEvents();
        }
    }
    progress.hideProgress();
    progress.setStatusText(saved);
}

void RowCalculator::routeCellChange(int column, int row)
{
    if (row < 1)
        return;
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
        m_sheet.setBackground(QRect(ColVariable, row, 1, 1),
            m_sheet.textView(ColVariable, row).isEmpty() ? WindowColor : VariableColor);
        break;
    case ColJointsPerBar:
        CalcTotalJoints(row);
        break;
    default:
        break;
    }
}

} // namespace barlist
