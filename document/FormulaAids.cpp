#include "document/FormulaAids.h"

#include "barlist/Columns.h"
#include "calc/Decimal.h"
#include "calc/NumberFormat.h"
#include "fileio/SafeFile.h"
#include "fileio/TextCodec.h"
#include "grid/GridClass.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace barlist;
using namespace calc;
using namespace grid;

namespace document {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kVariableHeader = u"──变量名─────项目名称────部位────数量"_s;
const QChar kFullColon = u'：';
const QChar kSeparator = u'\\';
const QChar kQuote = u'"';
constexpr qint64 kMaxFormulaFile = 4 << 20; // a long list of formulas is a few KB

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringList defaultCustomItems()
{
    return {u"───【本变量为系统默认,请到\"自定义变量\"菜单添加】────"_s,
        QString::fromUtf16(CustomHeader), u"SM \\ 扇形的面积 \\ (J/360)*pi*R^2 \\J:角度,R:半径"_s,
        u"GM \\ 弓形的面积 \\ 0.5*(r*(0.0175*r*n-b)+b*h) \\n:中心角,b:弦长,h:高"_s,
        u"PM \\ 抛物线形面积 \\ 2/3*b*h \\b:宽度,h:高度"_s,
        u"YM \\ 圆面积公式 \\ 0.7854*D^2 \\D:直径"_s,
        u"OM \\ 隅角面积公式 \\ 0.2146*D^2 \\D:直径"_s};
}

// A quoted field from the opening quote on: doubled quotes stand for one; without a
// closing quote the field runs to the end.
QString quotedField(const QString &text, qsizetype &p)
{
    QString field;
    for (++p; p < text.size(); ++p) {
        if (text[p] != kQuote) {
            field += text[p];
        } else if (p + 1 < text.size() && text[p + 1] == kQuote) {
            field += kQuote;
            ++p;
        } else {
            ++p;
            break;
        }
    }
    return field;
}

} // namespace

QStringList functionListItems()
{
    return {
        u"─────求和函数─────"_s,
        u"SUM(X)   ：对所的以X打头的的变量求和"_s,
        u"SUM(X1:8)：对变量X1,X2,X3,X4,X5求和"_s,
        u"SUMJ(X)  ：对变量L向上求小计"_s,
        u"SUMJA(X) ：对变量L向下求小计"_s,
        u"─────符　　号─────"_s,
        u"()"_s,
        u"[]"_s,
        u"{}"_s,
        u"─────三角函数─────"_s,
        u"Sin(X)   ：正弦值 "_s,
        u"Cos(X)   ：余弦值"_s,
        u"Tan(X)   ：正切值"_s,
        u"Ctg(X)   ：余切值"_s,
        u"sec(X)   ：正割值"_s,
        u"INT(X)   ：取整数"_s,
        u"LN(X)    ：自然对数"_s,
        u"abs(X)   ：绝对值"_s,
        u"exp(X)   ：指数"_s,
        u"sqrt(X)  ：开方"_s,
        u"X^2      ：平方"_s,
        u"X^0.5    ：开根号"_s,
        u"pi       ：圆周率"_s,
        u"Cosec(D) ：余割值"_s,
        u"arcsin(B)：反正弦值"_s,
        u"arccos(B)：反余弦值"_s,
        u"arctan(B)：反正切值"_s,
        u"arcctg(B)：反余切值"_s,
        u"sinh(B)  ：双曲正弦函数"_s,
        u"cosh(B)  ：双曲余弦函数"_s,
        u"tanh(B)  ：双曲正切函数"_s,
        u"coth(B)  ：双曲余切函数"_s,
    };
}

std::optional<QString> insertionText(const QString &item)
{
    if (item.contains(SectionMark))
        return std::nullopt;
    const qsizetype colon = item.indexOf(kFullColon);
    return (colon < 0 ? item : item.left(colon)).trimmed();
}

QString appendToEditorText(const QString &editorText, const QString &insertion)
{
    const QString trimmed = editorText.trimmed();
    return trimmed.isEmpty() ? insertion : trimmed + insertion;
}

QStringList projectVariableItems(const GridClass &sheet)
{
    QStringList items {kVariableHeader};
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString formula = sheet.text(ColFormula, r);
        if (formula.isEmpty())
            continue;
        items << formula + kFullColon + sheet.text(ColMember, r).trimmed() + u"\\\\"_s
                + sheet.text(ColWeight, r).trimmed();
    }
    return items;
}

std::optional<QStringList> customFormulaItems(const QString &formulaFile)
{
    if (!QFile::exists(formulaFile))
        return defaultCustomItems();
    QByteArray bytes;
    if (fileio::readFile(formulaFile, kMaxFormulaFile, bytes) != fileio::ReadFault::None)
        return std::nullopt;
    return QStringList {QString::fromUtf16(CustomHeader)} + parseFormulaFile(bytes);
}

QStringList parseFormulaFile(const QByteArray &bytes)
{
    static const QRegularExpression lineBreak(u"\\r\\n|\\r|\\n"_s);
    QStringList lines;
    for (const QString &line : fileio::decodeText(bytes).split(lineBreak)) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QStringList splitCustomFields(const QString &entry)
{
    // A NUL ends the text, as it ends a line of the file for other tools.
    const QString text
        = entry.left(entry.indexOf(QChar(0)) < 0 ? entry.size() : entry.indexOf(QChar(0)));
    QStringList fields;
    qsizetype p = 0;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    while (p < text.size()) {
        if (text[p] == kQuote) {
            fields << quotedField(text, p);
        } else {
            const qsizetype start = p;
            while (p < text.size() && !isBlank(text[p]) && text[p] != kSeparator)
                ++p;
            fields << text.mid(start, p - start);
        }
        while (p < text.size() && isBlank(text[p]))
            ++p;
        if (p < text.size() && text[p] == kSeparator) {
            if (p + 1 == text.size())
                fields << QString();
            for (++p; p < text.size() && isBlank(text[p]); ++p) { }
        }
    }
    return fields;
}

std::vector<VariableSummary> variableSummary(const GridClass &sheet)
{
    QHash<QString, int> lastRow;
    QHash<QString, VariableSummary> byName;
    QHash<QString, long double> weights;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString name = sheet.text(ColVariable, r);
        if (name.isEmpty())
            continue;
        lastRow[name] = r;
        VariableSummary &s = byName[name];
        s.name = name;
        ++s.count;
        weights[name] += parseDecimal(sheet.text(ColWeight, r)).value_or(0);
    }
    std::vector<std::pair<int, QString>> order;
    for (auto it = lastRow.cbegin(); it != lastRow.cend(); ++it)
        order.emplace_back(it.value(), it.key());
    std::sort(order.begin(), order.end());
    std::vector<VariableSummary> lines;
    for (const auto &[row, name] : order) {
        VariableSummary s = byName.value(name);
        s.weight = formatNumber(weights.value(name), u"0.##");
        lines.push_back(s);
    }
    return lines;
}

const std::vector<QStringList> &symbolRows()
{
    static const std::vector<QStringList> rows = {
        {u"①"_s, u"②"_s, u"③"_s, u"④"_s, u"⑤"_s, u"⑥"_s, u"⑦"_s, u"⑧"_s, u"⑨"_s, u"⑩"_s, u"Ⅰ"_s,
            u"Ⅱ"_s, u"Ⅲ"_s, u"Ⅳ"_s, u"Ⅴ"_s, u"Ⅵ"_s, u"Ⅶ"_s},
        {u"Ⅷ"_s, u"Ⅸ"_s, u"Ⅹ"_s, u"Ⅺ"_s, u"Ⅻ"_s, u"Ⅷ"_s, u"⑴"_s, u"⑵"_s, u"⑶"_s, u"⑷"_s, u"⑸"_s,
            u"⑹"_s, u"⑺"_s, u"⑻"_s, u"⑼"_s, u"⑽"_s, u"⑾"_s},
        {u"⑿"_s, u"⒀"_s, u"⒁"_s, u"⒂"_s, u"⒃"_s, u"⒄"_s, u"⒅"_s, u"⒆"_s, u"⒇"_s, u"～"_s, u"-"_s,
            u"∕"_s, u"℉"_s, u"㏒"_s, u"㏑"_s, u"㏕"_s, u"℡"_s},
        {u"㏎"_s, u"㏄"_s, u"㎞"_s, u"㎝"_s, u"㎜"_s, u"㎎"_s, u"¤"_s, u"￡"_s, u"￠"_s, u"＄"_s,
            u"㊣"_s, u"◎"_s, u"…"_s, u"♂"_s, u"♀"_s, u"‰"_s, u"№"_s},
        {u"≦"_s, u"≧"_s, u"≡"_s, u"≒"_s, u"≌"_s, u"∽"_s, u"∝"_s, u"∞"_s, u"∈"_s, u"√"_s, u"∟"_s,
            u"∠"_s, u"∣"_s, u"∥"_s, u"∧"_s, u"∨"_s, u"∩"_s},
        {u"∪"_s, u"∫"_s, u"∮"_s, u"∴"_s, u"∵"_s, u"∷"_s, u"⊙"_s, u"⊥"_s, u"⊿"_s, u"∏"_s, u"%"_s,
            u"§"_s, u"KL"_s, u"δ"_s, u"θ"_s, u"Φ"_s, u"Ω"_s},
        {u"ㄈ"_s, u"￥"_s, u"℃"_s, u"‰"_s, u"π"_s, u"Σ"_s, u"ψ"_s, u"＆"_s, u"μ"_s, u"φ"_s, u"×"_s,
            u"÷"_s, u"±"_s, u"≤"_s, u"≥"_s, u"≈"_s, u"≠"_s},
        {u"∽"_s, u"≮"_s, u"≯"_s, u"№"_s, u"∠"_s, u"√"_s, u"《"_s, u"》"_s, u"〈"_s, u"〉"_s, u"Ⅰ"_s,
            u"Ⅱ"_s, u"Ⅲ"_s, u"Ⅳ"_s, u"Ⅴ"_s, u"Ⅵ"_s, u"Ⅶ"_s},
        {u"Ⅷ"_s, u"Ⅸ"_s, u"Ⅹ"_s, u"Ⅺ"_s, u"Ⅻ"_s, u"㈠"_s, u"㈡"_s, u"㈢"_s, u"㈣"_s, u"㈤"_s,
            u"㈥"_s, u"㈦"_s, u"㈧"_s, u"㈨"_s, u"㈩"_s, u"零"_s, u"壹"_s},
        {u"贰"_s, u"叁"_s, u"肆"_s, u"伍"_s, u"陆"_s, u"柒"_s, u"捌"_s, u"玖"_s, u"拾"_s, u"佰"_s,
            u"仟"_s, u"万"_s, u"亿"_s, u"分"_s, u"厘"_s, u"毫"_s, u"微"_s},
        {u"☆"_s, u"★"_s, u"○"_s, u"●"_s, u"◎"_s, u"◇"_s, u"◆"_s, u"□"_s, u"■"_s, u"△"_s, u"▲"_s,
            u"※"_s, u"→"_s, u"←"_s, u"↑"_s, u"↓"_s, u"∪"_s},
        {u"∩ "_s, u"『"_s, u"』"_s, u"〖"_s, u"〗"_s, u"【"_s, u"】"_s, u"㏒"_s, u"㏑"_s, u"※"_s,
            u"§"_s, u"∑"_s, u"∏"_s, u"梁"_s, u"板"_s, u"柱"_s, u"墙"_s},
        {u"层"_s, u"轴"_s, u"砼"_s, u"桩"_s, u"厚"_s, u"长"_s, u"宽"_s, u"高"_s, u"洞"_s, u"洞"_s,
            u"厚"_s, u"内"_s, u"增"_s, u"轴"_s},
    };
    return rows;
}

const std::vector<SpecialCharacter> &specialCharacters()
{
    static const std::vector<SpecialCharacter> characters = [] {
        const std::pair<QString, QString> named[]
            = {{u"长划线"_s, u"\u2014"_s}, {u"短划线"_s, u"\u2013"_s}, {u"全角空格"_s, u"\u3000"_s},
                {u"半角空格"_s, u" "_s}, {u"不间断空格"_s, u"\u3000\u3000\u3000"_s},
                {u"小节"_s, u"§"_s}, {u"省略号"_s, u"…"_s}, {u"左单引号"_s, u"‘"_s},
                {u"右单引号"_s, u"’"_s}, {u"左双引号"_s, u"\""_s}, {u"右双引号"_s, u"\""_s},
                {u"加号"_s, u"+"_s}, {u"减号"_s, u"-"_s}, {u"乘号"_s, u"×"_s}, {u"除号"_s, u"÷"_s}};
        std::vector<SpecialCharacter> list;
        for (const auto &[name, text] : named)
            list.push_back({u"\u3000\u3000"_s + text + u"\u3000  "_s + name, text});
        return list;
    }();
    return characters;
}

} // namespace document
