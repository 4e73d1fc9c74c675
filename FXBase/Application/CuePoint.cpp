#include "FXBase/Application/CuePoint.h"

#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/SaveContext.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\CuePoint";

Core::Stream* StreamOf(SaveContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveCtx";
        return nullptr;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream)
        ORV_FAIL(kModule) << "invalid scriptStream";
    return stream;
}

} // namespace

void CuePoint::CopyTo(CuePoint* other) const
{
    if (!other)
        return;
    other->m_time = m_time;
    other->m_name = m_name;
    other->m_colour = m_colour;
}

CuePoint* CuePoint::Clone() const
{
    auto* clone = new CuePoint(m_manager);
    CopyTo(clone);
    return clone;
}

bool CuePoint::Save(SaveContext* context) const
{
    Core::Stream* stream = StreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t\t<CuePoint name=\"%s\" time=\"%d\" colour=\"%d\" />\n", EscapeQuotes(m_name).c_str(), m_time,
                   m_colour);
    return true;
}

CuePoint* CuePointManager::AddNew()
{
    m_points.push_back(std::make_unique<CuePoint>(this));
    return m_points.back().get();
}

void CuePointManager::Add(CuePoint* point)
{
    if (point)
        m_points.emplace_back(point);
}

void CuePointManager::Remove(CuePoint* point)
{
    auto it = std::find_if(m_points.begin(), m_points.end(), [point](const auto& p) { return p.get() == point; });
    if (it != m_points.end())
        m_points.erase(it);
}

void CuePointManager::Sort()
{
    std::sort(m_points.begin(), m_points.end(), [](const auto& a, const auto& b) {
        if (a->GetTime() != b->GetTime())
            return a->GetTime() < b->GetTime();
        return Core::StrICmp(a->GetName(), b->GetName()) < 0;
    });
}

void CuePointManager::CopyTo(CuePointManager* other) const
{
    if (!other || other == this)
        return;
    other->Clear();
    for (const auto& point : m_points) {
        CuePoint* copy = other->AddNew();
        copy->SetName(point->GetName());
        copy->SetTime(point->GetTime());
        copy->SetColour(point->GetColour());
    }
}

CuePointManager* CuePointManager::Clone() const
{
    auto* clone = new CuePointManager(m_layer);
    CopyTo(clone);
    return clone;
}

bool CuePointManager::Save(SaveContext* context) const
{
    Core::Stream* stream = StreamOf(context);
    if (!stream)
        return false;
    stream->Printf("\t\t<CuePointManager>\n");
    for (const auto& point : m_points) {
        if (!point->Save(context)) {
            ORV_FAIL(kModule) << "unable to save cue point";
            return false;
        }
    }
    stream->Printf("\t\t</CuePointManager>\n");
    return true;
}

CuePoint* CuePointManager::GetCuePoint(uint32_t index) const
{
    return index < m_points.size() ? m_points[index].get() : nullptr;
}

} // namespace Orvane::FXBase
