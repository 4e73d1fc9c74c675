#include "Core/Math/ExpressionEval.h"

#include "Core/System/ExpressionParser.h"

namespace Orvane::Core {

double EvaluateExpression(const char* formula, float value0, float value1, float value2, float value3,
                          bool& success)
{
    ExpressionParser parser;
    parser.SetVariable("Value0", value0);
    parser.SetVariable("Value1", value1);
    parser.SetVariable("Value2", value2);
    parser.SetVariable("Value3", value3);

    double value = 0.0;
    success = parser.Evaluate(formula, value) != nullptr;
    return success ? value : 0.0;
}

std::string EvaluateExpressionToText(const char* formula)
{
    ExpressionParser parser;
    double value = 0.0;
    const char* text = parser.Evaluate(formula, value);
    return text ? std::string(text) : std::string();
}

} // namespace Orvane::Core
