#pragma once
// The renderer's render manager: the one scheduler of a view's render jobs, passes and draw
// calls. Here it carries the frame settings that the standard shader semantics read and the
// render layers used in the frame.

#include "Core/System/DynamicArray.h"
#include "scenegraph/BaseRenderManager.h"

#include <cstdint>

namespace Orvane::D3D11 {
class TextureArray;
}

namespace Orvane::Fwd {

class RenderLayer;

class RenderManager : public Scenegraph::BaseRenderManager {
public:
    RenderManager();
    ~RenderManager() override;

    // The render layers used in the frame; the first one stands in for the frame's depth.
    Core::DynamicArray<RenderLayer*> m_usedLayers;
    uint32_t m_viewportShadingMode = 0;  // "VIEWPORTSHADINGMODE"
    uint32_t m_sceneTriangleCount = 0;   // "SCENETRIANGLECOUNT"
    int32_t m_linearSpaceLighting = 0;   // "MATERIALLINEARSPACELIGHTING"
    // Forward spot-shadow slices, held from one frame's preparation to the next.
    D3D11::TextureArray* m_forwardSpotShadowArray = nullptr;
};

} // namespace Orvane::Fwd
