#include "Core/System/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Orvane;

namespace {

template <class Tok, class String>
std::vector<String> AllByNext(Tok& tok)
{
    std::vector<String> out;
    String token;
    while (tok.Next(token))
        out.push_back(token);
    EXPECT_TRUE(token.empty());
    // Once exhausted, it stays exhausted.
    EXPECT_FALSE(tok.Next(token));
    return out;
}

std::vector<std::pair<std::string, std::string>> AllWithDelimiters(Core::Tokenizer& tok)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string token = "stale", delimiter = "stale";
    while (tok.NextWithDelimiter(token, delimiter))
        out.emplace_back(token, delimiter);
    EXPECT_TRUE(token.empty());
    EXPECT_TRUE(delimiter.empty());
    return out;
}

} // namespace

TEST(TokenizerTest, NextSkipsRunsOfSeparators)
{
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"  a,,b ", " ,", {"a", "b"}},
        {"", " ,", {}},
        {" ,, ,", " ,", {}},
        {"one", " ", {"one"}},
        {"%a%%b%", "%", {"a", "b"}},
        {"x y", "", {"x y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Core::Tokenizer tok(c.text, c.separators);
        EXPECT_EQ((AllByNext<Core::Tokenizer, std::string>(tok)), c.tokens);
    }
}

TEST(TokenizerTest, HighBytesAreSeparatorsToo)
{
    // Bytes at and above 0x80 are looked up unsigned.
    Core::Tokenizer tok("a\xB7" "b", "\xB7");
    EXPECT_EQ((AllByNext<Core::Tokenizer, std::string>(tok)), (std::vector<std::string>{"a", "b"}));
}

TEST(TokenizerTest, NextWithDelimiterSpellsTheTextAgain)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* text;
        Pairs pairs;
    };
    const Case cases[] = {
        {"a,,b", {{"a", ","}, {"", ","}, {"b", ""}}},
        {",a,b", {{"a", ","}, {"b", ""}}},                 // one leading separator is dropped
        {",,a", {{"", ","}, {"a", ""}}},
        {"a,", {{"a", ","}}},
        {"a,,,", {{"a", ","}, {"", ",,"}}},
        {"", {}},
        {",", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Core::Tokenizer tok(c.text, ",");
        const Pairs pairs = AllWithDelimiters(tok);
        EXPECT_EQ(pairs, c.pairs);

        std::string spelled;
        for (const auto& p : pairs)
            spelled += p.first + p.second;
        std::string expected = c.text;
        if (!expected.empty() && expected[0] == ',')
            expected.erase(0, 1);
        if (!pairs.empty()) {
            EXPECT_EQ(spelled, expected);
        }
    }
}

TEST(TokenizerTest, RemainderFirstAndTokenizeAll)
{
    Core::Tokenizer tok("a  b", " ");
    std::string token;
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(token, "a");
    EXPECT_EQ(tok.GetRemainder(), "b");
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(token, "b");
    EXPECT_EQ(tok.GetRemainder(), "");

    EXPECT_EQ(tok.First(), "a");
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(token, "b");

    std::vector<std::string> list{"x", "y"};
    tok.TokenizeAll(list);
    tok.TokenizeAll(list);
    EXPECT_EQ(list, (std::vector<std::string>{"x", "y", "a", "b", "a", "b"}));

    Core::Tokenizer none("  ", " ");
    EXPECT_EQ(none.First(), "");
}

TEST(TokenizerTest, InitAddsSeparatorsAndKeepsPosition)
{
    Core::Tokenizer tok;
    std::string token;
    EXPECT_FALSE(tok.Next(token));

    tok.Init("a b;c", " ");
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(token, "a");
    // Same length text, new separator added: the old one still counts and the
    // position stays behind "a".
    tok.Init("x y;z", ";");
    std::vector<std::string> rest;
    while (tok.Next(token))
        rest.push_back(token);
    EXPECT_EQ(rest, (std::vector<std::string>{"y", "z"}));
}

TEST(TokenizerTest, WideTextUsesTheSameRules)
{
    Core::WTokenizer tok(L"  \x4E16\x754C,,b ", L" ,");
    EXPECT_EQ((AllByNext<Core::WTokenizer, std::wstring>(tok)), (std::vector<std::wstring>{L"\x4E16\x754C", L"b"}));

    Core::WTokenizer pairs(L"a,,b", L",");
    std::wstring t, d;
    ASSERT_TRUE(pairs.NextWithDelimiter(t, d));
    EXPECT_EQ(t, L"a");
    EXPECT_EQ(d, L",");
    ASSERT_TRUE(pairs.NextWithDelimiter(t, d));
    EXPECT_EQ(t, L"");
    EXPECT_EQ(d, L",");
    EXPECT_EQ(pairs.GetRemainder(), L"b");
}

TEST(TokenizerTest, WideCharacterIsComparedWhole)
{
    // U+012C shares its low byte with ',' and U+4E0A with '\n': both stay ordinary
    // characters of the token.
    const wchar_t commaPlus256 = static_cast<wchar_t>(L',' + 256);
    const std::wstring text = std::wstring(L"a") + commaPlus256 + L"b,c\x4E0A" L"d\ne";
    Core::WTokenizer tok(text, L",\n");
    EXPECT_EQ((AllByNext<Core::WTokenizer, std::wstring>(tok)),
              (std::vector<std::wstring>{std::wstring(L"a") + commaPlus256 + L"b", L"c\x4E0A" L"d", L"e"}));

    // A separator beyond the first 256 codes works as well.
    Core::WTokenizer wide(L"x\x2028y", L"\x2028");
    EXPECT_EQ((AllByNext<Core::WTokenizer, std::wstring>(wide)), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(CharTokenizerTest, SplitsAtOneByte)
{
    Core::CharTokenizer tok("  a b  ", " ,");
    EXPECT_EQ((AllByNext<Core::CharTokenizer, std::string>(tok)), (std::vector<std::string>{"a", "b"}));

    // Only the first byte of the separator string counts.
    Core::CharTokenizer first("a,b c", ", ");
    EXPECT_EQ((AllByNext<Core::CharTokenizer, std::string>(first)), (std::vector<std::string>{"a", "b c"}));

    Core::CharTokenizer whole("a b,c", "");
    EXPECT_EQ((AllByNext<Core::CharTokenizer, std::string>(whole)), (std::vector<std::string>{"a b,c"}));
}

TEST(CharTokenizerTest, RemainderKeepsTheSeparator)
{
    Core::CharTokenizer tok("a b", " ");
    EXPECT_EQ(tok.GetRemainder(), " b");
    std::string token;
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(tok.GetRemainder(), " b");
    ASSERT_TRUE(tok.Next(token));
    EXPECT_EQ(tok.GetRemainder(), "");

    EXPECT_EQ(tok.First(), "a");
    std::vector<std::string> list{"z"};
    tok.TokenizeAll(list);
    EXPECT_EQ(list, (std::vector<std::string>{"z", "a", "b"}));

    Core::CharTokenizer empty;
    EXPECT_FALSE(empty.Next(token));
    EXPECT_EQ(empty.GetRemainder(), "");
    empty.Init("p;q", ";");
    EXPECT_EQ(empty.First(), "p");
}
