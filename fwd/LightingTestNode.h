#pragma once
// The engine node behind "Lighting Test": a bench for a light-evaluation effect. After the
// frame's G-buffer pass it packs every light connected to "Light Nodes" that registered this
// frame into the deferred renderer's GPU light record and lets the effect add that light's
// contribution to the lighting buffer of the first used render layer. The effect fills a
// 128 x 128 x 32 lookup volume first ("GenerateLookup"), then applies each light
// ("ApplyLight"). The node has no built-in effect: without the framework's "Shader" resource
// (or a shared default effect that someone else made) it does nothing.

#include "fwd/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class VolumeTexture;
}

namespace Orvane::Fwd {

class BaseShader;
class LightingTestNode;
class RenderContext;
class RenderManager;

class LightTestRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    int32_t GetPriority() const override { return kPriority; }
    // Applies the node's test lights when the job has a node.
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    LightingTestNode* m_node = nullptr;
};

class LightingTestNode : public Scenegraph::BaseNode {
public:
    // The lookup volume the effect fills: one 16-bit float channel.
    static constexpr uint32_t kLookupWidth = 128;
    static constexpr uint32_t kLookupHeight = 128;
    static constexpr uint32_t kLookupDepth = 32;

    LightingTestNode();
    ~LightingTestNode() override;

    // "Light Nodes", then the inputs of the base.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // Nothing unless enabled and an effect is at hand; queues the job after the G-buffer pass
    // when the frame has that pass.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    // Borrows the lookup volume from the render-target cache and lets the effect fill it;
    // the caller gives it back. Null when the cache cannot provide it.
    D3D11::VolumeTexture* GenerateLookup(RenderContext& context);
    // Adds every connected light that registered this frame to the first used layer's
    // lighting buffer, in connection order.
    void ApplyTestLights(RenderContext& context, RenderManager& renderManager);

    Scenegraph::NodeInput& GetLightNodesInput() { return m_lightNodesInput; }
    LightTestRenderJob* GetRenderJob() const { return m_lightTestJob; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }

    // The shared default effect the nodes take a reference of at construction when it exists
    // (nothing here makes it). Setting it hands the caller's reference over; the last node
    // holding it clears it.
    static void SetSharedDefaultShader(BaseShader* shader);
    static BaseShader* GetSharedDefaultShader();

    // Written by the framework node: the "Shader" resource's effect (not owned; null: the
    // default effect).
    BaseShader* m_shader = nullptr;

private:
    // m_shader when set, else the default effect.
    BaseShader* GetEffect() const { return m_shader ? m_shader : m_defaultShader; }

    Scenegraph::NodeInput m_lightNodesInput{"Light Nodes", 1000};
    LightTestRenderJob* m_lightTestJob = nullptr;
    BaseShader* m_defaultShader = nullptr;
};

} // namespace Orvane::Fwd
