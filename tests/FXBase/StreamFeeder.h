#pragma once
// Feeds project text through Core::FastXml into the streaming property and output-feed
// readers, the way the project reader embeds them: every start and end goes to the
// property reader first; what it does not take goes to the output-feed reader.

#include "Core/System/FastXml.h"
#include "Core/System/MemStream.h"
#include "FXBase/Application/OutputFeedStreamReader.h"
#include "FXBase/Property/PropertyStreamReader.h"

#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {

class StreamFeeder : public Core::FastXmlInterface {
public:
    PropertyStreamReader m_properties;
    OutputFeedStreamReader m_feeds;

    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        m_names.push_back(name);
        const PropertyStreamReader::Result result = m_properties.ElementStart(name, argc, argv);
        if (result == PropertyStreamReader::kAbort)
            return false;
        if (result == PropertyStreamReader::kNotHandled)
            m_feeds.ElementStart(name, argc, argv);
        return true;
    }
    bool OnElementEnd() override
    {
        const std::string name = m_names.back();
        m_names.pop_back();
        const PropertyStreamReader::Result result = m_properties.ElementEnd();
        if (result == PropertyStreamReader::kAbort)
            return false;
        if (result == PropertyStreamReader::kNotHandled)
            m_feeds.ElementEnd(name.c_str());
        return true;
    }

    // Parses the text inside a root element; answers the parse result.
    bool Parse(const std::string& text)
    {
        std::string document = "<Orvane>\r\n" + text + "</Orvane>\r\n";
        std::vector<char> buffer(document.begin(), document.end());
        buffer.push_back('\0');
        Core::FastXml* reader = Core::CreateFastXml();
        const bool result = reader->Parse(buffer.data(), static_cast<int>(document.size()), this);
        Core::ReleaseFastXml(reader);
        return result;
    }

private:
    std::vector<std::string> m_names;
};

// The bytes a memory stream holds.
inline std::string Contents(Core::MemStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

// "\n" line ends of a test text as the writers produce them, "\r\n".
inline std::string Crlf(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace Orvane::FXBase::Testing
