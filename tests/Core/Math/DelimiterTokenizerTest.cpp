#include "Core/Math/DelimiterTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;

namespace {

std::vector<std::string> Fields(const std::string& text, const std::string& delimiter)
{
    Core::DelimiterTokenizer tok(text, delimiter);
    std::vector<std::string> fields;
    const char* field = "stale";
    while (tok.NextToken(field)) {
        EXPECT_NE(field, nullptr);
        fields.push_back(field);
    }
    EXPECT_EQ(field, nullptr);
    EXPECT_FALSE(tok.NextToken(field));
    return fields;
}

} // namespace

TEST(DelimiterTokenizerTest, SplitsAtRunsOfTheDelimiter)
{
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"word  1.5 2", " ", {"word", "1.5", "2"}},
        {"  key 0 1  ", " ", {"key", "0", "1"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"a;b c", "; ", {"a", "b c"}}, // only the first character delimits
        {"word  1.5 2", "", {"word  1.5 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + "|" + c.delimiter);
        EXPECT_EQ(Fields(c.text, c.delimiter), c.fields);
    }
}

TEST(DelimiterTokenizerTest, FieldsStayValidAndNumbersParse)
{
    Core::DelimiterTokenizer tok("key 0.25 -3", " ");
    const char* fields[3] = {};
    for (const char*& f : fields)
        ASSERT_TRUE(tok.NextToken(f));
    // Earlier fields are untouched by later calls.
    EXPECT_STREQ(fields[0], "key");
    EXPECT_DOUBLE_EQ(std::stod(fields[1]), 0.25);
    EXPECT_EQ(std::stoi(fields[2]), -3);
}
