#include "Core/System/FastXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvane;

namespace {

// Records events as text: "S(name|k=v,...|text|line)" and "E".
class Recorder : public Core::FastXmlInterface {
public:
    std::vector<std::string> events;
    int abortAfterStarts = -1;

    bool OnElementStart(const char* name, int argc, const char** argv, const char* text, int line) override
    {
        std::string e = "S(" + std::string(name) + "|";
        for (int i = 0; i + 1 < argc; i += 2)
            e += std::string(argv[i]) + "=" + argv[i + 1] + (i + 2 < argc ? "," : "");
        e += "|" + (text ? std::string(text) : std::string("<null>")) + "|" + std::to_string(line) + ")";
        events.push_back(e);
        return abortAfterStarts < 0 || static_cast<int>(events.size()) < abortAfterStarts;
    }
    bool OnElementEnd() override
    {
        events.push_back("E");
        return true;
    }
};

struct ParseResult {
    bool ok;
    std::string error;
    std::vector<std::string> events;
};

ParseResult ParseText(std::string text, int abortAfter = -1)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    Core::FastXml* reader = Core::CreateFastXml();
    Recorder rec;
    rec.abortAfterStarts = abortAfter;
    ParseResult r;
    r.ok = reader->Parse(buffer.data(), static_cast<int>(text.size()), &rec);
    int line = 0;
    const char* error = reader->GetError(line);
    r.error = error ? error : "";
    EXPECT_EQ(reader->GetError(line), nullptr); // reading clears it
    Core::ReleaseFastXml(reader);
    r.events = rec.events;
    return r;
}

using Events = std::vector<std::string>;

TEST(FastXmlTest, ElementsAttributesAndText)
{
    struct Case {
        const char* text;
        Events events;
    } cases[] = {
        {"<a x=\"1\" y=\"2\">hello</a>", {"S(a|x=1,y=2|hello|1)", "E"}},
        {"<a>\n\t<b/>\n</a>", {"S(a||<null>|1)", "S(b||<null>|1)", "E", "E"}},
        {"<b />", {"S(b||<null>|1)", "E"}},
        {"<b/>", {"S(b||<null>|1)", "E"}},
        {"<a>one\n   two</a>", {"S(a||one two|1)", "E"}},
        {"<a>one\r\n</a>", {"S(a||one |2)", "E"}},
        {"<a>x &amp; y</a>", {"S(a||x &amp; y|1)", "E"}},
        {"<?xml version=\"1.0\"?><r/>", {"E", "S(r||<null>|1)", "E"}},
        {"<n\xC3\xA9 v=\"\xFF\">\x80</n\xC3\xA9>", {"S(n\xC3\xA9|v=\xFF|\x80|1)", "E"}},
        // Line feeds alone do not count lines.
        {"<a>\n<b>\n<c/>\n</b>\n</a>", {"S(a||<null>|1)", "S(b||<null>|1)", "S(c||<null>|1)", "E", "E", "E"}},
        {"<a>\r<b/></a>", {"S(a||<null>|2)", "S(b||<null>|2)", "E", "E"}},
        // An end tag running to the end of the text ends the parse cleanly.
        {"<a>t</a", {"S(a||t|1)", "E"}},
        {"<a><?pi", {"S(a||<null>|1)", "E"}},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseText(c.text);
        EXPECT_TRUE(r.ok) << c.text << " " << r.error;
        EXPECT_EQ(r.events, c.events) << c.text;
    }
}

TEST(FastXmlTest, ErrorMessages)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {" <a/>", "Expected the start of an element '<' at this location."},
        {"\xEF\xBB\xBF<a/>", "Expected the start of an element '<' at this location."},
        {"<a>text", "Data portion of an element wasn't terminated properly"},
        {"<a x='1'/>", "Expected quote to begin attribute"},
        {"<a x=\"1/>", "Failed to find closing quote for attribute"},
        {"<a x=\"1\"/ >", "Expected an element close character immediately after the '/' or '?' character."},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseText(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    const ParseResult aborted = ParseText("<a><b/></a>", 1);
    EXPECT_FALSE(aborted.ok);
    EXPECT_EQ(aborted.error, "User aborted the parsing process");
}

TEST(FastXmlTest, AttributeLimit)
{
    auto element = [](int attributes) {
        std::string text = "<a";
        for (int i = 0; i < attributes; ++i)
            text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return text + "/>";
    };
    const ParseResult ok = ParseText(element(1024));
    EXPECT_TRUE(ok.ok);
    ASSERT_EQ(ok.events.size(), 2u);
    EXPECT_NE(ok.events[0].find("k1023=1023"), std::string::npos);
    const ParseResult tooMany = ParseText(element(1025));
    EXPECT_FALSE(tooMany.ok);
    EXPECT_EQ(tooMany.error, "encountered too many attributes");
}

} // namespace
