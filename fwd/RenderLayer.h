#pragma once
// The set of GPU targets into which one layer of a view is rendered in a frame, with the
// per-layer settings that the render manager, the deferred renderer and the shaders read.
//
// Every target is borrowed from the render-target cache when a pass first needs it and
// given back when the layer drops out of use (its usage count falls to zero when the render
// manager begins its next frame); the layer creates only three small objects of its own:
// the sample-position buffer, the tile dispatch-argument buffer and its generator. A null
// slot is a target the layer does not hold. A held slot is never locked again within the
// frame, even when the wanted size changed.
//
// Sizes: the output size is that of the context's output rectangle, the render size that
// of its viewport rectangle (the part of the output rendered now; the output rectangle
// when empty). A non-zero size override replaces either; otherwise half resolution halves
// it. Targets locked with a multi-view set of n views take min(n, 4) x view width by
// ceil(n / 4) x view height: the views in rows of at most four.
//
// Main thread only.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "fwd/MultiViewSet.h"
#include "fwd/VisionProcessingUtils.h"

#include <cfloat>
#include <cstdint>

namespace Orvane::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class BaseShader;
class RaytracerDenoiser;
class TiledVolumetricLighting;
class RenderContext;
class RenderManager;
struct LightListEntry;

class RenderLayer {
public:
    // Sample positions of the standard multisample patterns of 1, 2, 4 and 8 samples, in
    // that order, measured from the pixel's top-left corner in pixels (y down).
    static constexpr uint32_t kSamplePositionCount = 15;
    static const float kSamplePositions[kSamplePositionCount][2];
    // Index of the first position of each pattern.
    static constexpr uint32_t kSamplePositionOffsets[4] = {0, 1, 3, 7};

    RenderLayer();
    // Gives back every target and the source target, releases the owned objects and
    // deletes the denoisers.
    virtual ~RenderLayer();

    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;

    // The texture of the layer's depth-stencil; when the layer holds none, that of the
    // frame's first used layer (of the context's render manager); null when neither has one.
    static D3D11::Texture* GetDepthTexture(const RenderLayer* layer, const RenderContext& context);

    // --- passes ----------------------------------------------------------------------------
    // Allocates, clears and binds the targets of one per-layer pass. Clear flags: bit 0
    // colour, bit 1 depth. The layer's multi-view set becomes the context's active set first.
    virtual void BeginPass(RenderContext& context, RenderManager& renderManager, int32_t passId, uint32_t clearFlags);
    // Undoes what BeginPass bound and restores the context's active multi-view set from its
    // view set.
    virtual void EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId);

    // The render manager's sample count when the layer multisamples, else 1.
    uint32_t GetSampleCount(const RenderManager& renderManager) const;

    // --- targets ---------------------------------------------------------------------------
    // Locks the G-buffer at the render size, then the composition targets.
    void AllocateGBuffer(RenderContext& context);
    // Locks the output-size targets.
    void AllocateCompositionTargets(RenderContext& context);
    // After the G-buffer pass: checks the colour target, allocates the composition targets
    // and checks the composition target.
    void GetColourTarget(RenderContext& context);
    void AllocateOITListBuffers(RenderContext& context);
    void AllocateOITCountBuffer(RenderContext& context);

    // Binds the layer's targets, buffers and sizes to the effect by semantic, and applies
    // the layer's camera override to the context.
    void BindBuffers(RenderContext& context, BaseShader& shader);

    // The output-size depth-stencil, else the layer's own, else that of the frame's first
    // used layer; null when there is none.
    D3D11::DepthStencil* GetDepthStencil(const RenderContext& context) const;
    // The texture of the layer's own depth-stencil, or null.
    D3D11::Texture* GetOwnDepthTexture() const;
    // The camera position stored with the layer when it was rendered.
    Core::Vector3 GetCameraPosition() const
    {
        return Core::Vector3(m_cameraPosition[0], m_cameraPosition[1], m_cameraPosition[2]);
    }

    // The indirect dispatch arguments over the layer's screen tiles; null until
    // GenerateTileDispatchArgs made them.
    D3D11::DrawIndirectArgumentBuffer* GetTileDispatchArgs() const { return m_tileDispatchArgs; }
    // Fills the dispatch arguments from the tile info count buffer (64 tiles a group).
    void GenerateTileDispatchArgs();

    // Gives back the previous source target and keeps the new one (may be null).
    void SetSourceTarget(D3D11::RenderTarget* target);

    // Whether the light of the entry lights this layer.
    bool IsLightIncluded(const LightListEntry& lightEntry, const RenderContext& context) const;

    // --- usage and release ------------------------------------------------------------------
    // One usage fewer; at the last usage every target goes back. A layer not in use is
    // reported and its count stays at 0.
    void ReleaseUsage();
    void ReleaseTargets();
    void ReleaseGBuffer();

    // --- denoisers ----------------------------------------------------------------------
    // The lighting denoiser; made when absent and `create` is set, else null.
    RaytracerDenoiser* GetLightingDenoiser(bool create);
    // The general denoiser, made on first use.
    RaytracerDenoiser* GetDenoiser();
    // Denoisers in history mode 1 give their targets back; the others restart counting.
    void ResetDenoisers();
    void ReleaseDenoiserTargets();
    void ReleaseLightingDenoiserHistory();
    RaytracerDenoiser* GetDenoiserSlot(uint32_t index) const { return index < 3 ? m_denoisers[index] : nullptr; }
    // The third slot, filled by others; the layer resets and deletes what it holds.
    void SetThirdDenoiser(RaytracerDenoiser* denoiser);

    // The output and render sizes of the context, as the layer takes them.
    void GetOutputSize(const RenderContext& context, uint32_t& width, uint32_t& height) const;
    void GetRenderSize(const RenderContext& context, uint32_t& width, uint32_t& height) const;

    MultiViewSet m_multiViewSet;

    // --- targets (cache entries; null: not held) ----------------------------------------
    D3D11::DepthStencil* m_depthStencil = nullptr;
    D3D11::DepthStencil* m_compositeDepthStencil = nullptr;
    D3D11::RenderTarget* m_colourBuffer = nullptr;
    D3D11::RenderTarget* m_normalBuffer = nullptr;
    D3D11::RenderTarget* m_faceNormalBuffer = nullptr;
    D3D11::RenderTarget* m_specularBuffer = nullptr;
    D3D11::RenderTarget* m_motionBuffer = nullptr;
    D3D11::RenderTarget* m_compositeMotionBuffer = nullptr;
    // The output-size target into which the lit layer is composed; its previews show it.
    D3D11::RenderTarget* m_compositionBuffer = nullptr;
    D3D11::RenderTarget* m_bakedLightingBuffer = nullptr;
    D3D11::RenderTarget* m_compositeAuxBuffer0 = nullptr;
    D3D11::RenderTarget* m_compositeAuxBuffer1 = nullptr;
    D3D11::RenderTarget* m_uvBuffer = nullptr;
    D3D11::RenderTarget* m_bakedShadowBuffer = nullptr;
    D3D11::RenderTarget* m_worldSpacePositionBuffer = nullptr;
    D3D11::RenderTarget* m_oitCountBuffer = nullptr;
    // The picking buffer of the layer is slot 0; the scene takes both slots after a pass
    // that picked.
    D3D11::RenderTarget* m_pickingBuffers[2] = {nullptr, nullptr};
    // Set by a denoiser's jitter accumulation: a target the denoiser owns (only cleared),
    // and one handed over to the layer (given back).
    D3D11::RenderTarget* m_denoiserReference = nullptr;
    D3D11::RenderTarget* m_denoiserTarget = nullptr;
    D3D11::RenderTarget* m_sourceTarget = nullptr; // handed over by the scene view; owned

    // --- tile data of the deferred renderer (given back with the G-buffer) --------------------
    D3D11::StructuredBuffer* m_tileInfoBuffer = nullptr;       // "DEFERREDTILEINFOBUFFER"
    D3D11::RawBuffer* m_tileInfoCountBuffer = nullptr;         // "DEFERREDTILEINFOCOUNTBUFFER"
    D3D11::Texture* m_tileIndexTexture = nullptr;              // "TILEINDEXTEXTURE"
    D3D11::Texture* m_tileMinMaxDepthTexture = nullptr;        // "TILEMINMAXDEPTHBUFFER"
    D3D11::StructuredBuffer* m_tileMSAACountsBuffer = nullptr; // "TILEMSAACOUNTSBUFFER"
    D3D11::StructuredBuffer* m_msaaLightingBuffer = nullptr;   // "LIGHTINGMSAABUFFER"
    D3D11::StructuredBuffer* m_pixelSampleInfoBuffer = nullptr; // "PIXELSAMPLEINFOBUFFER"

    // --- transparency buffers (given back with the G-buffer) ----------------------------------
    D3D11::Texture* m_oitOffsetCountTexture = nullptr;       // per pixel; "OITOFFSETCOUNTTEXTURE"
    D3D11::Texture* m_oitTileOffsetCountTexture = nullptr;   // per tile
    D3D11::Texture* m_oitAccumulationCountTexture = nullptr; // "RWOITACCUMULATIONCOUNTTEXTURE"
    D3D11::StructuredBuffer* m_oitSampleBuffer = nullptr;    // "RWOITSAMPLEBUFFER"
    D3D11::StructuredBuffer* m_oitSampleLocationBuffer = nullptr;
    D3D11::StructuredBuffer* m_oitSampleLightingBuffer = nullptr;
    D3D11::StructuredBuffer* m_oitGBuffer = nullptr;         // "RWOITGBUFFER"
    D3D11::RenderTarget* m_oitTileDepthBounds[3] = {nullptr, nullptr, nullptr};
    // Per-pixel fragment lists of the AlphaOIT pass: colour target, list heads (the
    // per-pixel count) and the eight 8-byte slots of each pixel.
    D3D11::RenderTarget* m_oitColourTarget = nullptr;
    D3D11::Texture* m_oitListHeadTexture = nullptr;
    D3D11::StructuredBuffer* m_oitListNodeBuffer = nullptr;

    // --- settings written by the owner ----------------------------------------------------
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
    float m_ambientColour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // "TOTALAMBIENTCOLOUR"
    // Index in the sample-position buffer of the first position for 1, 2, 4 and 8 samples,
    // set when the buffer is made; then the offset of the last BindBuffers.
    uint32_t m_samplePositionOffsets[4] = {0, 0, 0, 0};
    uint32_t m_currentSamplePositionOffset = 0;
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
    // Settings a tiled volumetric lighting node attached for this frame; not owned.
    TiledVolumetricLighting* m_volumetricLighting = nullptr;
    VisionProcessingUtils m_visionUtils;

    // --- set by the scene that owns the layer ----------------------------------------------
    int32_t m_kind = 0;                 // 1: an overlay layer of a side-by-side output
    uint8_t m_perFrameFlag = 0;         // the owner's per-frame layer flag
    uint8_t m_applicationSwitch = 0;    // the inverse of the application-wide switch
    void* m_viewObject = nullptr;       // per-view object of the lighting pass; cleared per view

private:
    // Locks a render target into an empty slot (multi-view grid when a set with views is
    // given); a held slot stays as it is.
    void LockTarget(D3D11::RenderTarget*& slot, uint32_t width, uint32_t height, uint32_t format, uint32_t samples,
                    const MultiViewSet* multiViewSet);
    void LockDepthStencil(D3D11::DepthStencil*& slot, uint32_t width, uint32_t height, uint32_t samples,
                          const MultiViewSet* multiViewSet);
    static void ClearDepthStencil(D3D11::DepthStencil* slot);
    // The depth of the frame's first used layer.
    static D3D11::DepthStencil* FirstUsedLayerDepth(const RenderContext& context);
    // Locks the forward composition target (passes 0 and -18).
    void LockForwardComposition(RenderContext& context, RenderManager& renderManager);
    void Push(D3D11::RenderTarget* const* targets, uint32_t count, D3D11::DepthStencil* depth);
    void Pop();
    void SetViewports() const;
    void CreateSamplePositionBuffer();

    D3D11::StructuredBuffer* m_samplePositionBuffer = nullptr; // owned
    D3D11::DrawIndirectArgumentBuffer* m_tileDispatchArgs = nullptr; // owned
    D3D11::GenerateDrawCall* m_tileDispatchGenerator = nullptr;      // owned
    RaytracerDenoiser* m_denoisers[3] = {nullptr, nullptr, nullptr}; // owned
    uint32_t m_pushCount = 0; // render-target stack entries pushed by the current pass
    bool m_alphaInverted = false; // the Alpha pass inverted the composition alpha
};

} // namespace Orvane::Fwd
