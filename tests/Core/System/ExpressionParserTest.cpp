#include "Core/System/ExpressionParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using Orvane::Core::ExpressionParser;
using Orvane::Core::ExpressionVariables;

namespace {

constexpr double kInt32Min = static_cast<double>(INT32_MIN);
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueCase {
    const char* text;
    double expected;
};

void ExpectValues(const ValueCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].text);
        ExpressionParser parser;
        double value = -12345.0;
        ASSERT_NE(parser.Evaluate(cases[i].text, value), nullptr);
        if (std::isinf(cases[i].expected))
            EXPECT_EQ(value, cases[i].expected);
        else
            EXPECT_NEAR(value, cases[i].expected, 1e-12 * (1.0 + std::fabs(cases[i].expected)));
    }
}

TEST(ExpressionParserTest, EvaluatesOperatorsWithTheirPrecedence)
{
    static const ValueCase kCases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 2 - 3", 5},
        {"2 ^ 3 ^ 2", 64}, // powers associate to the left
        {"2 * 3 ^ 2", 18},
        {"-3!", -3},       // factorial of -3, sign included
        {"3!", 6},
        {"3! !", 720},
        {"2 - -3", 5},
        {"-2 ^ 2", 4},
        {"7 % 3", 1},
        {"-7 % 3", -1},
        {"1 / 0", kInf},   // not a failure
        {"5 || 3", 6},
        {"6 & 3", 2},
        {"6 | 3", 7},
        {"1 << 33", 2},    // shift counts use their low five bits
        {"-8 >> 1", -4},   // arithmetic shift
        {"2 <= 3", 1},
        {"2 >= 3", 0},
        {"2 < 3", 1},
        {"2 > 3", 0},
        {"2 = 2", 1},
        {"2 <> 2", 0},
        {"(0/0) <> (0/0)", 1},
        {"1 + 2 < 4", 1},  // comparison below additive
        {"4 | 2 = 2", 5},  // bitwise below comparison: 4 | 1
        {"2.5 * 2", 5},
        {"1.2.3", 1.2},    // the conversion stops where it cannot go on
        {"2e3", 2000},
        {"1.5E-1", 0.15},
        {".5", 0.5},
        {"\t1\t+ 1 ", 2},
    };
    ExpectValues(kCases, std::size(kCases));
}

TEST(ExpressionParserTest, ConstantsAndFunctions)
{
    static const ValueCase kCases[] = {
        {"e", 2.718281828459045},  {"PI", 3.141592653589793}, {"sin(0)", 0},        {"SIN (0)", 0},
        {"cos(0)", 1},             {"tan(0)", 0},             {"asin(1)", M_PI / 2}, {"acos(1)", 0},
        {"atan(1)", M_PI / 4},     {"abs(-2)", 2},            {"exp(0)", 1},        {"sqrt(16)", 4},
        {"log(e)", 1},             {"log10(1000)", 3},        {"sign(-2)", -1},     {"sign(0)", 0},
        {"sign(3)", 1},            {"factorial(5)", 120},     {"factorial(0)", 1},  {"factorial(1)", 1},
        {"factorial(-4)", -4},     {"factorial(2.5)", 0},     {"factorial(1e10)", 0}, {"171!", kInf},
        {"sqrt(2) * sqrt(2)", 2},  {"-sin(pi / 2)", -1},
    };
    ExpectValues(kCases, std::size(kCases));

    ExpressionParser parser;
    double value = 0;
    ASSERT_NE(parser.Evaluate("sqrt(-1)", value), nullptr); // domain errors give NaN, not failure
    EXPECT_TRUE(std::isnan(value));
    // Factorial of a huge whole number ends quickly once the product is infinite.
    ASSERT_NE(parser.Evaluate("2147483647!", value), nullptr);
    EXPECT_EQ(value, kInf);
}

// The bitwise operators and "||" convert with a defined truncation: NaN and values out
// of the 32-bit range give INT32_MIN, and shifts never overflow. Under the sanitizer
// build a plain cast here would stop the run.
TEST(ExpressionParserTest, BitwiseConversionIsDefinedForEveryDouble)
{
    static const ValueCase kCases[] = {
        {"(0/0) | 0", kInt32Min},
        {"(1/0) | 0", kInt32Min},
        {"(-1/0) | 0", kInt32Min},
        {"1e10 & -1", kInt32Min},
        {"-1e10 | 0", kInt32Min},
        {"2147483648 | 0", kInt32Min},
        {"-2147483649 | 0", kInt32Min},
        {"2147483647.9 | 0", 2147483647},
        {"-2147483648.9 | 0", kInt32Min},
        {"-2.7 | 0", -2},
        {"sqrt(-1) || 1", kInt32Min + 1},
        {"1e300 || 0", kInt32Min},
        {"(0/0) >> 31", -1},
        {"3 << (0/0)", 3},         // count INT32_MIN has low bits 0
        {"1 << 31", kInt32Min},
        {"-1 << 1", -2},
        {"2147483647 << 1", -2},
        {"-2147483648 >> 31", -1},
        {"2147483647 >> 30", 1},
        {"5 >> -1", 0},            // count -1 uses its low bits: 31
    };
    ExpectValues(kCases, std::size(kCases));
}

TEST(ExpressionParserTest, MalformedTextFails)
{
    const std::string tooLong(256, '1');
    const std::string blanks = "   \t  ";
    const char* const kCases[] = {
        "2 =< 3", "sin 0", "foo(1)", "", blanks.c_str(), tooLong.c_str(), "x", "(1 + 2", "1 +", "1 2",
        "#", "1 + $", "--3", "1 =+ 2", "()", "1 )", "3!!", "sin()", "x == 1", nullptr,
    };
    for (const char* text : kCases) {
        SCOPED_TRACE(text ? text : "(null)");
        ExpressionParser parser;
        double value = 42.0;
        EXPECT_EQ(parser.Evaluate(text, value), nullptr);
        EXPECT_EQ(value, 42.0);
    }
}

TEST(ExpressionParserTest, AnswerTextAndAns)
{
    ExpressionParser parser;
    double value = 0;
    const char* text = parser.Evaluate("1 + 2 * 3", value);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "7.000000");
    EXPECT_EQ(value, 7.0);

    ASSERT_NE(parser.Evaluate("1+1", value), nullptr);
    ASSERT_NE(parser.Evaluate("Ans", value), nullptr);
    EXPECT_EQ(value, 2.0);
    ASSERT_NE(parser.Evaluate("ans * 3", value), nullptr);
    EXPECT_EQ(value, 6.0);

    // A failure leaves "Ans" and the output as they were.
    value = -1;
    EXPECT_EQ(parser.Evaluate("ans +", value), nullptr);
    EXPECT_EQ(value, -1.0);
    ASSERT_NE(parser.Evaluate("Ans", value), nullptr);
    EXPECT_EQ(value, 6.0);

    // The largest double prints in full.
    text = parser.Evaluate("-1.7976931348623157e308", value);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).size(), 317u);
    EXPECT_EQ(std::string(text).substr(0, 7), "-179769");
    EXPECT_EQ(std::string(text).substr(310), ".000000");
}

TEST(ExpressionParserTest, AssignmentAndVariables)
{
    ExpressionParser parser;
    double value = 0;
    const char* text = parser.Evaluate("x = 4", value);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "4.000000");
    EXPECT_EQ(value, 4.0);
    ASSERT_NE(parser.Evaluate("x * pi", value), nullptr);
    EXPECT_NEAR(value, 12.566, 0.001);
    ASSERT_NE(parser.Evaluate("X", value), nullptr); // names ignore case
    EXPECT_EQ(value, 4.0);

    // Inside parentheses "=" compares.
    ASSERT_NE(parser.Evaluate("(x = 5)", value), nullptr);
    EXPECT_EQ(value, 0.0);
    ASSERT_NE(parser.Evaluate("x = x + 1", value), nullptr);
    EXPECT_EQ(value, 5.0);

    // A line that fails assigns nothing.
    EXPECT_EQ(parser.Evaluate("x = 9 +", value), nullptr);
    EXPECT_EQ(parser.Evaluate("x = 9 )", value), nullptr);
    ASSERT_NE(parser.Evaluate("x", value), nullptr);
    EXPECT_EQ(value, 5.0);

    // Constants come before variables of the same name.
    ASSERT_NE(parser.Evaluate("pi = 3", value), nullptr);
    ASSERT_NE(parser.Evaluate("pi", value), nullptr);
    EXPECT_EQ(value, 3.141592653589793);

    parser.SetVariable("Speed_2", 1.5f);
    ASSERT_NE(parser.Evaluate("speed_2 * 2", value), nullptr);
    EXPECT_EQ(value, 3.0);
}

TEST(ExpressionParserTest, ErrorColumnPointsAtTheFailingToken)
{
    ExpressionParser parser;
    double value = 0;
    EXPECT_EQ(parser.Evaluate("12 + x", value), nullptr);
    EXPECT_EQ(parser.GetErrorColumn(), 6);
    EXPECT_EQ(parser.GetErrorRow(), -1);

    EXPECT_EQ(parser.Evaluate("1 2", value), nullptr);
    EXPECT_EQ(parser.GetErrorColumn(), 3);
    EXPECT_EQ(parser.Evaluate("foo(1)", value), nullptr);
    EXPECT_EQ(parser.GetErrorColumn(), 1);
}

// Names and numbers longer than the token field: numbers keep their full value, names
// keep their first 30 characters, and the error column still counts the whole text.
TEST(ExpressionParserTest, LongTokensStayInTheirFields)
{
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLM";
    ASSERT_EQ(name40.size(), 40u);
    const std::string name30 = name40.substr(0, 30);

    ExpressionParser parser;
    double value = 0;
    parser.SetVariable(name40.c_str(), 2.5f);
    ASSERT_NE(parser.Evaluate(name40.c_str(), value), nullptr);
    EXPECT_EQ(value, 2.5);
    ASSERT_NE(parser.Evaluate(name30.c_str(), value), nullptr);
    EXPECT_EQ(value, 2.5);

    ASSERT_NE(parser.Evaluate((name40 + " = 7").c_str(), value), nullptr);
    ASSERT_NE(parser.Evaluate((name30 + "XYZ").c_str(), value), nullptr);
    EXPECT_EQ(value, 7.0);

    EXPECT_EQ(parser.Evaluate((name40 + " + y").c_str(), value), nullptr);
    EXPECT_EQ(parser.GetErrorColumn(), 44);

    const std::string number40 = "1234567890123456789012345678901234567890";
    ASSERT_NE(parser.Evaluate(number40.c_str(), value), nullptr);
    EXPECT_EQ(value, 1234567890123456789012345678901234567890.0);
    ASSERT_NE(parser.Evaluate(("0." + number40 + "e2").c_str(), value), nullptr);
    EXPECT_NEAR(value, 12.345678901234567, 1e-13);

    // An unknown character takes the rest of the text with it.
    EXPECT_EQ(parser.Evaluate(("1 + #" + number40).c_str(), value), nullptr);
    EXPECT_EQ(parser.GetErrorColumn(), 5);
    EXPECT_EQ(parser.Evaluate(("1 " + std::string(40, '+') + " 2").c_str(), value), nullptr);
    EXPECT_EQ(parser.Evaluate(("longname" + number40 + "(1)").c_str(), value), nullptr);
}

TEST(ExpressionParserTest, LengthLimit)
{
    ExpressionParser parser;
    double value = 0;
    // 255 characters are accepted and evaluated whole.
    const std::string text255 = "1" + std::string(252, ' ') + "+2";
    ASSERT_EQ(text255.size(), 255u);
    ASSERT_NE(parser.Evaluate(text255.c_str(), value), nullptr);
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(parser.Evaluate((text255 + " ").c_str(), value), nullptr);

    // Deep nesting within the limit.
    const std::string nested = std::string(120, '(') + "1" + std::string(120, ')');
    ASSERT_NE(parser.Evaluate(nested.c_str(), value), nullptr);
    EXPECT_EQ(value, 1.0);
}

TEST(ExpressionParserTest, CharacterTests)
{
    for (const char c : std::string("&|<>=+-/*%^!()"))
        EXPECT_TRUE(ExpressionParser::IsDelimiterOrParenthesis(c)) << c;
    for (const char c : std::string("a1._ \t#"))
        EXPECT_FALSE(ExpressionParser::IsDelimiterOrParenthesis(c)) << c;
    EXPECT_FALSE(ExpressionParser::IsDelimiterOrParenthesis('\0'));

    EXPECT_TRUE(ExpressionParser::IsMinus('-'));
    EXPECT_FALSE(ExpressionParser::IsMinus('+'));
    EXPECT_FALSE(ExpressionParser::IsMinus('\0'));
    EXPECT_TRUE(ExpressionParser::IsBlank(' '));
    EXPECT_TRUE(ExpressionParser::IsBlank('\t'));
    EXPECT_FALSE(ExpressionParser::IsBlank('\n'));
    EXPECT_FALSE(ExpressionParser::IsBlank('\0'));
}

TEST(ExpressionVariablesTest, SetGetRemoveAndOrder)
{
    ExpressionVariables vars;
    double value = 0;
    EXPECT_FALSE(vars.Get("a", value));
    EXPECT_FALSE(vars.Remove("a"));
    EXPECT_TRUE(vars.Set("a", 1));
    EXPECT_TRUE(vars.Set("b", 2));
    EXPECT_TRUE(vars.Store("c", 3));
    EXPECT_TRUE(vars.Contains("B"));
    EXPECT_TRUE(vars.Set("A", 10)); // overwrites, case-insensitive
    ASSERT_TRUE(vars.Get("a", value));
    EXPECT_EQ(value, 10.0);

    // Removing the first moves the last into its place: c, b.
    EXPECT_TRUE(vars.Remove("a"));
    EXPECT_FALSE(vars.Contains("a"));
    ASSERT_TRUE(vars.GetByIndex(0, value));
    EXPECT_EQ(value, 3.0);
    ASSERT_TRUE(vars.GetByIndex(1, value));
    EXPECT_EQ(value, 2.0);
    value = -1;
    EXPECT_FALSE(vars.GetByIndex(2, value));
    EXPECT_FALSE(vars.GetByIndex(-1, value));
    EXPECT_EQ(value, -1.0);

    EXPECT_FALSE(vars.Set(nullptr, 1));
    EXPECT_FALSE(vars.Contains(nullptr));
}

} // namespace
