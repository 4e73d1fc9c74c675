#pragma once
// The drawable content of an SVG document, as the shape loader consumes it: every visible or
// hidden shape of the document in drawing order, its outlines as cubic Bezier paths already
// in document pixels (transforms, the root's view box and units applied, 96 dpi), and the
// fill and stroke it inherited. The XML and SVG parsing behind it lives in one source file.

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

// One subpath: its start point, then three points (two controls and the end) per cubic
// segment. Lines, quadratics and arcs all arrive as cubics.
struct SvgPath {
    std::vector<float> m_points; // x, y pairs: 2 + 6 per segment
    bool m_closed = false;

    uint32_t GetSegmentCount() const
    {
        return m_points.size() < 8 ? 0u : static_cast<uint32_t>((m_points.size() - 2) / 6);
    }
};

struct SvgShape {
    bool m_visible = true;
    // Paint colours pack red in bits 0-7, green 8-15, blue 16-23 and the paint's own
    // opacity (fill-opacity or stroke-opacity, with a gradient stop's opacity) in 24-31.
    bool m_hasFill = false;
    uint32_t m_fillColour = 0;
    bool m_hasStroke = false;
    uint32_t m_strokeColour = 0;
    float m_strokeWidth = 1.0f; // in document pixels, scaled with the shape's transform
    float m_opacity = 1.0f;     // the element's and its groups' opacity together
    std::vector<SvgPath> m_paths;
};

// Parses a zero-terminated SVG text (the buffer is changed in place). False, with no shapes,
// when the text is not well-formed XML with an <svg> root or nests elements more than 512
// deep; a document that parses but draws nothing answers true with no shapes.
bool ParseSvgDocument(char* text, std::vector<SvgShape>& shapes);

} // namespace Orvane::OrvaneResource
