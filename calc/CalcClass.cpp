#include "calc/CalcClass.h"

#include "calc/Parser.h"
#include "calc/Program.h"
#include "calc/Scanner.h"

namespace calc {

QString faultText(CalcFault fault)
{
    switch (fault) {
    case CalcFault::None:
        return QString();
    case CalcFault::InvalidFormula:
        return QStringLiteral("公式无效");
    case CalcFault::DivisionByZero:
        return QStringLiteral("除数为零");
    case CalcFault::LogOfNonPositive:
        return QStringLiteral("对数的自变量必须大于零");
    case CalcFault::SqrtOfNegative:
        return QStringLiteral("负数不能开平方");
    case CalcFault::ArcOutOfRange:
        return QStringLiteral("反正弦和反余弦的自变量须在 -1 到 1 之间");
    case CalcFault::NegativeBase:
        return QStringLiteral("负数不能取非整数次幂");
    case CalcFault::Overflow:
        return QStringLiteral("计算结果超出数值范围");
    case CalcFault::NumberOutOfRange:
        return QStringLiteral("数字超出数值范围");
    case CalcFault::UnknownVariable:
        return QStringLiteral("公式中的变量没有数值");
    case CalcFault::Undefined:
        return QStringLiteral("函数在此角度无定义");
    }
    return QString();
}

TCalcClass::TCalcClass()
    : m_names(std::make_unique<NameBinding>())
    , m_parser(std::make_unique<Parser>())
    , m_program(std::make_unique<Program>())
{
    setFormula(QStringLiteral("0"));
}

TCalcClass::~TCalcClass() = default;

void TCalcClass::setFormula(const QString &text)
{
    // Lower-case ASCII letters only; reuses the buffer when nobody else holds it.
    m_formula.resize(text.size());
    char16_t *out = reinterpret_cast<char16_t *>(m_formula.data());
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(in[i]);
    parse();
}

void TCalcClass::setNameLookup(const NameLookup *lookup)
{
    m_names->setLookup(lookup);
    m_variables.clear();
}

void TCalcClass::setVariables(const QStringList &names)
{
    m_variables = names;
    m_names->setList(names);
    parse();
}

long double TCalcClass::evaluate(std::span<const long double> values, CalcFault &fault) const
{
    return m_program->evaluate(values, fault);
}

void TCalcClass::parse()
{
    const std::u16string_view text(
        reinterpret_cast<const char16_t *>(m_formula.constData()), std::size_t(m_formula.size()));
    m_invalid = !m_parser->parse(text, *m_names);
    m_errorText = m_parser->errorText();
    if (m_invalid)
        m_program->setInvalid();
    else
        m_program->compile(m_parser->tree());
    findShortcuts();
}

// Recognises the programs "constant" and "variable [× constant] [± constant]". Multiplying
// by 1 changes no value, and subtracting b is adding -b exactly.
void TCalcClass::findShortcuts()
{
    using Op = Program::Op;
    using Source = Program::Source;
    const std::vector<Program::Instr> &program = m_program->instructions();
    m_constant
        = program.size() == 1 && program[0].code == Program::code(Op::Load, Source::Constant);
    m_constantValue = m_constant ? program[0].value : 0;
    m_linear = Linear();
    const std::size_t n = program.size();
    const auto is = [&](std::size_t i, Op op, Source source) {
        return i < n && program[i].code == Program::code(op, source);
    };
    if (n == 0 || n > 3 || !is(0, Op::Load, Source::Variable))
        return;
    std::size_t i = 1;
    Linear linear;
    linear.index = program[0].index;
    if (is(i, Op::Mul, Source::Constant))
        linear.factor = program[i++].value;
    if (is(i, Op::Add, Source::Constant) || is(i, Op::Sub, Source::Constant)) {
        linear.hasOffset = true;
        linear.offset = is(i, Op::Add, Source::Constant) ? program[i].value : -program[i].value;
        ++i;
    }
    if (i == n)
        m_linear = linear;
}

} // namespace calc
