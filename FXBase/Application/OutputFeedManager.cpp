#include "FXBase/Application/OutputFeedManager.h"

#include "Core/System/Stream.h"
#include "FXBase/Application/AttributeText.h"

namespace Orvane::FXBase {

namespace {

void WriteRect(Core::Stream& stream, const char* element, const Core::OutputFeedRect& rect)
{
    stream.Printf("\t<%s l=\"%f\" t=\"%f\" r=\"%f\" b=\"%f\"/>\n", element, static_cast<double>(rect.left),
                  static_cast<double>(rect.top), static_cast<double>(rect.right), static_cast<double>(rect.bottom));
}

} // namespace

OutputFeedManager::~OutputFeedManager() = default;

void OutputFeedManager::WriteElement(Core::Stream& out) const
{
    Core::Stream* stream = &out;
    stream->Printf("\t<OutputFeedManager>\n");
    for (uint32_t i = 0; i < m_displays.GetCount(); ++i) {
        const Core::OutputDisplay& display = **m_displays.At(i);
        // The name goes out through the stream's plain write: it may be of any length.
        stream->Printf("\t<OutputDisplay id=\"%d\" name=\"", display.m_id);
        WriteAttributeText(*stream, display.m_name);
        stream->Printf("\" width=\"%d\" height=\"%d\"/>\n", display.m_right - display.m_left,
                       display.m_bottom - display.m_top);
    }
    for (uint32_t i = 0; i < m_feedRegions.GetCount(); ++i) {
        const Core::OutputFeed& feed = **m_feedRegions.At(i);
        stream->Printf("\t<OutputFeed id=\"%d\">\n", feed.m_targetDisplay);
        WriteRect(*stream, "SrcRect", feed.m_sourceRect);
        WriteRect(*stream, "DestRect", feed.m_destRect);
        stream->Printf("\t</OutputFeed>\n");
    }
    stream->Printf("\t</OutputFeedManager>\n");
}

} // namespace Orvane::FXBase
