#pragma once
// The engine base of the value modifiers: nodes that do not draw but change the value of
// an envelope of another node each time that envelope applies its inputs. A modifier is
// connected to the input embedded in the target envelope; the envelope calls
// ApplyModifier, which combines the envelope's value with the modifier's own value by an
// operation and a blend amount. Derived modifiers write m_operation, m_unitMode and
// m_value and list their envelopes after "Blend Amount".

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class BaseModifierNode : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::BaseModifierNode");

    // Operations, with v the envelope's value, m the converted modifier value and b the
    // blend amount.
    enum Operation : int32_t {
        kAdd = 0,      // v + m b
        kSubtract = 1, // v - m b
        kMultiply = 2, // m v b + (1 - b) v
        kReplace = 3,  // (1 - b) v + m b
    };
    // Conversions of the modifier value before use.
    enum UnitMode : int32_t {
        kUnitNone = 0,
        kUnitDegreesToRadians = 1,
        kUnitBeatsPerMinute = 2, // seconds per beat
    };

    BaseModifierNode();
    ~BaseModifierNode() override;

    uint64_t GetTypeId() const override;
    // Evaluates the envelopes, sets the modifier time, then the base transform.
    void EvaluateTransform(BaseNode* parent, RenderContext& context) override;
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // Changes the envelope's value in place (in the envelope's user units). `owner` is
    // the node holding the envelope; derived modifiers may use the context, owner, time
    // and extra value.
    virtual void ApplyModifier(RenderContext& context, BaseNode* owner, Envelope* envelope, float time, int32_t extra);

    // The modifier value converted by the unit mode.
    float GetConvertedValue() const;
    Envelope& GetBlendAmountEnvelope() { return m_blendAmountEnvelope; }

    int32_t m_operation = kAdd;
    int32_t m_unitMode = kUnitNone;
    float m_value = 0.0f;
    // Both the global time minus the start time at the last transform evaluation.
    double m_modifierTime[2] = {0.0, 0.0};

protected:
    Envelope m_blendAmountEnvelope{"Blend Amount", 1.0f};
};

} // namespace Orvane::Scenegraph
