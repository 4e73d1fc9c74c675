#include "resource/LineRenderSettings.h"

namespace Orvane::OrvaneResource {

LineRenderSettings::LineRenderSettings() { m_linesColour.m_name = "Lines Colour"; }

uint32_t LineRenderSettings::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Envelope* const ordered[] = {
        &m_linesVisible,        &m_linesAlpha,          &m_linesColour,      &m_thickLineWidth,
        &m_normalDifferenceAngle, &m_normalFadeSharpness, &m_depthBias,      &m_unsharedWeight,
        &m_silhouetteWeight,    &m_normalDifferenceWeight, &m_otherWeight,   &m_silhouetteFadeSharpness,
    };
    for (Scenegraph::Envelope* envelope : ordered)
        out.Add(envelope);
    return out.GetCount();
}

} // namespace Orvane::OrvaneResource
