#include "FXBase/Application/OutputFeedStreamReader.h"

#include "Core/System/Log.h"
#include "Core/System/OutputFeedManager.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DocumentLoader";

bool IsFeedElement(const char* name, const char* element)
{
    return Core::StrICmp(name, element) == 0;
}

// l, t, r and b of a rectangle element; other attributes are ignored.
void ReadRect(Core::OutputFeedRect& rect, int argc, const char* const* argv)
{
    for (int i = 0; i + 1 < argc; i += 2) {
        const float value = ParseFloatAttribute(argv[i + 1]);
        if (IsFeedElement(argv[i], "l"))
            rect.left = value;
        else if (IsFeedElement(argv[i], "t"))
            rect.top = value;
        else if (IsFeedElement(argv[i], "r"))
            rect.right = value;
        else if (IsFeedElement(argv[i], "b"))
            rect.bottom = value;
    }
}

} // namespace

OutputFeedStreamReader::~OutputFeedStreamReader()
{
    delete m_currentFeedRegion;
}

bool OutputFeedStreamReader::ElementStart(const char* name, int argc, const char* const* argv)
{
    if (!name || m_settingsOnly)
        return false;
    if (argc < 0 || !argv)
        argc = 0;

    if (IsFeedElement(name, "OutputDisplay")) {
        auto* display = new Core::OutputDisplay();
        for (int i = 0; i + 1 < argc; i += 2) {
            const char* value = argv[i + 1] ? argv[i + 1] : "";
            if (IsFeedElement(argv[i], "id"))
                display->m_id = ParseIntAttribute(value);
            else if (IsFeedElement(argv[i], "name"))
                display->m_name = UnescapeQuotes(value);
            else if (IsFeedElement(argv[i], "width"))
                display->m_right = ParseIntAttribute(value);
            else if (IsFeedElement(argv[i], "height"))
                display->m_bottom = ParseIntAttribute(value);
        }
        if (m_manager)
            m_manager->AddDisplay(display);
        else
            delete display;
        return true;
    }
    if (IsFeedElement(name, "OutputFeed")) {
        // A feed whose element did not end is dropped.
        delete m_currentFeedRegion;
        m_currentFeedRegion = new Core::OutputFeed();
        for (int i = 0; i + 1 < argc; i += 2) {
            if (IsFeedElement(argv[i], "id"))
                m_currentFeedRegion->m_targetDisplay = ParseIntAttribute(argv[i + 1]);
        }
        return true;
    }
    if (IsFeedElement(name, "SrcRect")) {
        if (m_currentFeedRegion)
            ReadRect(m_currentFeedRegion->m_sourceRect, argc, argv);
        return true;
    }
    if (IsFeedElement(name, "DestRect")) {
        if (m_currentFeedRegion)
            ReadRect(m_currentFeedRegion->m_destRect, argc, argv);
        return true;
    }
    return false;
}

bool OutputFeedStreamReader::ElementEnd(const char* name)
{
    if (!name || m_settingsOnly || !IsFeedElement(name, "OutputFeed"))
        return false;
    ORV_ASSERT(kModule, m_currentFeedRegion);
    Core::OutputFeed* feed = m_currentFeedRegion;
    m_currentFeedRegion = nullptr;
    if (feed) {
        if (m_manager)
            m_manager->AddFeedRegion(feed);
        else
            delete feed;
    }
    return true;
}

} // namespace Orvane::FXBase
