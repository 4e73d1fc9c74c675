#include "FXBase/Application/Event.h"

#include "FXBase/Application/Node.h"

#include <algorithm>

namespace Orvane::FXBase {

void SelectionChangedEvent::SetEffect(Node* effect)
{
    m_effect = effect;
    if (!effect || effect->GetTime().GetNumSegments() == 0)
        return;
    m_segments.clear();
    const Time& time = effect->GetTime();
    for (uint32_t i = 0; i < time.GetNumSegments(); ++i)
        m_segments.push_back(time.GetSegment(i));
}

bool SelectionChangedEvent::IsSegmentSelected(const TimeSegment* segment) const
{
    return std::find(m_segments.begin(), m_segments.end(), segment) != m_segments.end();
}

} // namespace Orvane::FXBase
