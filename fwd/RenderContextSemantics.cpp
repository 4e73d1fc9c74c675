// The standard shader semantics: every parameter of a binding list receives its value from
// the render context, as its semantic's row says. One switch over integer ids; no text is
// compared and nothing is allocated.
#include "fwd/RenderContext.h"

#include "Core/Renderer/BaseTexture.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/GpuWorkTargets.h"
#include "fwd/MaterialGPUData.h"
#include "fwd/MaterialParameters.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSemantics.h"
#include "fwd/VertexAnimationSource.h"
#include "resource/PointCacheData.h"
#include "scenegraph/PanoramaCameraNode.h"
#include "scenegraph/UVCameraNode.h"

#include <algorithm>
#include <array>

namespace Orvane::Fwd {

namespace {

using Material = OrvaneResource::MaterialDescription;

// One entry of the vertex-colour selection: a channel is dot(vertex colour, vector) + add.
struct VertexColourSelection {
    float m_vector[4];
    float m_add;
};

// Built on first use, once per process (thread-safe), read-only afterwards.
const std::array<VertexColourSelection, 10>& VertexColourTable()
{
    static const std::array<VertexColourSelection, 10> table = [] {
        std::array<VertexColourSelection, 10> t{};
        t[0] = {{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f};  // constant 1
        t[1] = {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f};  // constant 0 (colour: the vertex RGB)
        t[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, 0.0f};  // red
        t[3] = {{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f};  // green
        t[4] = {{0.0f, 0.0f, 1.0f, 0.0f}, 0.0f};  // blue
        t[5] = {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};  // alpha
        t[6] = {{-1.0f, 0.0f, 0.0f, 0.0f}, 1.0f}; // 1 - red
        t[7] = {{0.0f, -1.0f, 0.0f, 0.0f}, 1.0f}; // 1 - green
        t[8] = {{0.0f, 0.0f, -1.0f, 0.0f}, 1.0f}; // 1 - blue
        t[9] = {{0.0f, 0.0f, 0.0f, -1.0f}, 1.0f}; // 1 - alpha
        return t;
    }();
    return table;
}

// A mode read from a material outside 0..9 selects the constant 1 rather than reading past
// the table.
const VertexColourSelection& Selection(int32_t mode)
{
    const auto& table = VertexColourTable();
    return mode >= 0 && mode < 10 ? table[static_cast<size_t>(mode)] : table[0];
}

D3D11::Texture* AsTexture(Core::BaseTexture* texture) { return dynamic_cast<D3D11::Texture*>(texture); }

D3D11::Texture* SlotTexture(const Material& material, uint32_t slot)
{
    return AsTexture(material.m_textures[slot].m_texture);
}

// R32_FLOAT, R16_FLOAT, R16_UNORM and R8_UNORM hold one channel.
bool IsSingleChannel(const D3D11::Texture* texture)
{
    if (!texture)
        return false;
    const uint32_t format = texture->GetDesc().Format;
    return format == 41 || format == 54 || format == 56 || format == 61;
}

void SetChannelVector(D3D11::ShaderParam& param, const D3D11::Texture* texture)
{
    if (IsSingleChannel(texture))
        param.SetFloat4(1.0f, 0.0f, 0.0f, 0.0f);
    else
        param.SetFloat4(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
}

void SetInverseProjectionValues(D3D11::ShaderParam& param, const Core::Matrix4& projection)
{
    param.SetFloat4(1.0f / projection.m[0][0], 1.0f / projection.m[1][1], projection.m[2][0], projection.m[2][1]);
}

void SetBackProject(float* out, float nearClip, float farClip)
{
    out[0] = farClip / (farClip - nearClip);
    out[1] = -(nearClip * farClip) / (farClip - nearClip);
    out[2] = nearClip;
    out[3] = farClip;
}

Gpu::UnorderedAccessView* View(const D3D11::StructuredBuffer* buffer) { return buffer ? buffer->GetUAV() : nullptr; }

Gpu::UnorderedAccessView* View(const D3D11::Texture* texture) { return texture ? texture->GetUAV() : nullptr; }

Gpu::UnorderedAccessView* View(const D3D11::VolumeTexture* texture) { return texture ? texture->GetUAV() : nullptr; }

Gpu::UnorderedAccessView* View(const RayShadowBuffer* holder)
{
    if (!holder)
        return nullptr;
    return holder->m_buffer ? View(holder->m_buffer) : holder->m_view;
}

void SetPackedMaterial(D3D11::ShaderParam& param, const Material& material)
{
    MaterialParameters parameters;
    parameters.Init();
    parameters.SetFromMaterial(material);
    MaterialProperties packed;
    PackMaterialGPUData(packed, parameters);
    param.SetRawValue(&packed, sizeof packed);
}

// Panorama values: (interocular distance, convergence distance, 0.1, max near separation),
// or (0, 0, 0.1, 1) without a panorama camera.
void SetInteroccular(D3D11::ShaderParam& param, const Scenegraph::PanoramaCameraNode* panorama)
{
    if (panorama)
        param.SetFloat4(panorama->m_interoccularDistance.GetValue(), panorama->m_convergenceDistance.GetValue(), 0.1f,
                        panorama->m_maxNearSeparation.GetValue());
    else
        param.SetFloat4(0.0f, 0.0f, 0.1f, 1.0f);
}

} // namespace

void RenderContext::ApplyStandardSemantics(const RenderContext& c, const D3D11::SemanticBindingList& bindings)
{
    VertexColourTable();

    const Material& m = c.m_material;
    const Material& m2 = c.m_secondMaterial;
    const Scenegraph::DrawState& d = c.m_drawState;
    const ObjectDeformContext& g = c.m_objectDeformContext;
    const CloneInstanceData& clone = c.m_cloneInstanceData;
    const MultiViewSet& views = c.m_activeMultiViewSet;
    const RenderLayer* layer = c.m_currentRenderLayer;
    const RenderManager* manager = c.m_renderManager;
    const D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const float width = device ? device->GetViewport().Width : 0.0f;
    const float height = device ? device->GetViewport().Height : 0.0f;
    const int32_t viewCount = views.m_count;
    const int32_t viewIndex = c.m_currentMultiViewIndex;
    const bool viewInSet = viewIndex >= 0 && viewIndex < std::min<int32_t>(viewCount, MultiViewSet::kMaxViews);
    // The light whose shadow view the shadow semantics read; an index outside the list
    // leaves those parameters as they are.
    const Scenegraph::LightRecord* light =
        c.m_currentLightIndex >= 0 && static_cast<uint32_t>(c.m_currentLightIndex) < c.m_lights.GetCount()
            ? &c.m_lights.At(static_cast<uint32_t>(c.m_currentLightIndex))->m_record
            : nullptr;

    const uint32_t count = bindings.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const D3D11::SemanticBinding& binding = *bindings.At(i);
        if (!binding.m_param)
            continue;
        D3D11::ShaderParam& p = *binding.m_param;
        switch (binding.m_id) {
        // --- transforms ----------------------------------------------------------------
        case kSemanticWorld: p.SetMatrix(c.m_world); break;
        case kSemanticLocal: p.SetMatrix(c.m_local); break;
        case kSemanticParentWorld: p.SetMatrix(c.m_parentWorld); break;
        case kSemanticPreviousWorld: p.SetMatrix(c.m_previousWorld); break;
        case kSemanticView: p.SetMatrix(c.m_view); break;
        case kSemanticPreviousView: p.SetMatrix(c.m_previousView); break;
        case kSemanticProjection: p.SetMatrix(c.m_projection); break;
        case kSemanticProjectionInverse: p.SetMatrix(Core::Matrix4::Inverse(c.m_projection)); break;
        case kSemanticPrevProjection: p.SetMatrix(c.m_previousProjection); break;
        case kSemanticWorldView: p.SetMatrix(c.m_worldView); break;
        case kSemanticPreviousWorldView: p.SetMatrix(c.m_previousWorldView); break;
        case kSemanticWorldViewProjection: p.SetMatrix(c.m_worldViewProjection); break;
        case kSemanticPreviousWorldViewProjection: p.SetMatrix(c.m_previousWorldViewProjection); break;
        case kSemanticViewProjection: p.SetMatrix(c.m_viewProjection); break;
        case kSemanticPreviousViewProjection: p.SetMatrix(c.m_previousViewProjection); break;
        case kSemanticWorldInverse: p.SetMatrix(c.m_inverseWorld); break;
        case kSemanticPreviousWorldInverse: p.SetMatrix(Core::Matrix4::Inverse(c.m_previousWorld)); break;
        case kSemanticViewInverse: p.SetMatrix(c.m_inverseView); break;
        case kSemanticWorldViewInverse: p.SetMatrix(c.m_inverseWorldView); break;
        case kSemanticViewProjectionInverse: p.SetMatrix(c.m_inverseViewProjection); break;
        case kSemanticWorldViewProjectionInverse: p.SetMatrix(c.m_inverseWorldViewProjection); break;
        case kSemanticWorldInverseTranspose: p.SetMatrix(c.m_normalMatrix); break;
        case kSemanticEyePosition: p.SetVector3(c.m_eyePosition); break;
        // Outside a clip box the zero matrix: every point maps to the box centre, so a
        // shader's clip-box test keeps everything.
        case kSemanticClipBoxTransform:
            p.SetMatrix(c.m_clipBoxFlag ? c.m_clipBoxTransform
                                        : Core::Matrix4(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
            break;

        // --- time and animation ----------------------------------------------------------
        case kSemanticTime: p.SetFloat(static_cast<float>(c.m_time)); break;
        case kSemanticPreviousTime: p.SetFloat(static_cast<float>(c.m_secondTime)); break;
        case kSemanticFertilizerTime: p.SetFloat(d.m_growTime); break;
        case kSemanticFertilizerBackTime: p.SetFloat(d.m_growBackTime); break;
        case kSemanticMotionBlurVelocityScale: p.SetFloat(c.m_motionBlurVelocityScale); break;

        // --- camera, viewport and screen -------------------------------------------------
        case kSemanticCameraNear: p.SetFloat(c.m_cameraNear); break;
        case kSemanticCameraFar: p.SetFloat(c.m_cameraFar); break;
        case kSemanticCameraBackProject: {
            float v[4];
            SetBackProject(v, c.m_cameraNear, c.m_cameraFar);
            p.SetFloat4(v[0], v[1], v[2], v[3]);
            break;
        }
        case kSemanticViewportWidth: p.SetFloat(width); break;
        case kSemanticViewportHeight: p.SetFloat(height); break;
        case kSemanticViewportSize:
        case kSemanticScreenResolution: p.SetVector2(Core::Vector2(width, height)); break;
        case kSemanticInvViewportSize:
        case kSemanticInvScreenResolution: p.SetVector2(Core::Vector2(1.0f / width, 1.0f / height)); break;
        case kSemanticInverseProjectionScale:
            p.SetVector2(Core::Vector2(1.0f / c.m_projection.m[0][0], 1.0f / c.m_projection.m[1][1]));
            break;
        case kSemanticInverseProjectionValues: SetInverseProjectionValues(p, c.m_projection); break;
        case kSemanticUVRenderViewportScaleOffset: {
            const PixelRect& o = c.m_outputRect;
            const PixelRect& v = c.m_viewportRect;
            const float vw = static_cast<float>(v.m_x1 - v.m_x0);
            const float vh = static_cast<float>(v.m_y1 - v.m_y0);
            p.SetFloat4(static_cast<float>(o.m_x1 - o.m_x0) / vw, static_cast<float>(o.m_y1 - o.m_y0) / vh,
                        -static_cast<float>(v.m_x0) / vw, -static_cast<float>(v.m_y0) / vh);
            break;
        }
        case kSemanticJitterSamples: p.SetFloat4Array(&c.m_jitterSamples[0][0], kJitterSampleCount); break;
        case kSemanticPickingAddressValue:
            p.SetInt2(static_cast<int32_t>(static_cast<uint32_t>(c.m_pickingAddress)),
                      static_cast<int32_t>(static_cast<uint32_t>(c.m_pickingAddress >> 32)));
            break;

        // --- fog, tone mapping, depth of field, environment ------------------------------
        case kSemanticFogNear: p.SetFloat(c.m_fogNear); break;
        case kSemanticFogFar: p.SetFloat(c.m_fogFar); break;
        case kSemanticFogRange: p.SetFloat(c.m_fogFar - c.m_fogNear); break;
        case kSemanticInvFogRange: p.SetFloat(1.0f / std::max(c.m_fogFar - c.m_fogNear, 0.001f)); break;
        case kSemanticFogColour:
            p.SetFloat4(c.m_fogColour[0], c.m_fogColour[1], c.m_fogColour[2], c.m_fogColour[3]);
            break;
        case kSemanticToneMapValue: p.SetFloat(c.m_toneMapValue); break;
        case kSemanticInvToneMapValue: p.SetFloat(1.0f / c.m_toneMapValue); break;
        case kSemanticInvToneMapValueScaled: p.SetFloat(1.0f / c.m_toneMapValue * 0.6f); break;
        case kSemanticSceneBrightnessScale:
            p.SetFloat(1.0f / (c.m_sceneBrightnessMax * c.m_sceneBrightnessMax));
            break;
        case kSemanticSceneBrightnessMax: p.SetFloat(1.0f / c.m_sceneBrightnessMax); break;
        case kSemanticDofDistance: p.SetFloat(c.m_dofDistance); break;
        case kSemanticDofSpread: p.SetFloat(c.m_dofSpread); break;
        case kSemanticDofParams:
            p.SetFloat4(c.m_dofParams[0], c.m_dofParams[1], c.m_dofParams[2], c.m_dofParams[3]);
            break;
        case kSemanticDofParamsTransformed:
            p.SetFloat4(c.m_dofParams[0], c.m_dofParams[1], 1.0f / c.m_dofParams[2],
                        1.0f / (c.m_dofParams[2] + c.m_dofParams[1]));
            break;
        case kSemanticHemisphereColour0:
            p.SetFloat4(c.m_hemisphereColour0[0], c.m_hemisphereColour0[1], c.m_hemisphereColour0[2],
                        c.m_hemisphereColour0[3]);
            break;
        case kSemanticHemisphereColour1:
            p.SetFloat4(c.m_hemisphereColour1[0], c.m_hemisphereColour1[1], c.m_hemisphereColour1[2],
                        c.m_hemisphereColour1[3]);
            break;
        case kSemanticEnvMap: p.SetTexture(c.m_envmapTexture); break;
        case kSemanticDiffuseEnvMap: p.SetTexture(c.m_diffuseEnvmapTexture); break;

        // --- shadows ---------------------------------------------------------------------
        case kSemanticShadowLightView:
            if (light)
                p.SetMatrix(light->m_shadowView);
            break;
        case kSemanticShadowWorldView:
            if (light)
                p.SetMatrix(c.m_world * light->m_shadowView);
            break;
        case kSemanticShadowProjection:
            if (light)
                p.SetMatrix(light->m_shadowProjection);
            break;
        case kSemanticShadowViewProjection:
            if (light)
                p.SetMatrix(light->m_shadowViewProjection);
            break;
        case kSemanticShadowViewInverse:
            if (light)
                p.SetMatrix(Core::Matrix4::Inverse(light->m_shadowView));
            break;
        case kSemanticShadowWorldViewInverse:
            if (light)
                p.SetMatrix(Core::Matrix4::Inverse(c.m_world * light->m_shadowView));
            break;
        case kSemanticShadowWorldViewProjection:
            if (light)
                p.SetMatrix(c.m_world * light->m_shadowViewProjection);
            break;
        case kSemanticOpacityShadowZValues: p.SetFloat4Array(c.m_opacityShadowZValues, 4); break;
        case kSemanticExponentialShadowK: p.SetFloat(c.m_exponentialShadowK); break;
        case kSemanticPointShadowTransforms:
            if (c.m_pointShadowTransforms)
                p.SetMatrixArray(c.m_pointShadowTransforms, 6);
            break;
        case kSemanticPointShadowPositionAttenuation:
            p.SetFloat4(c.m_pointShadowPositionAttenuation[0], c.m_pointShadowPositionAttenuation[1],
                        c.m_pointShadowPositionAttenuation[2], c.m_pointShadowPositionAttenuation[3]);
            break;
        case kSemanticForwardRenderSpotShadowBuffer:
            if (manager)
                p.SetTextureArray(manager->m_forwardSpotShadowArray);
            break;
        case kSemanticRWRayShadowTriangleBuffer: p.SetUnorderedAccessView(View(c.m_rayShadowTriangleBuffer)); break;
        case kSemanticRWRayShadowBuffer: p.SetUnorderedAccessView(View(c.m_rayShadowBuffer)); break;
        case kSemanticRWRayPointShadowBuffer: p.SetUnorderedAccessView(View(c.m_rayPointShadowBuffer)); break;
        case kSemanticRWRayShadowBufferSize: {
            const RayShadowBuffer* holder = c.m_rayPointShadowBuffer ? c.m_rayPointShadowBuffer : c.m_rayShadowBuffer;
            if (holder)
                p.SetVector2(Core::Vector2(1.0f / static_cast<float>(holder->m_width),
                                           1.0f / static_cast<float>(holder->m_height)));
            else
                p.SetVector2(Core::Vector2(1.0f, 1.0f));
            break;
        }
        case kSemanticRWDeepOpaqueShadowMap: p.SetUnorderedAccessView(View(c.m_deepOpaqueShadowMap)); break;

        // --- material ----------------------------------------------------------------------
        case kSemanticMaterialColour: p.SetFloat4(m.m_colour[0], m.m_colour[1], m.m_colour[2], m.m_colour[3]); break;
        case kSemanticMaterialSpecularColour:
            p.SetFloat4(m.m_specularColour[0], m.m_specularColour[1], m.m_specularColour[2], m.m_specularColour[3]);
            break;
        case kSemanticMaterialLuminosity: p.SetFloat(m.m_emissiveness); break;
        case kSemanticColourTexture: p.SetTexture(SlotTexture(m, Material::kColourTexture)); break;
        case kSemanticUVOffset: p.SetVector2(Core::Vector2(m.m_uvOffset[0], m.m_uvOffset[1])); break;
        case kSemanticUVScale: p.SetVector2(Core::Vector2(m.m_uvScale[0], m.m_uvScale[1])); break;
        case kSemanticDiffuseTexture: p.SetTexture(SlotTexture(m, Material::kDiffuseMap)); break;
        case kSemanticDiffuseUVOffset:
            p.SetVector2(Core::Vector2(m.m_diffuseUvOffset[0], m.m_diffuseUvOffset[1]));
            break;
        case kSemanticDiffuseUVScale: p.SetVector2(Core::Vector2(m.m_diffuseUvScale[0], m.m_diffuseUvScale[1])); break;
        case kSemanticAlphaTexture: p.SetTexture(SlotTexture(m, Material::kAlphaMap)); break;
        case kSemanticNormalMap: p.SetTexture(SlotTexture(m, Material::kNormalMap)); break;
        case kSemanticSpecularTexture: p.SetTexture(SlotTexture(m, Material::kSpecularMap)); break;
        case kSemanticDisplacementMap: p.SetTexture(SlotTexture(m, Material::kDisplacementMap)); break;
        case kSemanticUVRemapTexture: p.SetTexture(SlotTexture(m, Material::kUVRemapTexture)); break;
        case kSemanticRoughnessMap: p.SetTexture(SlotTexture(m, Material::kRoughnessMap)); break;
        case kSemanticMetallicnessMap: p.SetTexture(SlotTexture(m, Material::kMetallicnessMap)); break;
        case kSemanticEmissivenessMap: p.SetTexture(SlotTexture(m, Material::kEmissivenessMap)); break;
        case kSemanticAmbientOcclusionMap: p.SetTexture(SlotTexture(m, Material::kAmbientOcclusionMap)); break;
        case kSemanticDisplacement: p.SetFloat(m.m_displacement); break;
        case kSemanticDisplacementBias:
            p.SetFloat(m.m_displacementCentred ? m.m_displacementOffset - 0.5f : m.m_displacementOffset);
            break;
        case kSemanticParallaxAmount: p.SetFloat(m.m_parallaxAmount); break;
        case kSemanticNormalMapStrength: p.SetFloat(1.0f / std::max(m.m_normalMapStrength, 0.001f)); break;
        case kSemanticNormalSmoothing: p.SetFloat(m.m_normalSmoothness); break;
        case kSemanticNormalMapNormalScale:
            p.SetVector3(Core::Vector3((m.m_invertNormalMask & 1) ? -1.0f : 1.0f,
                                       (m.m_invertNormalMask & 2) ? -1.0f : 1.0f,
                                       (m.m_invertNormalMask & 4) ? -1.0f : 1.0f));
            break;
        case kSemanticUVCrop: p.SetFloat4(m.m_uvCrop[0], m.m_uvCrop[1], m.m_uvCrop[2], m.m_uvCrop[3]); break;
        case kSemanticMappingType: p.SetInt(m.m_mappingType); break;
        case kSemanticMappingSourceChannel: p.SetInt(m.m_mappingSourceChannel); break;
        case kSemanticMappingTransform: p.SetMatrix(m.m_mappingMatrix); break;
        case kSemanticColourCorrectionTransform: p.SetMatrix(m.m_colourCorrection); break;
        // The UV-derivative switch has no material property of its own: the first reserved
        // word carries it.
        case kSemanticUVDerivativeScale: p.SetFloat(m.m_reserved4[0] ? 1.0f : 0.0f); break;
        case kSemanticColourTextureMipBias: p.SetFloat(m.m_textureMipBias); break;
        case kSemanticObjectUseVertexUVsForDisplacement: p.SetInt(m.m_displacementFlags & 1); break;
        case kSemanticFlatShadedColours: p.SetInt(m.m_flatShadeColours); break;
        case kSemanticFlipPolygonsEnabled: {
            const int flips = (m.m_flipPolygons != 0) + (c.m_flipCulling != 0) +
                              (d.m_switches[Scenegraph::DrawState::kSwitchFlip] != 0);
            p.SetInt(flips & 1);
            break;
        }
        case kSemanticCurrentMaterialParameters: SetPackedMaterial(p, m); break;
        case kSemanticCurrentMaterialParameters2: SetPackedMaterial(p, m2); break;
        case kSemanticMaterialColourTexture2: p.SetTexture(SlotTexture(m2, Material::kColourTexture)); break;
        case kSemanticMaterialDiffuseTexture2: p.SetTexture(SlotTexture(m2, Material::kDiffuseMap)); break;
        case kSemanticNormalMap2: {
            D3D11::Texture* second = SlotTexture(m2, Material::kNormalMap);
            p.SetTexture(second ? second : SlotTexture(m, Material::kNormalMap));
            break;
        }
        case kSemanticMetallicTextureChannelVector:
            SetChannelVector(p, SlotTexture(m, Material::kMetallicnessMap));
            break;
        case kSemanticRoughnessTextureChannelVector: SetChannelVector(p, SlotTexture(m, Material::kRoughnessMap)); break;
        case kSemanticAlphaTextureChannelVector: SetChannelVector(p, SlotTexture(m, Material::kAlphaMap)); break;
        case kSemanticEmissiveTextureChannelVector:
            SetChannelVector(p, SlotTexture(m, Material::kEmissivenessMap));
            break;
        case kSemanticDisplacementTextureChannelVector:
            SetChannelVector(p, SlotTexture(m, Material::kDisplacementMap));
            break;
        case kSemanticSpecularTextureChannelVector: SetChannelVector(p, SlotTexture(m, Material::kSpecularMap)); break;
        case kSemanticAmbientOcclusionTextureChannelVector:
            SetChannelVector(p, SlotTexture(m, Material::kAmbientOcclusionMap));
            break;
        case kSemanticDiffuseTextureSingleChannel:
            p.SetUInt(IsSingleChannel(SlotTexture(m, Material::kDiffuseMap)) ? 1u : 0u);
            break;
        case kSemanticMaterialLinearSpaceLighting: p.SetInt(manager ? manager->m_linearSpaceLighting : 0); break;
        case kSemanticVertexColourColourDot:
        case kSemanticVertexColourAlphaDot:
        case kSemanticVertexColourRoughnessDot:
        case kSemanticVertexColourMetallicDot:
        case kSemanticVertexColourEmissiveDot:
        case kSemanticVertexColourColourAdd:
        case kSemanticVertexColourAlphaAdd:
        case kSemanticVertexColourRoughnessAdd:
        case kSemanticVertexColourMetallicAdd:
        case kSemanticVertexColourEmissiveAdd: {
            int32_t mode = m.m_vertexColourToColour;
            const uint32_t id = binding.m_id;
            if (id == kSemanticVertexColourAlphaDot || id == kSemanticVertexColourAlphaAdd)
                mode = m.m_vertexColourToAlpha;
            else if (id == kSemanticVertexColourRoughnessDot || id == kSemanticVertexColourRoughnessAdd)
                mode = m.m_vertexColourToRoughness;
            else if (id == kSemanticVertexColourMetallicDot || id == kSemanticVertexColourMetallicAdd)
                mode = m.m_vertexColourToMetallicness;
            else if (id == kSemanticVertexColourEmissiveDot || id == kSemanticVertexColourEmissiveAdd)
                mode = m.m_vertexColourToEmissiveness;
            const VertexColourSelection& selection = Selection(mode);
            if (id >= kSemanticVertexColourColourAdd)
                p.SetFloat(selection.m_add);
            else
                p.SetFloat4(selection.m_vector[0], selection.m_vector[1], selection.m_vector[2], selection.m_vector[3]);
            break;
        }
        case kSemanticVertexColourColourRGB: p.SetFloat(m.m_vertexColourToColour == 1 ? 1.0f : 0.0f); break;

        // --- draw state and object identity ----------------------------------------------
        case kSemanticMaterialIndex: p.SetInt(d.m_materialIndex); break;
        case kSemanticMaterialIndex2: p.SetInt(d.m_secondMaterialIndex); break;
        case kSemanticObjectIndex: p.SetInt(c.m_objectIndex); break;
        case kSemanticMaxSubdivisionDistance: p.SetFloat(d.m_maxSubdivisionDistance); break;
        case kSemanticMinSubdivisionDistance: p.SetFloat(d.m_minSubdivisionDistance); break;
        case kSemanticObjectCompositeAlpha: p.SetFloat(d.m_compositeAlpha); break;
        case kSemanticUVOutputScale: p.SetVector2(Core::Vector2(d.m_uvOutputScale[0], d.m_uvOutputScale[1])); break;
        case kSemanticUVOutputOffset: p.SetVector2(Core::Vector2(d.m_uvOutputOffset[0], d.m_uvOutputOffset[1])); break;
        case kSemanticMaterialSelectTexture: p.SetTexture(AsTexture(d.m_materialSelectTexture)); break;
        case kSemanticMaterialSelectThreshold: p.SetFloat(d.m_materialSelectThreshold); break;
        case kSemanticMaterialSelectHardness: p.SetFloat(d.m_hardness); break;
        case kSemanticMaterialSelectFalloffTransform: p.SetMatrix(d.m_falloffTransform); break;
        case kSemanticMaterialSelectFalloffPower: p.SetFloat(d.m_falloffPower); break;
        case kSemanticMaterialSelectFalloffMode: p.SetInt(d.m_falloffMode); break;
        case kSemanticCloneUVScaleDelta:
            p.SetVector2(Core::Vector2(d.m_cloneUVDeltas[0], d.m_cloneUVDeltas[1]));
            break;
        case kSemanticCloneUVOffsetDelta:
            p.SetVector2(Core::Vector2(d.m_cloneUVDeltas[2], d.m_cloneUVDeltas[3]));
            break;
        case kSemanticCloneUVCropDelta:
            p.SetFloat4(d.m_cloneUVDeltas[4], d.m_cloneUVDeltas[5], d.m_cloneUVDeltas[6], d.m_cloneUVDeltas[7]);
            break;
        case kSemanticCloneUVDeltaStride: p.SetInt(static_cast<int32_t>(d.m_cloneUVStride)); break;

        // --- object geometry ---------------------------------------------------------------
        case kSemanticDeformedVertexBuffer: p.SetStructuredBuffer(g.m_objectPositionBuffer); break;
        case kSemanticPreviousDeformedVertexBuffer:
            p.SetStructuredBuffer(g.m_previousPositionBuffer ? g.m_previousPositionBuffer : g.m_objectPositionBuffer);
            break;
        case kSemanticUndeformedVertexBuffer:
            p.SetStructuredBuffer(g.m_sourcePositionBuffer ? g.m_sourcePositionBuffer : g.m_objectPositionBuffer);
            break;
        case kSemanticDeformedNormalBuffer: p.SetStructuredBuffer(g.m_indexedNormalBuffer); break;
        case kSemanticDeformedVertexNormalBuffer:
            p.SetStructuredBuffer(g.m_vertexNormalBuffer ? g.m_vertexNormalBuffer : g.m_indexedNormalBuffer);
            break;
        case kSemanticDeformedTangentBuffer: p.SetStructuredBuffer(g.m_indexedTangentBuffer); break;
        case kSemanticDeformedUVBuffer:
        case kSemanticDeformedDiffuseUVBuffer: {
            const int32_t channel = binding.m_id == kSemanticDeformedUVBuffer ? d.m_uvChannel : d.m_diffuseUVChannel;
            D3D11::StructuredBuffer* buffer = g.m_indexedUVBuffers[std::clamp(channel, 0, 3)];
            p.SetStructuredBuffer(buffer ? buffer : g.m_indexedUVBuffers[0]);
            break;
        }
        case kSemanticDeformedVertexUVBuffer:
            p.SetStructuredBuffer(g.m_vertexUVBuffer ? g.m_vertexUVBuffer : g.m_indexedUVBuffers[0]);
            break;
        case kSemanticDeformedColourBuffer: p.SetStructuredBuffer(g.m_vertexColourBuffer); break;
        case kSemanticDeformedIndexColourBuffer: p.SetStructuredBuffer(g.m_indexColourBuffer); break;
        case kSemanticObjectUsePerIndexColours: p.SetInt(g.m_indexColourBuffer ? 1 : 0); break;
        case kSemanticDeformedBakeColourBuffer: p.SetStructuredBuffer(g.m_bakeColourBuffer); break;
        case kSemanticObjectHasVertexColours:
            p.SetInt(g.m_vertexColourBuffer || g.m_indexColourBuffer ? 1 : 0);
            break;
        case kSemanticObjectIndexBuffer: p.SetStructuredBuffer(g.m_indexBuffer); break;
        case kSemanticObjectHasIndexBuffer: p.SetInt(g.m_indexBuffer ? 1 : 0); break;
        case kSemanticObjectLinesHasIndexBuffer: p.SetInt(g.m_indexBuffer && g.m_linesHaveIndexBuffer ? 1 : 0); break;
        case kSemanticObjectHasVertexNormals: p.SetUInt(static_cast<uint32_t>(g.m_hasVertexNormals)); break;
        case kSemanticObjectHasVertexUVs: p.SetUInt(static_cast<uint32_t>(g.m_hasVertexUVs)); break;
        case kSemanticObjectWingedEdgeBuffer: p.SetStructuredBuffer(g.m_wingedEdgeBuffer); break;
        case kSemanticMaxTessellationFactor: p.SetFloat(g.m_maxTessellationFactor); break;
        case kSemanticObjectLineThickness: p.SetFloat(g.m_lineThickness); break;
        case kSemanticObjectLineNormalDifference: p.SetFloat(g.m_lineNormalDifference); break;
        case kSemanticObjectLineNormalDifferenceFade:
            p.SetFloat(g.m_lineNormalDifferenceFade * g.m_lineNormalDifferenceFade * 100.0f);
            break;
        case kSemanticObjectLineZBias: p.SetFloat(g.m_lineDepthBias); break;
        case kSemanticObjectLineSilhouetteFade:
            p.SetFloat(g.m_lineSilhouetteFade * g.m_lineSilhouetteFade * 100.0f);
            break;
        case kSemanticObjectLineWeights0:
            p.SetFloat4(g.m_lineWeights[0], g.m_lineWeights[1], g.m_lineWeights[2], g.m_lineWeights[3]);
            break;
        case kSemanticObjectLineMode: p.SetUInt(static_cast<uint32_t>(g.m_lineMode)); break;
        case kSemanticObjectLineUseVertexColours: p.SetUInt(static_cast<uint32_t>(g.m_lineUsesVertexColours)); break;

        // --- clone instances -----------------------------------------------------------------
        case kSemanticCloneTransform: p.SetMatrix(clone.m_cloneTransform); break;
        case kSemanticClonePreviousTransform: p.SetMatrix(clone.m_previousCloneTransform); break;
        case kSemanticCloneTransformInverseTranspose: p.SetMatrix(clone.m_cloneTransformInverseTranspose); break;
        case kSemanticCloneTransformBuffer:
            p.SetStructuredBuffer(clone.GetBuffer(CloneInstanceData::kTransforms));
            break;
        case kSemanticCloneTransformInverseTransposeBuffer:
            p.SetStructuredBuffer(clone.GetBuffer(CloneInstanceData::kInverseTransposeTransforms));
            break;
        case kSemanticCloneColourBuffer: p.SetStructuredBuffer(clone.GetBuffer(CloneInstanceData::kColours)); break;
        case kSemanticCloneUVBuffer: p.SetStructuredBuffer(clone.GetBuffer(CloneInstanceData::kUVs)); break;
        case kSemanticUseCloneUVBuffer: p.SetInt(clone.GetBuffer(CloneInstanceData::kUVs) ? 1 : 0); break;
        case kSemanticClonePreviousTransformBuffer: {
            D3D11::StructuredBuffer* previous = clone.GetBuffer(CloneInstanceData::kPreviousTransforms);
            p.SetStructuredBuffer(previous ? previous : clone.GetBuffer(CloneInstanceData::kTransforms));
            break;
        }

        // --- vertex animation ----------------------------------------------------------------
        case kSemanticVertexAnimMDDPositionBuffer:
            if (c.m_vertexAnimationSource && c.m_vertexAnimationSource->m_pointCache)
                p.SetStructuredBuffer(c.m_vertexAnimationSource->m_pointCache->m_positionBuffer);
            break;
        case kSemanticVertexAnimNumMDDVertices:
            if (c.m_vertexAnimationSource && c.m_vertexAnimationSource->m_pointCache)
                p.SetUInt(c.m_vertexAnimationSource->m_pointCache->m_vertexCount);
            break;
        case kSemanticVertexAnimNumMDDFrames:
            if (c.m_vertexAnimationSource && c.m_vertexAnimationSource->m_pointCache)
                p.SetUInt(c.m_vertexAnimationSource->m_pointCache->m_frameCount);
            break;
        case kSemanticVertexAnimMDDAnimationFrameRate:
            if (c.m_vertexAnimationSource)
                p.SetFloat(c.m_vertexAnimationSource->m_frameRate * 25.0f);
            break;
        case kSemanticVertexAnimMDDAnimationFrameRateRandomness:
            if (c.m_vertexAnimationSource)
                p.SetFloat(c.m_vertexAnimationRandomness);
            break;

        // --- multi-view and stereo -------------------------------------------------------------
        case kSemanticNumMultiViewports: p.SetUInt(static_cast<uint32_t>(viewCount)); break;
        case kSemanticMultiProjections: p.SetMatrixArray(views.m_projections, MultiViewSet::kMaxViews); break;
        case kSemanticMultiViewProjections: p.SetMatrixArray(views.m_viewProjections, MultiViewSet::kMaxViews); break;
        case kSemanticMultiViewTransforms: p.SetMatrixArray(views.m_viewTransforms, MultiViewSet::kMaxViews); break;
        case kSemanticMultiViewInverseTransforms:
            p.SetMatrixArray(views.m_inverseViewTransforms, MultiViewSet::kMaxViews);
            break;
        case kSemanticMultiViewEyePositions: p.SetFloat4Array(&views.m_eyePositions[0][0], MultiViewSet::kMaxViews); break;
        case kSemanticCurrentMultiViewIndex: p.SetUInt(static_cast<uint32_t>(viewIndex)); break;
        case kSemanticCurrentEyeIndex: p.SetUInt(static_cast<uint32_t>(c.m_currentEyeIndex)); break;
        case kSemanticCurrentMultiViewOffset:
            if (viewInSet) {
                const MultiViewSet::Viewport& viewport = views.m_viewports[viewIndex];
                p.SetInt2(static_cast<int32_t>(viewport.m_x), static_cast<int32_t>(viewport.m_y));
            } else {
                p.SetInt2(viewIndex % 4, viewIndex / 4);
            }
            break;
        case kSemanticCurrentMultiProjection:
            p.SetMatrix(viewCount > 1 && viewInSet ? views.m_projections[viewIndex] : c.m_projection);
            break;
        case kSemanticInverseProjectionValuesLeft:
            SetInverseProjectionValues(p, viewCount >= 2 ? views.m_projections[0] : c.m_projection);
            break;
        case kSemanticInverseProjectionValuesRight:
            SetInverseProjectionValues(p, viewCount >= 2 ? views.m_projections[1] : c.m_projection);
            break;
        case kSemanticMultiCameraBackProject: {
            float vectors[MultiViewSet::kMaxViews][4];
            for (int32_t v = 0; v < static_cast<int32_t>(MultiViewSet::kMaxViews); ++v) {
                if (v < viewCount)
                    SetBackProject(vectors[v], views.m_near[v], views.m_far[v]);
                else
                    SetBackProject(vectors[v], c.m_cameraNear, c.m_cameraFar);
            }
            p.SetFloat4Array(&vectors[0][0], MultiViewSet::kMaxViews);
            break;
        }
        case kSemanticInteroccular360Params:
            SetInteroccular(p, c.m_currentEyeIndex == 1
                                   ? dynamic_cast<const Scenegraph::PanoramaCameraNode*>(c.m_cameraNode)
                                   : nullptr);
            break;
        case kSemanticInteroccular360ParamsAll:
            SetInteroccular(p, dynamic_cast<const Scenegraph::PanoramaCameraNode*>(c.m_cameraNode));
            break;

        // --- UV camera -----------------------------------------------------------------------
        case kSemanticUVCameraFlip: {
            const auto* camera = dynamic_cast<const Scenegraph::UVCameraNode*>(c.m_cameraNode);
            if (camera)
                p.SetInt3(camera->m_flipX, camera->m_flipY, camera->m_invertNormals);
            else
                p.SetInt3(0, 0, 0);
            break;
        }
        case kSemanticUVCameraChannel: {
            const auto* camera = dynamic_cast<const Scenegraph::UVCameraNode*>(c.m_cameraNode);
            p.SetInt(camera ? camera->m_uvChannel : 0);
            break;
        }
        case kSemanticUseViewIndependentShading: {
            const auto* camera = dynamic_cast<const Scenegraph::UVCameraNode*>(c.m_cameraNode);
            p.SetInt(camera && camera->m_viewIndependentShading ? 1 : 0);
            break;
        }

        // --- render layer, render manager and GPU work targets ---------------------------
        case kSemanticCurrentLayerDepthBuffer:
            if (layer) {
                const D3D11::Texture* depth = RenderLayer::GetDepthTexture(layer, c);
                p.SetShaderResourceView(depth ? depth->GetShaderView() : nullptr);
            }
            break;
        case kSemanticOITOffsetCountTexture:
            if (layer)
                p.SetTexture(layer->m_oitOffsetCountTexture);
            break;
        case kSemanticRWOITAccumulationCountTexture:
            // The per-pixel count of the AlphaOIT fragments is the list head texture.
            p.SetUnorderedAccessView(layer ? View(layer->m_oitListHeadTexture ? layer->m_oitListHeadTexture
                                                                              : layer->m_oitAccumulationCountTexture)
                                           : nullptr);
            break;
        case kSemanticRWOITSampleBuffer:
            p.SetUnorderedAccessView(layer ? View(layer->m_oitSampleBuffer) : nullptr);
            break;
        case kSemanticRWOITGBuffer: p.SetUnorderedAccessView(layer ? View(layer->m_oitGBuffer) : nullptr); break;
        case kSemanticViewportShadingMode:
            if (manager)
                p.SetUInt(manager->m_viewportShadingMode);
            break;
        case kSemanticSceneTriangleCount: p.SetUInt(manager ? manager->m_sceneTriangleCount : 0u); break;
        case kSemanticRWSceneTriangleBuffer: p.SetUnorderedAccessView(View(c.m_sceneTriangleBuffer)); break;
        case kSemanticSceneTriangleIndexOffset: p.SetUInt(c.m_sceneTriangleIndexOffset); break;
        case kSemanticRWDeepPixelBuffer:
        case kSemanticRWDeepNormalDepthPixelBuffer:
            p.SetUnorderedAccessView(c.m_deepPixelBuffers ? View(c.m_deepPixelBuffers->m_pixelBuffer) : nullptr);
            break;
        case kSemanticRWDeepPixelCountBuffer:
            p.SetUnorderedAccessView(c.m_deepPixelBuffers ? View(c.m_deepPixelBuffers->m_countBuffer) : nullptr);
            break;
        case kSemanticDeepPixelBuffer:
            p.SetStructuredBuffer(c.m_deepPixelBuffers ? c.m_deepPixelBuffers->m_pixelBuffer : nullptr);
            break;
        case kSemanticDeepPixelBufferSize:
            if (c.m_deepPixelBuffers)
                p.SetInt2(c.m_deepPixelBuffers->m_width, c.m_deepPixelBuffers->m_height);
            break;
        case kSemanticDeepPixelCellCountTexture:
            p.SetTexture(c.m_deepPixelBuffers ? c.m_deepPixelBuffers->m_cellCountTexture : nullptr);
            break;
        case kSemanticDeepPixelCellOffsetTexture:
            p.SetTexture(c.m_deepPixelBuffers ? c.m_deepPixelBuffers->m_cellOffsetTexture : nullptr);
            break;
        case kSemanticRWVoxelTargetBuffer: p.SetUnorderedAccessView(View(c.m_voxelTarget)); break;
        case kSemanticRWVoxelNormalTargetBuffer: p.SetUnorderedAccessView(View(c.m_voxelNormalTarget)); break;
        case kSemanticVoxelTargetResolution:
            if (c.m_voxelTarget) {
                const Gpu::Texture3DDesc& desc = c.m_voxelTarget->GetDesc();
                p.SetVector3(Core::Vector3(static_cast<float>(desc.Width), static_cast<float>(desc.Height),
                                           static_cast<float>(desc.Depth)));
            }
            break;
        case kSemanticInvVoxelTargetResolution:
            if (c.m_voxelTarget) {
                const Gpu::Texture3DDesc& desc = c.m_voxelTarget->GetDesc();
                p.SetVector3(Core::Vector3(1.0f / static_cast<float>(desc.Width), 1.0f / static_cast<float>(desc.Height),
                                           1.0f / static_cast<float>(desc.Depth)));
            }
            break;
        case kSemanticRWVoxelPointBuffer: p.SetUnorderedAccessView(View(c.m_voxelPointBuffer)); break;
        case kSemanticForceWriteGBufferAlpha: p.SetUInt(static_cast<uint32_t>(c.m_forceWriteGBufferAlpha)); break;

        // Recognised semantics that the context supplies nothing for keep the caller's value.
        default: break;
        }
    }
}

} // namespace Orvane::Fwd
