#include "Core/System/ExpressionParser.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvane::Core {

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (ToUpperAscii(*a) != ToUpperAscii(*b))
            return false;
    }
    return *a == *b;
}

// Variable names are their first kNameLength characters, compared without case.
bool NamesEqual(const char* a, const char* b)
{
    for (int i = 0; i < ExpressionVariables::kNameLength; ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

bool IsExpressionDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsExpressionDigit(c) || c == '.'; }
bool IsNameStart(char c) { return (ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsExpressionDigit(c); }
bool IsOperatorChar(char c) { return c != 0 && std::strchr("&|<>=+/*%^!", c) != nullptr; }

// Truncates toward zero as the x86 conversion does. NaN and values whose truncation
// lies outside the 32-bit range give INT32_MIN (the processor's "integer indefinite")
// rather than the undefined behaviour of a plain cast.
int32_t ToInt32(double x)
{
    if (x > -2147483649.0 && x < 2147483648.0)
        return static_cast<int32_t>(x);
    return INT32_MIN;
}

// Shifts work on the unsigned bit pattern with the count's low five bits, so no
// operand or count can make them undefined.
int32_t ShiftLeft(int32_t value, int32_t count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << (static_cast<uint32_t>(count) & 31u));
}

int32_t ShiftRightArithmetic(int32_t value, int32_t count)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint32_t n = static_cast<uint32_t>(count) & 31u;
    return static_cast<int32_t>(value < 0 ? ~(~bits >> n) : bits >> n);
}

double Factorial(double x)
{
    if (!(x >= -2147483648.0 && x <= 2147483647.0) || x != std::trunc(x))
        return 0.0;
    if (x == 0.0)
        return 1.0;
    if (x <= 1.0)
        return x; // 1 and every negative whole number give themselves
    double product = 1.0;
    const int32_t n = static_cast<int32_t>(x);
    // Above 170 the product is already infinite; stop there instead of looping on.
    for (int32_t i = 2; i <= n && !std::isinf(product); ++i)
        product *= i;
    return product;
}

enum class Function { None, Abs, Exp, Sign, Sqrt, Log, Log10, Sin, Cos, Tan, Asin, Acos, Atan, Factorial };

Function FindFunction(const char* name)
{
    static const struct {
        const char* name;
        Function function;
    } kFunctions[] = {
        {"ABS", Function::Abs},   {"EXP", Function::Exp},     {"SIGN", Function::Sign},
        {"SQRT", Function::Sqrt}, {"LOG", Function::Log},     {"LOG10", Function::Log10},
        {"SIN", Function::Sin},   {"COS", Function::Cos},     {"TAN", Function::Tan},
        {"ASIN", Function::Asin}, {"ACOS", Function::Acos},   {"ATAN", Function::Atan},
        {"FACTORIAL", Function::Factorial},
    };
    for (const auto& entry : kFunctions) {
        if (EqualsNoCase(name, entry.name))
            return entry.function;
    }
    return Function::None;
}

double Apply(Function function, double x)
{
    switch (function) {
    case Function::Abs: return std::fabs(x);
    case Function::Exp: return std::exp(x);
    case Function::Sign: return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
    case Function::Sqrt: return std::sqrt(x);
    case Function::Log: return std::log(x);
    case Function::Log10: return std::log10(x);
    case Function::Sin: return std::sin(x);
    case Function::Cos: return std::cos(x);
    case Function::Tan: return std::tan(x);
    case Function::Asin: return std::asin(x);
    case Function::Acos: return std::acos(x);
    case Function::Atan: return std::atan(x);
    case Function::Factorial: return Factorial(x);
    case Function::None: break;
    }
    return 0.0;
}

} // namespace

// ---------------------------------------------------------------------------
// Variables

int ExpressionVariables::Find(const char* name) const
{
    for (size_t i = 0; i < m_variables.size(); ++i) {
        if (NamesEqual(m_variables[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

bool ExpressionVariables::Set(const char* name, double value)
{
    if (!name)
        return false;
    Variable variable{};
    std::strncpy(variable.name, name, kNameLength);
    variable.name[kNameLength] = 0;
    variable.value = value;
    const int index = Find(name);
    if (index >= 0)
        m_variables[index] = variable;
    else
        m_variables.push_back(variable);
    return true;
}

bool ExpressionVariables::Get(const char* name, double& value) const
{
    const int index = name ? Find(name) : -1;
    if (index < 0)
        return false;
    value = m_variables[index].value;
    return true;
}

bool ExpressionVariables::Contains(const char* name) const { return name && Find(name) >= 0; }

bool ExpressionVariables::Remove(const char* name)
{
    const int index = name ? Find(name) : -1;
    if (index < 0)
        return false;
    m_variables[index] = m_variables.back();
    m_variables.pop_back();
    return true;
}

bool ExpressionVariables::GetByIndex(int index, double& value) const
{
    if (index < 0 || index >= static_cast<int>(m_variables.size()))
        return false;
    value = m_variables[index].value;
    return true;
}

// ---------------------------------------------------------------------------
// Parser

ExpressionParser::ExpressionParser()
    : m_expression{}, m_position(m_expression), m_token{}, m_tokenType(TokenNone), m_answer(0.0),
      m_answerText{}, m_error(false), m_tokenStart(m_expression), m_tokenLength(0)
{
}

bool ExpressionParser::IsMinus(char c) { return c == '-'; }

bool ExpressionParser::IsBlank(char c) { return c == ' ' || c == '\t'; }

bool ExpressionParser::IsDelimiterOrParenthesis(char c)
{
    return c != 0 && std::strchr("&|<>=+-/*%^!()", c) != nullptr;
}

int ExpressionParser::GetErrorColumn() const
{
    return static_cast<int>(m_position - m_expression) - m_tokenLength + 1;
}

void ExpressionParser::SetVariable(const char* name, float value) { m_variables.Set(name, value); }

const char* ExpressionParser::Evaluate(const char* expression, double& value)
{
    m_error = false;
    if (!expression)
        return nullptr;
    const size_t length = strnlen(expression, kExpressionSize);
    if (length >= static_cast<size_t>(kExpressionSize))
        return nullptr;

    // The field holds every accepted character and its terminator, so the whole text
    // is evaluated.
    std::memcpy(m_expression, expression, length);
    m_expression[length] = 0;
    m_position = m_expression;
    m_answer = 0.0;

    ReadToken();
    if (AtEnd())
        return nullptr;

    const double result = ParseAssignment();
    if (m_error || !AtEnd())
        return nullptr;

    m_variables.Set("Ans", result);
    m_answer = result;
    std::snprintf(m_answerText, sizeof(m_answerText), "%f", result);
    value = result;
    return m_answerText;
}

// ---------------------------------------------------------------------------
// Tokens

void ExpressionParser::ReadToken()
{
    while (IsBlank(*m_position))
        ++m_position;

    const char* start = m_position;
    const char c = *m_position;
    if (c == 0) {
        m_tokenType = TokenDelimiter;
    } else if (c == '(' || c == ')' || IsMinus(c)) {
        ++m_position;
        m_tokenType = TokenDelimiter;
    } else if (IsDelimiterOrParenthesis(c)) {
        while (IsOperatorChar(*m_position))
            ++m_position;
        m_tokenType = TokenDelimiter;
    } else if (IsNumberChar(c)) {
        while (IsNumberChar(*m_position))
            ++m_position;
        if (*m_position == 'e' || *m_position == 'E') {
            ++m_position;
            if (*m_position == '+' || *m_position == '-')
                ++m_position;
            while (IsExpressionDigit(*m_position))
                ++m_position;
        }
        m_tokenType = TokenNumber;
    } else if (IsNameStart(c)) {
        while (IsNameChar(*m_position))
            ++m_position;
        const char* next = m_position;
        while (IsBlank(*next))
            ++next;
        m_tokenType = *next == '(' ? TokenFunction : TokenVariable;
    } else {
        m_position += std::strlen(m_position);
        m_tokenType = TokenUnknown;
    }

    // The token field keeps what fits; the span in the text stays known, so numbers
    // convert in full and columns stay right.
    m_tokenStart = start;
    m_tokenLength = static_cast<int>(m_position - start);
    const int kept = m_tokenLength < kTokenSize - 1 ? m_tokenLength : kTokenSize - 1;
    std::memcpy(m_token, start, kept);
    m_token[kept] = 0;
}

bool ExpressionParser::TokenIs(const char* text) const
{
    return m_tokenType == TokenDelimiter && std::strcmp(m_token, text) == 0;
}

bool ExpressionParser::AtEnd() const { return m_tokenType == TokenDelimiter && m_token[0] == 0; }

ExpressionParser::TokenState ExpressionParser::SaveToken() const
{
    TokenState state{m_position, m_tokenStart, m_tokenLength, m_tokenType, {}};
    std::memcpy(state.text, m_token, sizeof(m_token));
    return state;
}

void ExpressionParser::RestoreToken(const TokenState& state)
{
    m_position = state.position;
    m_tokenStart = state.start;
    m_tokenLength = state.length;
    m_tokenType = state.type;
    std::memcpy(m_token, state.text, sizeof(m_token));
}

double ExpressionParser::Fail()
{
    m_error = true;
    return 0.0;
}

// ---------------------------------------------------------------------------
// Grammar, lowest precedence first. On an error the current token is left in place so
// the error column points at it, and every loop stops.

double ExpressionParser::ParseAssignment()
{
    if (m_tokenType == TokenVariable) {
        const TokenState name = SaveToken();
        ReadToken();
        if (TokenIs("=")) {
            ReadToken();
            const double value = ParseBitwise();
            // A line that fails assigns nothing.
            if (!m_error && AtEnd())
                m_variables.Set(name.text, value);
            return value;
        }
        RestoreToken(name);
    }
    return ParseBitwise();
}

double ExpressionParser::ParseBitwise()
{
    double left = ParseComparison();
    while (!m_error) {
        const bool isAnd = TokenIs("&"), isOr = TokenIs("|"), isLeft = TokenIs("<<"), isRight = TokenIs(">>");
        if (!isAnd && !isOr && !isLeft && !isRight)
            break;
        ReadToken();
        const double right = ParseComparison();
        const int32_t a = ToInt32(left), b = ToInt32(right);
        if (isAnd)
            left = a & b;
        else if (isOr)
            left = a | b;
        else if (isLeft)
            left = ShiftLeft(a, b);
        else
            left = ShiftRightArithmetic(a, b);
    }
    return left;
}

double ExpressionParser::ParseComparison()
{
    double left = ParseAdditive();
    while (!m_error) {
        int op = -1;
        static const char* const kOperators[] = {"=", "<>", "<", ">", "<=", ">="};
        for (int i = 0; i < 6; ++i) {
            if (TokenIs(kOperators[i]))
                op = i;
        }
        if (op < 0)
            break;
        ReadToken();
        const double right = ParseAdditive();
        bool result = false;
        switch (op) {
        case 0: result = left == right; break;
        case 1: result = left != right; break; // true when either is not a number
        case 2: result = left < right; break;
        case 3: result = left > right; break;
        case 4: result = left <= right; break;
        case 5: result = left >= right; break;
        }
        left = result ? 1.0 : 0.0;
    }
    return left;
}

double ExpressionParser::ParseAdditive()
{
    double left = ParseMultiplicative();
    while (!m_error) {
        const bool plus = TokenIs("+");
        if (!plus && !TokenIs("-"))
            break;
        ReadToken();
        const double right = ParseMultiplicative();
        left = plus ? left + right : left - right;
    }
    return left;
}

double ExpressionParser::ParseMultiplicative()
{
    double left = ParsePower();
    while (!m_error) {
        const bool mul = TokenIs("*"), div = TokenIs("/"), rem = TokenIs("%"), xorOp = TokenIs("||");
        if (!mul && !div && !rem && !xorOp)
            break;
        ReadToken();
        const double right = ParsePower();
        if (mul)
            left = left * right;
        else if (div)
            left = left / right;
        else if (rem)
            left = std::fmod(left, right);
        else
            left = ToInt32(left) ^ ToInt32(right);
    }
    return left;
}

double ExpressionParser::ParsePower()
{
    double left = ParseSignAndFactorial();
    while (!m_error && TokenIs("^")) {
        ReadToken();
        const double right = ParseSignAndFactorial();
        left = std::pow(left, right);
    }
    return left;
}

double ExpressionParser::ParseSignAndFactorial()
{
    double value = ParseNegation();
    while (!m_error && TokenIs("!")) {
        value = Factorial(value);
        ReadToken();
    }
    return value;
}

double ExpressionParser::ParseNegation()
{
    const bool negate = TokenIs("-");
    if (negate)
        ReadToken();
    const double value = ParseFunction();
    return negate ? -value : value;
}

double ExpressionParser::ParseFunction()
{
    if (m_tokenType != TokenFunction)
        return ParseParentheses();
    const Function function = FindFunction(m_token);
    if (function == Function::None)
        return Fail();
    ReadToken();
    const double operand = ParseParentheses();
    return m_error ? 0.0 : Apply(function, operand);
}

double ExpressionParser::ParseParentheses()
{
    if (!TokenIs("("))
        return ParseValue();
    ReadToken();
    const double value = ParseBitwise();
    if (m_error)
        return 0.0;
    if (!TokenIs(")"))
        return Fail();
    ReadToken();
    return value;
}

double ExpressionParser::ParseValue()
{
    if (m_tokenType == TokenNumber) {
        // Convert the whole run from the text: the token field may hold only its start.
        char number[kExpressionSize];
        std::memcpy(number, m_tokenStart, m_tokenLength);
        number[m_tokenLength] = 0;
        const double value = std::strtod(number, nullptr);
        ReadToken();
        return value;
    }
    if (m_tokenType == TokenVariable) {
        double value = 0.0;
        if (EqualsNoCase(m_token, "E"))
            value = kE;
        else if (EqualsNoCase(m_token, "PI"))
            value = kPi;
        else if (!m_variables.Get(m_token, value))
            return Fail();
        ReadToken();
        return value;
    }
    return Fail();
}

} // namespace Orvane::Core
