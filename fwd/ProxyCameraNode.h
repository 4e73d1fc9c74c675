#pragma once
// The proxy camera as the renderer has it: besides the proxied camera it can take its view
// from a layer-precomp source connected to "Layer Precomp" (the camera the precomposed
// layer was rendered with), and it draws its gizmo and frustum in the editor.

#include "scenegraph/ProxyCameraNode.h"

namespace Orvane::Fwd {

class EditorObjectRenderer;
class LayerPrecompSourceNode;

class ProxyCameraNode : public Scenegraph::ProxyCameraNode {
public:
    ProxyCameraNode();
    ~ProxyCameraNode() override;

    // Gizmo model 46 and a frustum 5 units deep from the projection's scales; nothing for
    // the camera that is rendering.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // With a layer-precomp source connected: its recorded clip distances, world matrix
    // (as local and world), view and projection; otherwise the plain proxy's behaviour.
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;
    // The source's recorded focus values; else the plain proxy's.
    void GetFocusParameters(float out[4], float time) override;
    // The precomp clip distances whenever "Layer Precomp" has a connection.
    float GetNearClip() const override;
    float GetFarClip() const override;

    // The connected layer-precomp source, or null.
    LayerPrecompSourceNode* GetPrecompSource() const;

    float m_precompFarClip = 500.0f;
    float m_precompNearClip = 0.01f;

private:
    EditorObjectRenderer* m_gizmoRenderer = nullptr; // created on first use
};

} // namespace Orvane::Fwd
