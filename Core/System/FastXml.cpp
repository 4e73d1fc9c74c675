#include "Core/System/FastXml.h"

namespace Orvane::Core {

namespace {

enum CharClass : unsigned char { kOrdinary = 0, kEnd = 1, kSpace = 2, kTagEnd = 3, kLineEnd = 4 };

constexpr int kMaxAttributeStrings = 2048;

class MyFastXml final : public FastXml {
public:
    MyFastXml()
    {
        for (unsigned char& c : m_classes)
            c = kOrdinary;
        m_classes[0] = kEnd;
        m_classes[' '] = kSpace;
        m_classes['\t'] = kSpace;
        m_classes['/'] = kTagEnd;
        m_classes['>'] = kTagEnd;
        m_classes['?'] = kTagEnd;
        m_classes['\n'] = kLineEnd;
        m_classes['\r'] = kLineEnd;
    }
    ~MyFastXml() override { m_text = nullptr; }

    bool Parse(char* text, int length, FastXmlInterface* callback) override;

    const char* GetError(int& lineno) override
    {
        const char* error = m_error;
        lineno = m_line;
        m_error = nullptr;
        return error;
    }

private:
    unsigned char Class(const char* p) const { return m_classes[static_cast<unsigned char>(*p)]; }

    char* SkipBlanks(char* p)
    {
        while (Class(p) == kSpace || Class(p) == kLineEnd) {
            if (*p == '\r')
                ++m_line;
            ++p;
        }
        return p;
    }

    // Advances to the next '>' and past it; stops at the terminating zero.
    static char* PastTagClose(char* p)
    {
        while (*p && *p != '>')
            ++p;
        if (*p == '>')
            ++p;
        return p;
    }

    bool Fail(const char* message)
    {
        m_error = message;
        return false;
    }

    unsigned char m_classes[256];
    char* m_text = nullptr;
    int m_line = 1;
    const char* m_error = nullptr;
};

bool MyFastXml::Parse(char* text, int /*length*/, FastXmlInterface* callback)
{
    static const char* kAborted = "User aborted the parsing process";
    m_text = text;
    m_error = nullptr;
    m_line = 1;

    char* p = text;
    if (!p || *p != '<')
        return Fail("Expected the start of an element '<' at this location.");
    ++p;
    if (!*p)
        return true;

    const char* argv[kMaxAttributeStrings];
    for (;;) {
        p = SkipBlanks(p);
        if (!*p)
            return true;
        if (*p == '<')
            ++p;

        if (*p == '/' || *p == '?') {
            // End tag or processing instruction: both close an element.
            p = PastTagClose(p);
            if (!callback->OnElementEnd())
                return false;
            if (!*p)
                return true;
            continue;
        }

        char* name = p;
        while (*p && Class(p) != kSpace && *p != '>')
            ++p;

        int argc = 0;
        char close = 0;
        if (*p == '>') {
            if (p > name && (p[-1] == '/' || p[-1] == '?')) {
                close = p[-1];
                p[-1] = 0;
                // Finishing below expects the position at the '>'.
            } else {
                close = '>';
                *p = 0;
                ++p;
            }
        } else if (!*p) {
            return true;
        } else {
            *p = 0;
            ++p;
            if (!*p)
                return true;
            for (;;) {
                p = SkipBlanks(p);
                if (Class(p) == kTagEnd) {
                    close = *p;
                    ++p;
                    break;
                }
                if (argc >= kMaxAttributeStrings)
                    return Fail("encountered too many attributes");
                char* attributeName = p;
                while (*p && Class(p) != kSpace && *p != '=')
                    ++p;
                if (!*p)
                    return true;
                const char ender = *p;
                *p = 0;
                ++p;
                if (ender != '=') {
                    while (*p && *p != '=')
                        ++p;
                    if (*p == '=')
                        ++p;
                }
                if (!*p)
                    return true;
                p = SkipBlanks(p);
                if (*p != '"')
                    return Fail("Expected quote to begin attribute");
                ++p;
                char* value = p;
                while (*p && *p != '"')
                    ++p;
                if (*p != '"')
                    return Fail("Failed to find closing quote for attribute");
                *p = 0;
                ++p;
                argv[argc++] = attributeName;
                argv[argc++] = value;
                if (!*p)
                    return true;
            }
        }

        if (close == '/' || close == '?') {
            if (*p != '>')
                return Fail("Expected an element close character immediately after the '/' or '?' character.");
            if (!callback->OnElementStart(name, argc, argv, nullptr, m_line) || !callback->OnElementEnd())
                return Fail(kAborted);
            ++p;
            continue;
        }

        // An element with content: the character data up to the next '<'.
        p = SkipBlanks(p);
        char* data = p;
        char* out = p;
        bool compacting = false;
        while (*p && *p != '<') {
            if (Class(p) == kLineEnd) {
                compacting = true;
                p = SkipBlanks(p);
                *out++ = ' ';
                continue;
            }
            if (compacting)
                *out = *p;
            ++out;
            ++p;
        }
        if (*p != '<')
            return Fail("Data portion of an element wasn't terminated properly");
        char* next = p + 1;
        *out = 0;
        const char* elementData = out == data ? nullptr : data;
        if (!callback->OnElementStart(name, argc, argv, elementData, m_line))
            return Fail(kAborted);
        p = next;
        if (*p == '/') {
            p = PastTagClose(p);
            if (!callback->OnElementEnd())
                return Fail(kAborted);
        }
    }
}

} // namespace

FastXml* CreateFastXml()
{
    return new MyFastXml();
}

void ReleaseFastXml(FastXml* reader)
{
    delete reader;
}

} // namespace Orvane::Core
