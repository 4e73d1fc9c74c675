#pragma once
// The framework node of the "Render To Texture" node type. It owns a
// Fwd::RenderToTextureNode, which renders its subtree into a texture other nodes read.
//
// Binding: "Rendering Enabled" drives the engine envelope of that name; the other values
// are copied into the engine node (a width or height below 2 as 1, which the engine node
// raises to its minimum) when the node is bound, when a property changes and, with their
// values of the frame, every frame.
#include "FXBase/Effect/Effect.h"
#include "fwd/RenderToTextureNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdRenderToTextureNode : public FXBase::Effect {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdRenderToTextureNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    // Binds the envelope and copies the values into the target when it is a
    // render-to-texture engine node, else into the node's own.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    void OnPropertyChanged(FXBase::Property* property) override;

protected:
    ~FwdRenderToTextureNode() override;

private:
    void CopyValues(Fwd::RenderToTextureNode& target) const;

    Fwd::RenderToTextureNode m_engineNode;
    int32_t m_showTexture = 0;
    int32_t m_showAlpha = 0;
    int32_t m_passThrough = 0;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_mainAspect = 0;
    float m_renderingEnabled = 1.0f;
    int32_t m_deferredLighting = 0;
    int32_t m_mainEye = 0;
    int32_t m_earlyEvaluation = 1;
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX
