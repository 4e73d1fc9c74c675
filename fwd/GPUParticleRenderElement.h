#pragma once
// A particle drawcall: hands drawing back to the particle render node with the object
// state, draw state and material the node had when it was recorded. Always transparent.

#include "Core/Math/Matrix.h"
#include "fwd/RenderElement.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

class ParticleRenderNode;

class GPUParticleRenderElement : public RenderElement {
public:
    bool IsTransparent() const override { return m_transparency != 0; }
    // Asks the particle render node.
    bool UsesPass(int32_t passId, RenderContext& context) override;
    // Sort offset x 1000 - insertion number x 10.
    void UpdateSortDepth(const Core::Matrix4& view) override;
    // Restores the recorded state (pass -5 also assigns the material index again) and
    // lets the node draw.
    void Render(RenderContext& context, RenderManager& manager, int32_t passId) override;

    ParticleRenderNode* m_node = nullptr;
    Core::Matrix4 m_world;
    float m_motionBlurVelocityScale = 0.0f;
    int32_t m_objectIndex = 0;
    Scenegraph::DrawState m_drawState;
    OrvaneResource::MaterialDescription m_material;
    uint32_t m_transparency = 1;
    float m_sortOffset = 0.0f;
};

} // namespace Orvane::Fwd
