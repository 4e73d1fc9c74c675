#pragma once
// How a mesh node draws its edge lines (the "Lines" group): plain values the framework's
// line group writes, and the animatable line envelopes. Embedded in mesh nodes.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class LineRenderSettings {
public:
    LineRenderSettings();
    LineRenderSettings(const LineRenderSettings&) = delete;
    LineRenderSettings& operator=(const LineRenderSettings&) = delete;

    // Appends the envelopes in the order mesh nodes list them; answers the list's count.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out);

    int32_t m_blendMode = 1;        // "Blend Mode"
    int32_t m_thickLines = 0;       // "Thick Lines": expanded (thick) lines when set
    int32_t m_flags = 0;            // show/hide flags of the framework group (bits 1, 2, 4, 8, 64, 128)
    int32_t m_useVertexColours = 0; // "Use Vertex Colours"
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // "Colour", used when no colour node drives "Lines Colour"

    Scenegraph::Envelope m_linesVisible{"Lines Visible", 0.0f};
    Scenegraph::Envelope m_linesAlpha{"Lines Alpha", 1.0f};
    // Takes its value from a connected colour node when one is enabled.
    Scenegraph::ColourEnvelope m_linesColour;
    Scenegraph::Envelope m_thickLineWidth{"Thick Line Width", 0.0f};
    Scenegraph::Envelope m_normalDifferenceAngle{"Line Normal Difference Angle", 0.0f};
    Scenegraph::Envelope m_normalFadeSharpness{"Line Normal Fade Sharpness", 0.0f};
    Scenegraph::Envelope m_depthBias{"Line Depth Bias", 0.0f};
    Scenegraph::Envelope m_silhouetteFadeSharpness{"Line Silhouette Fade Sharpness", 0.0f};
    Scenegraph::Envelope m_unsharedWeight{"Unshared Lines Weight", 1.0f};
    Scenegraph::Envelope m_otherWeight{"Other Lines Weight", 1.0f};
    Scenegraph::Envelope m_silhouetteWeight{"Silhouette Lines Weight", 1.0f};
    Scenegraph::Envelope m_normalDifferenceWeight{"Normal Difference Lines Weight", 1.0f};
};

} // namespace Orvane::OrvaneResource
