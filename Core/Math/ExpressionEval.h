#pragma once
// One-call conveniences over Core::ExpressionParser. Each call uses a fresh parser,
// so nothing carries over from one call to the next.

#include <string>

namespace Orvane::Core {

// Evaluates the formula with the variables "Value0" to "Value3" set to the four
// inputs. Answers the value, or 0 when the formula fails; success tells which.
double EvaluateExpression(const char* formula, float value0, float value1, float value2, float value3,
                          bool& success);

// Evaluates the formula (no variables defined) and answers the result printed with
// "%f", or an empty string when it fails.
std::string EvaluateExpressionToText(const char* formula);

} // namespace Orvane::Core
