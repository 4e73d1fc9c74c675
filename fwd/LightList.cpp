#include "fwd/LightList.h"

#include "fwd/ShadowView.h"

namespace Orvane::Fwd {

LightListEntry& LightListEntry::operator=(const LightListEntry& other)
{
    ShadowView::Assign(m_record, other.m_record);
    m_lightLayer = other.m_lightLayer;
    return *this;
}

} // namespace Orvane::Fwd
