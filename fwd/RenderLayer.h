#pragma once
// The set of GPU targets into which one layer of a view is rendered in a frame, with the
// per-layer settings that the render manager, the deferred renderer and the shaders read.
// Targets are borrowed from the render-target cache when a pass first needs them; a null
// target is one the layer does not hold.

#include "Core/System/DynamicArray.h"
#include "fwd/MultiViewSet.h"

#include <cfloat>
#include <cstdint>

namespace Orvane::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

class RenderLayer {
public:
    RenderLayer();
    virtual ~RenderLayer();

    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // The texture of the layer's depth-stencil; when the layer holds none, that of the
    // frame's first used layer (of the context's render manager); null when neither has one.
    static D3D11::Texture* GetDepthTexture(const RenderLayer* layer, const RenderContext& context);

    // --- passes ----------------------------------------------------------------------------
    // Binds the layer's targets for one per-layer pass. Clear flags: bit 0 colour, bit 1
    // depth. The layer's multi-view set becomes the context's active set first. Without
    // targets of its own the layer draws into what is bound: passes 0 and -18 with clear
    // bit 0 clear target 0 of the current render-target stack entry to the background
    // colour; nothing is bound.
    virtual void BeginPass(RenderContext& context, RenderManager& renderManager, int32_t passId, uint32_t clearFlags);
    // Undoes BeginPass and restores the context's active multi-view set from its view set.
    virtual void EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId);

    // Target allocation of the G-buffer and composition passes; the layer draws into the
    // bound targets, so there is nothing to allocate yet.
    void AllocateGBuffer(RenderContext& context);
    void AllocateCompositionTargets(RenderContext& context);
    void GetColourTarget(RenderContext& context);
    void AllocateOITListBuffers(RenderContext& context);
    void AllocateOITCountBuffer(RenderContext& context);

    // The output-size depth-stencil, else the layer's own, else that of the frame's first
    // used layer; null when there is none.
    D3D11::DepthStencil* GetDepthStencil(const RenderContext& context) const;
    // The texture of the layer's own depth-stencil, or null.
    D3D11::Texture* GetOwnDepthTexture() const;

    // One usage fewer; the count stays at 0 (reported) when the layer is not in use.
    void ReleaseUsage();
    void ReleaseTargets();
    void ReleaseGBuffer();
    void ReleaseDenoiserTargets();
    void ResetDenoisers();
    // A target handed over by the scene view; the layer owns it. Null clears.
    void SetSourceTarget(D3D11::RenderTarget* target);
    // The indirect dispatch arguments over the layer's screen tiles, with which the per-tile
    // compute passes dispatch; owned by the layer, null until its tiles were classified.
    D3D11::DrawIndirectArgumentBuffer* GetTileDispatchArgs() const { return m_tileDispatchArgs; }

    MultiViewSet m_multiViewSet;

    D3D11::DepthStencil* m_depthStencil = nullptr;
    D3D11::DepthStencil* m_compositeDepthStencil = nullptr;
    D3D11::RenderTarget* m_colourBuffer = nullptr;
    D3D11::RenderTarget* m_normalBuffer = nullptr;
    D3D11::RenderTarget* m_faceNormalBuffer = nullptr;
    D3D11::RenderTarget* m_specularBuffer = nullptr;
    D3D11::RenderTarget* m_motionBuffer = nullptr;
    D3D11::RenderTarget* m_worldSpacePositionBuffer = nullptr;
    D3D11::RenderTarget* m_oitCountBuffer = nullptr;
    D3D11::RenderTarget* m_sourceTarget = nullptr; // handed over by the scene view; owned
    // The output-size target into which the lit layer is composed; its previews show it.
    D3D11::RenderTarget* m_compositionBuffer = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_tileDispatchArgs = nullptr; // owned

    // Transparency targets the shaders write and read.
    D3D11::Texture* m_oitOffsetCountTexture = nullptr;       // "OITOFFSETCOUNTTEXTURE"
    D3D11::Texture* m_oitAccumulationCountTexture = nullptr; // "RWOITACCUMULATIONCOUNTTEXTURE"
    D3D11::StructuredBuffer* m_oitSampleBuffer = nullptr;    // "RWOITSAMPLEBUFFER"
    D3D11::StructuredBuffer* m_oitGBuffer = nullptr;         // "RWOITGBUFFER"

    // The camera the layer renders through instead of the context's; null: the context's.
    Scenegraph::BaseNode* m_cameraOverride = nullptr;
    float m_cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_boundsMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float m_boundsMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    int32_t m_usageRefCount = 0;
    int32_t m_alphaMode = 2;           // "RENDERLAYERALPHAMODE"
    float m_compositeOrder = 0.0f;     // layers composite in ascending order
    float m_alpha = 1.0f;              // "RENDERLAYERALPHA"
    float m_specularScale = 1.0f;      // "RENDERLAYERSPECULARSCALE"
    float m_albedoColourBlend = 1.0f;  // "RENDERLAYERALBEDOCOLOURBLEND"
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_ambientColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Scenegraph::BaseNode* m_owner = nullptr;
    uint8_t m_ownDepth = 0;
    uint8_t m_enabled = 1;
    uint8_t m_gBufferFilled = 1;
    uint8_t m_halfResolution = 0;
    uint8_t m_showAlpha = 0;           // "RENDERLAYERSHOWALPHA"
    uint8_t m_alphaBlend = 1;
    uint8_t m_deferred = 0;
    int32_t m_msaa = 0;                // the render manager's sample count when set
    int32_t m_useLighting = 1;
    uint8_t m_compositeEarly = 0;
    uint8_t m_skip = 0;
    uint8_t m_projectionFlag = 0;
    uint8_t m_alphaAwareResolve = 0;
    uint32_t m_outputSelection = 0;    // bit 0: which of the two outputs
    // Replaces the render manager's material-parameters buffer when set; not owned.
    D3D11::StructuredBuffer* m_materialParametersBuffer = nullptr;
    uint32_t m_sizeOverride[2] = {0, 0}; // width, height; 0: none
    Core::DynamicArray<Scenegraph::BaseNode*> m_includedLights;
    Core::DynamicArray<Scenegraph::BaseNode*> m_excludedLights;

    // --- set by the scene that owns the layer ----------------------------------------------
    int32_t m_kind = 0;                 // 1: an overlay layer of a side-by-side output
    uint8_t m_perFrameFlag = 0;         // the owner's per-frame layer flag
    uint8_t m_applicationSwitch = 0;    // the inverse of the application-wide switch
    void* m_viewObject = nullptr;       // per-view object of the lighting pass; cleared per view
    // The picking buffers of the last pass that picked; whoever takes them clears the slots.
    D3D11::RenderTarget* m_pickingBuffers[2] = {nullptr, nullptr};
};

} // namespace Orvane::Fwd
