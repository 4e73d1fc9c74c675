#pragma once
// A modifier that rounds the value of the envelope it is connected to down to a whole
// number of steps: connected to a scene's time line, it makes the scene advance in whole
// frames of a given rate. A step of 0 leaves the value as it is.

#include "scenegraph/BaseModifierNode.h"

namespace Orvane::Scenegraph {

class QuantiseTimeModifierNode : public BaseModifierNode {
public:
    // Step 1; the time range 0 to 1e12 seconds, so the modifier is always active.
    QuantiseTimeModifierNode();
    ~QuantiseTimeModifierNode() override;

    // The envelope's value to floor(value / step) x step while the step is above 0 and
    // the node is enabled.
    void ApplyModifier(RenderContext& context, BaseNode* owner, Envelope* envelope, float time,
                       int32_t extra) override;

    void SetStep(float step) { m_step = step; }
    float GetStep() const { return m_step; }

private:
    float m_step = 1.0f;
};

} // namespace Orvane::Scenegraph
