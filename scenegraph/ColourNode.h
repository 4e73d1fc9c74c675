#pragma once
// The engine colour node: a colour source offering an RGBA colour, scaled by a brightness,
// to the colour envelopes connected to it. Its "Colour" envelope views the four channel
// envelopes, so a colour source connected to it drives this node's colour too.

#include "scenegraph/BaseColourModifierNode.h"
#include "scenegraph/Envelope.h"

namespace Orvane::Scenegraph {

class ColourNode : public BaseColourModifierNode {
public:
    ColourNode();
    ~ColourNode() override;

    // "Colour R", "Colour G", "Colour B", "Colour A", "Colour", "Brightness".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // (R x brightness, G x brightness, B x brightness, A) of the current envelope values.
    void GetColour(Core::Colour& out) override;

    Envelope& GetChannelEnvelope(uint32_t channel) { return *m_channels[channel & 3]; }
    ColourEnvelope& GetColourEnvelope() { return m_colour; }
    Envelope& GetBrightnessEnvelope() { return m_brightness; }

private:
    Envelope m_colourR{"Colour R", 1.0f};
    Envelope m_colourG{"Colour G", 1.0f};
    Envelope m_colourB{"Colour B", 1.0f};
    Envelope m_colourA{"Colour A", 1.0f};
    ColourEnvelope m_colour;
    Envelope m_brightness{"Brightness", 1.0f};
    Envelope* const m_channels[4] = {&m_colourR, &m_colourG, &m_colourB, &m_colourA};
};

} // namespace Orvane::Scenegraph
