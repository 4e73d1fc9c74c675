#pragma once
// Light scattered by haze and smoke in front of the surfaces of a render layer. A tiled
// volumetric lighting node hangs its lighting object on the current render layer each frame;
// the deferred renderer then opens it for the layer (BeginAccumulation), hands it every light
// that scatters (AccumulateLight and the shadowed spot and point variants) and closes it
// (EndAccumulation); the node's composite drawcall finally adds the result to the layer
// (Composite), or takes it away for a negative uniform scattering.
//
// Per light the effect culls cells of 8 x 8 pixels by 8 depth slices against the light and
// accumulates the in-scattered light of the cells it reaches into a per-pixel buffer of
// 16-byte records, dispatched indirectly from the appended-cell count. EndAccumulation
// resolves the buffer into an RGBA16F texture. All GPU resources are borrowed from the
// render-target cache and given back after compositing (or at the next BeginAccumulation).
//
// A render layer keeps a plain pointer to the object in its volumetric slot. The object
// remembers the layers it was hung on and clears every slot still holding it when it dies;
// a dying layer makes every live object forget it. Render thread only.
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class BaseNode;
class NodeInput;
} // namespace Orvane::Core

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Scenegraph {
class LightNode;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class NoiseTextures;
class RenderContext;
class RenderLayer;
struct DeferredLightEntry;

class TiledVolumetricLighting {
public:
    static constexpr uint32_t kMaxDepthSlices = 512;
    static constexpr uint32_t kCellSize = 8;            // pixels and slices per cell edge
    static constexpr uint32_t kMaxCellGroups = 4194304; // indirect accumulate groups
    static constexpr uint32_t kMaxSmokeSize = 2048;
    static constexpr float kShadowNearPlane = 0.01f;

    // The cull and accumulate techniques of one light; null where there is none.
    struct Techniques {
        const char* m_cull = nullptr;
        const char* m_accumulate = nullptr;
    };
    enum Operation : uint32_t { kPlain, kSpotShadowed, kPointShadowed };

    // `owner` is the node whose two light lists filter the lights (null: the lists below).
    explicit TiledVolumetricLighting(Core::BaseNode* owner = nullptr);
    ~TiledVolumetricLighting();

    TiledVolumetricLighting(const TiledVolumetricLighting&) = delete;
    TiledVolumetricLighting& operator=(const TiledVolumetricLighting&) = delete;

    // Opens the record for the layer: borrows the accumulation buffer and the smoke field.
    void BeginAccumulation(RenderContext& context, RenderLayer* layer);
    // One light of the layer, when the filter takes it (plain, shadowed spot, shadowed point).
    void AccumulateLight(RenderContext& context, const DeferredLightEntry& entry);
    void AccumulateSpotLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                     D3D11::Texture* shadowDepth, D3D11::RenderTarget* varianceMap);
    void AccumulatePointLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                      D3D11::TextureArray* depthArray, D3D11::TextureArray* varianceArray);
    // Makes the default effect current when none is.
    void EnsureShader();
    // Resolves the accumulation buffer into the accumulation texture and closes the record.
    void EndAccumulation(RenderContext& context, RenderLayer* layer);
    // Adds the resolved light to the current render layer's output (takes it away when the
    // uniform scattering is negative) and gives the buffers back.
    void Composite(RenderContext& context, float uniformScattering);

    // Whether the node takes the light: never when it is in the excluded list; always when
    // the affected list is empty; else only when it is in that list. With an owner its
    // "Affecting Lights" and "Excluded Lights" connections are the lists.
    bool AcceptsLight(const Scenegraph::LightNode* light) const;

    // --- settings (the node overwrites them every frame) ------------------------------------
    // 0 and 1 give 1, more than 512 gives 512.
    static uint32_t ClampDepthSlices(uint32_t slices);
    void SetNumDepthSlices(uint32_t slices) { m_numDepthSlices = ClampDepthSlices(slices); }
    // Negative densities are stored as 0.
    void SetSampleDensity(float density) { m_sampleDensity = density > 0.0f ? density : 0.0f; }

    // --- sizes ----------------------------------------------------------------------------
    // The per-view size of a W x H target split over `views` views (at most 4 across).
    static void GetViewSize(uint32_t width, uint32_t height, uint32_t views, uint32_t& viewWidth,
                            uint32_t& viewHeight);
    // The smoke field's size (x, y, z) for a W x H target, the view count, S slices and the
    // sample density: a quarter of the per-view size (at least 1, at most 2048, keeping the
    // aspect when clamped) by the slices x density clamped to 64..256.
    static void GetSmokeVolumeSize(uint32_t width, uint32_t height, uint32_t views, uint32_t slices,
                                   float sampleDensity, uint32_t out[3]);
    // The accumulation buffer's record count for a normal buffer of that size (each at least 4).
    static uint32_t GetAccumulationRecordCount(uint32_t width, uint32_t height);
    // The cull and accumulate techniques of a light type for an operation.
    static Techniques ChooseTechniques(Operation operation, int32_t lightType, bool projected, bool hasVariance);
    // (r / (r - n), -n r / (r - n), n, r) with n the shadow near plane; false for r = n,
    // which has no such projection.
    static bool GetBackProjectProperties(float range, float out[4]);
    // The "SMOKETIME" this frame binds (after BeginAccumulation advanced the continuous clock).
    float GetSmokeTime(const RenderContext& context) const;

    // --- slots of render layers -----------------------------------------------------------
    // Puts the object into the layer's volumetric slot (remembered for the destructor).
    void AttachToLayer(RenderLayer* layer);
    // A render layer is going away: no live object remembers it any longer.
    static void ForgetLayer(RenderLayer* layer);

    // The current effect: the user's for this frame, else the default one (may be null).
    BaseShader* GetEffect() const { return m_userShader ? m_userShader : m_defaultShader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    D3D11::VolumeTexture* GetSmokinessTexture() const { return m_smokinessTexture; }
    D3D11::StructuredBuffer* GetAccumBuffer() const { return m_accumBuffer; }
    D3D11::RenderTarget* GetAccumulationTexture() const { return m_accumulationTexture; }
    // How many times a light had no valid shadow range (logged once per object).
    uint32_t GetDegenerateRangeCount() const { return m_degenerateRanges; }

    // The lists used when there is no owner (not owned).
    Core::DynamicArray<const Scenegraph::LightNode*> m_affectedLights;
    Core::DynamicArray<const Scenegraph::LightNode*> m_excludedLights;
    // The owner's lists, set by the owner (null: the lists above).
    const Core::NodeInput* m_affectingInput = nullptr;
    const Core::NodeInput* m_excludedInput = nullptr;

    Core::BaseNode* m_owner = nullptr;
    uint32_t m_numDepthSlices = 64;
    float m_maxDepth = 20.0f;
    float m_smokiness = 1.0f;
    float m_smokeScale = 1.0f;
    float m_smokeSpeed = 1.0f;
    float m_shadowNoise = 0.0f;
    float m_sampleDensity = 0.1f;
    int32_t m_smokeTimeMode = 0;
    double m_smokeTime = 0.0;
    // The user effect replacing the default one for this frame (not owned; null: default).
    BaseShader* m_userShader = nullptr;

    uint32_t m_targetWidth = 0;
    uint32_t m_targetHeight = 0;
    uint32_t m_targetSlices = 0;

    RenderLayer* m_layer = nullptr;   // the open layer, null outside Begin/End
    uint32_t m_acceptedLights = 0;    // lights the filter took since Begin

private:
    // Steps 1 of every per-light operation: the effect, and whether the light is taken.
    BaseShader* BeginLight(const DeferredLightEntry& entry);
    // Packs the record, binds the light's parameters, culls the cells and accumulates.
    void AccumulateCells(RenderContext& context, const DeferredLightEntry& entry, const Techniques& techniques,
                         bool shadowed, const char* cullTimer, const char* accumulateTimer);
    void GenerateSmokinessTexture(RenderContext& context, BaseShader& effect);
    void GiveBackBuffers();

    BaseShader* m_defaultShader = nullptr; // shared "TiledVolumetricLightingShader"
    BaseGeometry* m_quad = nullptr;        // shared
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    NoiseTextures* m_noiseTextures = nullptr;
    D3D11::StructuredBuffer* m_accumBuffer = nullptr;
    D3D11::VolumeTexture* m_smokinessTexture = nullptr;
    D3D11::RenderTarget* m_accumulationTexture = nullptr;
    std::vector<RenderLayer*> m_attachedLayers;
    uint32_t m_degenerateRanges = 0;
};

} // namespace Orvane::Fwd
