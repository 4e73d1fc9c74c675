#include "Core/Math/ExpressionEval.h"

#include <gtest/gtest.h>

#include <string>

using Orvane::Core::EvaluateExpression;
using Orvane::Core::EvaluateExpressionToText;

namespace {

TEST(ExpressionEvalTest, EvaluatesWithFourInputs)
{
    struct Case {
        const char* formula;
        float inputs[4];
        double expected;
        bool success;
    };
    const std::string tooLong = "Value0" + std::string(250, ' ');
    ASSERT_EQ(tooLong.size(), 256u);
    const Case kCases[] = {
        {"Value0 + Value1", {1, 2, 0, 0}, 3, true},
        {"value2 * VALUE3", {0, 0, 3, 4}, 12, true},
        {"Value0 / 4", {1, 0, 0, 0}, 0.25, true},
        {"Value1", {0, 0.1f, 0, 0}, static_cast<double>(0.1f), true}, // inputs widen from float
        {"Value4", {1, 1, 1, 1}, 0, false},
        {"Value0 +", {5, 0, 0, 0}, 0, false},
        {tooLong.c_str(), {5, 0, 0, 0}, 0, false},
        {nullptr, {5, 0, 0, 0}, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.formula ? c.formula : "(null)");
        bool success = !c.success;
        const double value = EvaluateExpression(c.formula, c.inputs[0], c.inputs[1], c.inputs[2], c.inputs[3], success);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ExpressionEvalTest, NothingCarriesOverBetweenCalls)
{
    bool success = false;
    EXPECT_EQ(EvaluateExpression("x = Value0", 8, 0, 0, 0, success), 8.0);
    EXPECT_TRUE(success);
    EXPECT_EQ(EvaluateExpression("x", 0, 0, 0, 0, success), 0.0);
    EXPECT_FALSE(success);
    EXPECT_EQ(EvaluateExpression("Ans", 0, 0, 0, 0, success), 0.0);
    EXPECT_FALSE(success);
}

TEST(ExpressionEvalTest, ResultAsText)
{
    EXPECT_EQ(EvaluateExpressionToText("1 + 2 * 3"), "7.000000");
    EXPECT_EQ(EvaluateExpressionToText("-1 / 8"), "-0.125000");
    EXPECT_EQ(EvaluateExpressionToText("Value0"), ""); // no variables defined here
    EXPECT_EQ(EvaluateExpressionToText("2 =< 3"), "");
    EXPECT_EQ(EvaluateExpressionToText(""), "");
}

} // namespace
