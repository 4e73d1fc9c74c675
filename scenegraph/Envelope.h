#pragma once
// The envelopes that scene-graph nodes hold.
//
// Envelope: a core envelope that, after its own evaluation, lets the nodes connected to
// its input drive its value. Modifier nodes change the value with their operation and
// blend; another node's envelope linked by name hands over its value. The value is
// converted to user units (degrees, pixels) while the inputs see it, and back afterwards.
//
// ColourEnvelope: the same for a colour made of up to four channel envelopes of the same
// node, taking colours from colour modifier nodes or linked colour envelopes.

#include "Core/Math/Colour.h"
#include "Core/Renderer/Envelope.h"

#include <cstdint>
#include <typeinfo>

namespace Orvane::Scenegraph {

class BaseNode;
class RenderContext;

class Envelope : public Core::Envelope {
public:
    Envelope() = default;
    explicit Envelope(float defaultValue)
        : Core::Envelope(defaultValue)
    {
    }
    // Named with a literal (the text is not owned).
    Envelope(const char* name, float defaultValue)
        : Core::Envelope(defaultValue)
    {
        m_name = name;
    }
    ~Envelope() override;

    // Connects the node only when it is a modifier (kind 13); other nodes are ignored.
    void Connect(Core::BaseNode* node) override;

    // Lets the connected nodes drive the value, in connection order. `owner` is the node
    // holding the envelope, `time` its local time; `secondTime` is not used here and
    // `extra` is handed on to the modifiers. Activity is tested at the context's global
    // time.
    virtual void ApplyInputs(RenderContext& context, BaseNode* owner, float time, float secondTime, int32_t extra);

    // Whether ApplyInputs would leave the value exactly as it is: an envelope of this
    // kind itself (not a derived one) with nothing connected, no unit conversion and a
    // value that is not a NaN (the call passes the value through double precision and
    // back, which keeps every other value's bits). The node's frame then skips the call.
    bool PassesValueThrough() const
    {
        return m_input.GetConnectionCount() == 0 && !(m_flags & (kFlagAngle | kFlagPixelPosition | kFlagPixelSize)) &&
               m_value == m_value && typeid(*this) == typeid(Envelope);
    }
};

class ColourEnvelope : public Envelope {
public:
    ColourEnvelope() = default;
    ~ColourEnvelope() override;

    bool IsColour() const override;

    // Starts from the channel envelopes (the default colour where a channel has none);
    // the last active colour source in connection order wins; the result is written back
    // into the channel envelopes. Only the context is used.
    void ApplyInputs(RenderContext& context, BaseNode* owner, float time, float secondTime, int32_t extra) override;

    // Channel envelopes of the owning node (not owned): 0 red, 1 green, 2 blue, 3 alpha.
    void SetChannelEnvelopes(Core::Envelope* r, Core::Envelope* g, Core::Envelope* b, Core::Envelope* a)
    {
        m_channels[0] = r;
        m_channels[1] = g;
        m_channels[2] = b;
        m_channels[3] = a;
    }
    const Core::Colour& GetColour() const { return m_colour; }

    // Colour for channels without a channel envelope.
    Core::Colour m_defaultColour{1.0f, 1.0f, 1.0f, 1.0f};
    // Result of the last ApplyInputs.
    Core::Colour m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Envelope* m_channels[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace Orvane::Scenegraph
