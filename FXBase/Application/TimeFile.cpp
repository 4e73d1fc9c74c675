// The Time element of the project file and its Segment lines, and their tree reader.
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Time.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kTimeModule = "Application\\Time";
constexpr const char* kSegmentModule = "Application\\TimeSegment";

// A segment without an end attribute spans 10000 frames from 0.
constexpr int32_t kDefaultSegmentEnd = 10000;

const char* TimeAttribute(Core::XmlNode* node, const char* name)
{
    Core::XmlAttribute* attribute = node->GetAttributeValue(name);
    return attribute ? attribute->m_value.c_str() : nullptr;
}

} // namespace

bool TimeSegment::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kSegmentModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kSegmentModule) << "invalid scriptStream";
        return false;
    }
    if (m_name.empty()) {
        stream->Printf("\t<Segment start=\"%d\" end=\"%d\" anchors=\"%d\" uid=\"%d\" />\n", m_start, m_end, m_anchors,
                       m_uid);
        return true;
    }
    stream->Printf("\t<Segment start=\"%d\" end=\"%d\" anchors=\"%d\" uid=\"%d\" name=\"", m_start, m_end, m_anchors,
                   m_uid);
    WriteAttributeText(*stream, m_name);
    stream->Printf("\"/>\n");
    return true;
}

bool Time::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kTimeModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kTimeModule) << "invalid scriptStream";
        return false;
    }
    stream->Printf("\t<Time>\n");
    for (const TimeSegment* segment : m_segments) {
        if (!segment->Save(context)) {
            ORV_FAIL(kTimeModule) << "unable to save timeSegment";
            return false;
        }
    }
    stream->Printf("\t</Time>\n");
    return true;
}

bool Time::Load(LoadContext* context)
{
    if (!context) {
        ORV_FAIL(kTimeModule) << "invalid loadContext";
        return false;
    }
    Core::XmlNode* node = context->GetXmlNode();
    if (!node) {
        ORV_FAIL(kTimeModule) << "invalid xmlNode";
        return false;
    }
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Core::XmlNode* child = node->GetChild(i);
        if (!child) {
            ORV_FAIL(kTimeModule) << "invalid childNode";
            return false;
        }
        if (child->GetName() != "Segment")
            continue;
        if (child->GetNumAttributes() < 2) {
            ORV_FAIL(kTimeModule) << "invalid timeSegment";
            return false;
        }
        const char* start = TimeAttribute(child, "start");
        const char* end = TimeAttribute(child, "end");
        const char* name = TimeAttribute(child, "name");
        const int32_t uid = ParseIntAttribute(TimeAttribute(child, "uid"));
        auto* segment = new TimeSegment();
        // End first: a start beyond the default end would otherwise be refused.
        segment->SetEnd(end ? ParseIntAttribute(end) : kDefaultSegmentEnd);
        segment->SetStart(start ? ParseIntAttribute(start) : 0);
        segment->SetAnchors(ParseIntAttribute(TimeAttribute(child, "anchors")) & 3);
        segment->SetUid(uid);
        if (name)
            segment->SetName(name);
        AddSegment(segment);
        // Adding may have renumbered or named it; the stored uid and name hold.
        segment->SetUid(uid);
        segment->SetName(name ? name : "");
    }
    return true;
}

} // namespace Orvane::FXBase
