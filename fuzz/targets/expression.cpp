// The expression parser of expression-driven properties.
#include "fuzz/FuzzTarget.h"

#include "Core/System/ExpressionParser.h"

#include <string>

ORVANE_FUZZ_TARGET(expression)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvane::Core::ExpressionParser parser;
    parser.SetVariable("x", 0.5f);
    double value = 0.0;
    return parser.Evaluate(text.c_str(), value) != nullptr;
}
