// The streaming XML reader the project reader is built on.
#include "fuzz/FuzzTarget.h"

#include "Core/System/FastXml.h"

#include <climits>
#include <vector>

namespace {

class Walker : public Orvane::Core::FastXmlInterface {
public:
    bool OnElementStart(const char* name, int argc, const char** argv, const char* text, int) override
    {
        // Touch everything handed over, as a reader would.
        size_t sum = name ? name[0] : 0;
        for (int i = 0; i < argc; ++i)
            sum += argv[i] ? argv[i][0] : 0;
        m_sum += sum + (text ? text[0] : 0);
        return true;
    }
    bool OnElementEnd() override { return true; }
    size_t m_sum = 0;
};

} // namespace

ORVANE_FUZZ_TARGET(xml_stream)
{
    if (size > INT_MAX - 1)
        return false;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    Walker walker;
    Orvane::Core::FastXml* parser = Orvane::Core::CreateFastXml();
    const bool parsed = parser->Parse(text.data(), static_cast<int>(size), &walker);
    int line = 0;
    parser->GetError(line);
    Orvane::Core::ReleaseFastXml(parser);
    return parsed;
}
