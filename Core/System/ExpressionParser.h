#pragma once
// One-line arithmetic evaluator: numbers, named variables, the constants E and PI,
// thirteen functions, arithmetic, comparison and bitwise operators, factorial and
// assignment, by recursive descent. Failures answer null; nothing throws.

#include <vector>

namespace Orvane::Core {

// Named 64-bit values of a parser. Names compare without regard to ASCII case and
// keep their first 30 characters, so two names that agree in those are one variable.
class ExpressionVariables {
public:
    static constexpr int kNameSize = 32;   // stored name field, terminator included
    static constexpr int kNameLength = 30; // characters of a name that are kept

    // Overwrites the record of that name (name as now written, and value) or appends one.
    bool Set(const char* name, double value);
    bool Get(const char* name, double& value) const;
    bool Store(const char* name, double value) { return Set(name, value); }
    bool Contains(const char* name) const;
    // Moves the last record into the removed one's place, so the order changes.
    bool Remove(const char* name);
    bool GetByIndex(int index, double& value) const;

private:
    struct Variable {
        char name[kNameSize];
        double value;
    };

    int Find(const char* name) const;

    std::vector<Variable> m_variables;
};

class ExpressionParser {
public:
    static constexpr int kExpressionSize = 256; // longest accepted text is 255 characters
    static constexpr int kTokenSize = 32;       // token text keeps at most 31 characters
    // Room for any double printed with "%f" (DBL_MAX has 309 integer digits).
    static constexpr int kAnswerTextSize = 320;

    enum TokenType {
        TokenNone = -1,
        TokenDelimiter = 0, // operator, parenthesis or the end (empty text)
        TokenNumber = 1,
        TokenVariable = 2,
        TokenFunction = 3,
        TokenUnknown = 4,
    };

    ExpressionParser();

    // Answers the result printed with "%f" and writes the value, or answers null and
    // leaves the value untouched. A success also stores the result in "Ans".
    const char* Evaluate(const char* expression, double& value);

    void SetVariable(const char* name, float value);

    // Sign step: an optional single "-" before a function call, parenthesis or value.
    double ParseNegation();

    int GetErrorRow() const { return -1; }
    // 1-based column at which the current token starts.
    int GetErrorColumn() const;

    static bool IsMinus(char c);
    static bool IsBlank(char c);
    static bool IsDelimiterOrParenthesis(char c);

private:
    struct TokenState {
        const char* position;
        const char* start;
        int length;
        int type;
        char text[kTokenSize];
    };

    void ReadToken();
    bool TokenIs(const char* text) const;
    bool AtEnd() const;
    TokenState SaveToken() const;
    void RestoreToken(const TokenState& state);
    double Fail();

    double ParseAssignment();        // name "=" bitwise, at the start of the text only
    double ParseBitwise();           // & | << >>
    double ParseComparison();        // = <> < > <= >=
    double ParseAdditive();          // + -
    double ParseMultiplicative();    // * / % ||
    double ParsePower();             // ^
    double ParseSignAndFactorial();  // sign, then postfix !
    double ParseFunction();          // name(operand)
    double ParseParentheses();       // ( bitwise )
    double ParseValue();             // number, constant or variable

    char m_expression[kExpressionSize];
    const char* m_position;
    char m_token[kTokenSize];
    int m_tokenType;
    double m_answer;
    char m_answerText[kAnswerTextSize];
    ExpressionVariables m_variables;
    bool m_error;

    // Where the current token starts in the text and how many characters it spans
    // there; the token field may hold fewer (long names and numbers are cut to fit).
    const char* m_tokenStart;
    int m_tokenLength;
};

} // namespace Orvane::Core
