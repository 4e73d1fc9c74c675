#include "scenegraph/ColourNode.h"

namespace Orvane::Scenegraph {

ColourNode::ColourNode()
{
    m_colour.m_name = "Colour";
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
}

ColourNode::~ColourNode() = default;

uint32_t ColourNode::GetEnvelopes(EnvelopeList& out)
{
    out.Add(&m_colourR);
    out.Add(&m_colourG);
    out.Add(&m_colourB);
    out.Add(&m_colourA);
    out.Add(&m_colour);
    out.Add(&m_brightness);
    return out.GetCount();
}

void ColourNode::GetColour(Core::Colour& out)
{
    const float brightness = m_brightness.GetValue();
    out = Core::Colour(m_colourR.GetValue() * brightness, m_colourG.GetValue() * brightness,
                       m_colourB.GetValue() * brightness, m_colourA.GetValue());
}

} // namespace Orvane::Scenegraph
