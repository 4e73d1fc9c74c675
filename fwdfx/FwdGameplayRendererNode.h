#pragma once
// The "Gameplay Renderer" node: owns the renderer's gameplay drawer (boxes, spheres,
// cylinders, lines and text asked for by game logic) and copies its "Debug Rendering"
// switch into the drawer's debug-drawing flag on every frame's update.

#include "fwd/GameplayRendererNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdGameplayRendererNode : public FwdBaseModifier {
public:
    FwdGameplayRendererNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Gameplay Renderer"; }
    // The base update, then the debug-drawing flag from "Debug Rendering".
    void Update(const FXBase::UpdateContext& context) override;
    // "Debug Rendering" is a check box; the rest as the base answers.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::GameplayRendererNode& GetRenderer() { return m_engineNode; }

protected:
    ~FwdGameplayRendererNode() override;

private:
    Fwd::GameplayRendererNode m_engineNode;
    int32_t m_debugRendering = 1;
};

} // namespace Orvane::FwdFX
