#pragma once
// The framework node of the "2D Root" node type. It owns a Fwd::Render2DLayerNode, whose
// children are laid out in 2D and rendered into a texture that is drawn over the frame.
//
// Binding: "Blend Amount" drives the compositor's envelope of that name; the blend modes go
// to the compositor and the background colour and preview switches to the engine node when
// the node is bound, when a property changes and, with their values of the frame, every
// frame.
#include "FXBase/Effect/Effect.h"
#include "fwd/Render2DLayerNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdRender2DLayerNode : public FXBase::Effect {
public:
    static constexpr const char* kGroup = "Attributes";

    FwdRender2DLayerNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    // Binds the envelope and copies the values into the target when it is a 2D render-layer
    // engine node, else into the node's own.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    void OnPropertyChanged(FXBase::Property* property) override;

protected:
    ~FwdRender2DLayerNode() override;

private:
    void CopyValues(Fwd::Render2DLayerNode& target) const;

    Fwd::Render2DLayerNode m_engineNode;
    float m_blendAmount = 1.0f;
    int32_t m_blendModeRGB = 1;
    int32_t m_blendModeAlpha = 1;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_showTexture = 0;
    int32_t m_showAlpha = 0;
    bool m_initialised = false;
};

} // namespace Orvane::FwdFX
