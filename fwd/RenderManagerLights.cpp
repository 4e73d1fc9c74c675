// The render manager's forward-lighting constant buffer: the lights and environment maps
// of the view in the layout the shaders share, and the object masks that limit a light to
// the objects its node names.
#include "fwd/RenderManager.h"

#include "Core/Math/Matrix.h"
#include "Core/Renderer/NodeInput.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/EnvmapEntry.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Format.h"
#include "scenegraph/LightNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

namespace RenderManagerLights {

constexpr int32_t kSpotShadowSize = 512;
constexpr uint32_t kSpotShadowSlices = 16;

// Sets (or clears) the bits of the elements recorded by any node of the input.
void MarkElements(const Core::DynamicArray<RenderElement*>& elements, const Core::NodeInput& input, uint32_t mask[4],
                  bool set)
{
    for (uint32_t c = 0; c < input.GetConnectionCount(); ++c) {
        const Core::BaseNode* node = input.GetNode(c);
        for (uint32_t i = 0; i < elements.GetCount(); ++i) {
            const RenderElement* element = *elements.At(i);
            const int32_t index = element ? element->GetObjectIndex() : -1;
            if (index < 0 || index >= 128 || !element->IsRecordedBy(node))
                continue;
            const uint32_t bit = 1u << (index & 31);
            if (set)
                mask[index >> 5] |= bit;
            else
                mask[index >> 5] &= ~bit;
        }
    }
}

void CopyMatrix(float destination[16], const Core::Matrix4& m) { std::memcpy(destination, m.m, sizeof(float) * 16); }

void CopyFloats(float* destination, const float* source, size_t count)
{
    std::memcpy(destination, source, sizeof(float) * count);
}

uint32_t DiffuseSpecularFlags(const Scenegraph::LightRecord& light)
{
    uint32_t flags = 0;
    // The falloff mode's non-zero values attenuate with the inverse square of the distance.
    if (light.m_falloffMode != 0)
        flags |= kLightFlagInverseSquareAttenuation;
    if (!light.m_applyDiffuse)
        flags |= kLightFlagNoDiffuse;
    if (!light.m_applySpecular)
        flags |= kLightFlagNoSpecular;
    return flags;
}

} // namespace RenderManagerLights

void RenderManager::GetLightObjectMask(const Scenegraph::LightNode* light, uint32_t mask[4]) const
{
    for (int i = 0; i < 4; ++i)
        mask[i] = ~0u;
    if (!light || light->m_affectedNodesInput.GetConnectionCount() == 0)
        return;
    for (int i = 0; i < 4; ++i)
        mask[i] = 0;
    RenderManagerLights::MarkElements(m_allElements, light->m_affectedNodesInput, mask, true);
    RenderManagerLights::MarkElements(m_allElements, light->m_excludedNodesInput, mask, false);
}

void RenderManager::UpdateForwardLights(RenderContext& context)
{
    using namespace RenderManagerLights;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (m_forwardSpotShadowArray && cache)
        cache->UnlockTextureArray(m_forwardSpotShadowArray);
    m_forwardSpotShadowArray = nullptr;
    if (m_deferredShading && cache)
        m_forwardSpotShadowArray = cache->LockTextureArray(kSpotShadowSize, kSpotShadowSize, kSpotShadowSlices,
                                                           Gpu::FORMAT_R32G32_FLOAT, Gpu::FORMAT_R32G32_FLOAT, false,
                                                           1, false, 0, 0);

    ForwardLightingConstantBufferStruct& b = *m_forwardLights;
    std::memset(&b, 0, sizeof(b));
    const uint32_t envmapCount = std::min<uint32_t>(context.m_envmaps.GetCount(), kMaxForwardEnvmaps);
    for (uint32_t i = 0; i < envmapCount; ++i) {
        const EnvmapEntry* entry = *context.m_envmaps.At(i);
        if (!entry)
            continue;
        CopyMatrix(b.m_envmaps[i].m_world, entry->m_world);
        b.m_envmaps[i].m_brightness = entry->m_brightness;
        b.m_envmaps[i].m_mode = static_cast<uint32_t>(entry->m_mode);
        b.m_envmaps[i].m_cubemapIndex = i;
    }
    b.m_numEnvmaps = envmapCount;

    // Maps shadow-map texture coordinates: x and y from -1..1 to 0..1 (y down) with a
    // half-texel offset, and the depth bias.
    uint32_t nextSlice = 0;
    for (uint32_t i = 0; i < context.m_lights.GetCount(); ++i) {
        Scenegraph::LightRecord& light = context.m_lights.At(i)->m_record;
        const Scenegraph::LightNode* node = light.m_node;
        switch (light.m_type) {
        case 0:
            if (b.m_numDirectionalLights < kMaxForwardDirectionalLights) {
                ForwardDirectionalLight& d = b.m_directionalLights[b.m_numDirectionalLights++];
                CopyFloats(d.m_colour, light.m_colour, 4);
                d.m_direction[0] = light.m_direction.x;
                d.m_direction[1] = light.m_direction.y;
                d.m_direction[2] = light.m_direction.z;
                GetLightObjectMask(node, d.m_affectedObjectsMask);
            }
            break;
        case 1:
        case 10:
            if (b.m_numPointLights < kMaxForwardPointLights) {
                ForwardPointLight& p = b.m_pointLights[b.m_numPointLights++];
                CopyFloats(p.m_colour, light.m_colour, 4);
                p.m_position[0] = light.m_position.x;
                p.m_position[1] = light.m_position.y;
                p.m_position[2] = light.m_position.z;
                p.m_attenuationInner = light.m_innerAttenuation;
                p.m_attenuationOuter = light.m_attenuation;
                p.m_falloffPower = light.m_falloffPower;
                p.m_flags = DiffuseSpecularFlags(light) | (light.m_type == 10 ? kLightFlagShadowVolume : 0u);
                GetLightObjectMask(node, p.m_affectedObjectsMask);
            }
            break;
        case 2:
            if (b.m_numSpotLights < kMaxForwardSpotLights) {
                ForwardSpotLight& s = b.m_spotLights[b.m_numSpotLights++];
                CopyFloats(s.m_colour, light.m_colour, 4);
                s.m_position[0] = light.m_position.x;
                s.m_position[1] = light.m_position.y;
                s.m_position[2] = light.m_position.z;
                s.m_direction[0] = light.m_direction.x;
                s.m_direction[1] = light.m_direction.y;
                s.m_direction[2] = light.m_direction.z;
                s.m_attenuationInner = light.m_innerAttenuation;
                s.m_attenuationOuter = light.m_attenuation;
                s.m_falloffPower = light.m_falloffPower;
                s.m_penumbraPower = light.m_penumbraFalloffPower;
                s.m_flags = DiffuseSpecularFlags(light);
                s.m_spotAngleInner = std::cos(light.m_innerConeAngle * 0.5f);
                s.m_spotAngleOuter = std::cos(light.m_outerConeAngle * 0.5f);
                s.m_shadowMapFarPlane = light.m_shadowFar;
                Core::Matrix4 bias;
                bias.m[0][0] = 0.5f;
                bias.m[1][1] = -0.5f;
                bias.m[2][2] = 1.0f;
                bias.m[3][0] = 0.50097656f;
                bias.m[3][1] = 0.49902344f;
                bias.m[3][2] = -(light.m_zBias * 0.00001f);
                bias.m[3][3] = 1.0f;
                CopyMatrix(s.m_shadowMapTransform,
                           (light.m_shadowView * light.m_shadowProjection * bias).Transposed());
                s.m_shadowMapIndex = kForwardNoShadowMap;
                if (m_deferredShading && light.m_castsShadows && node && node->m_shadowKind == 1) {
                    s.m_shadowMapIndex = nextSlice;
                    light.m_slotIndex = static_cast<int32_t>(nextSlice);
                    ++nextSlice;
                }
                GetLightObjectMask(node, s.m_affectedObjectsMask);
            }
            break;
        case 3:
            if (b.m_numAreaLights < kMaxForwardAreaLights) {
                ForwardAreaLight& a = b.m_areaLights[b.m_numAreaLights++];
                CopyMatrix(a.m_worldToLocal, Core::Matrix4::Inverse(light.m_lightMatrix).Transposed());
                CopyFloats(a.m_colour, light.m_colour, 4);
                a.m_areaLightScale[0] = light.m_scale.x;
                a.m_areaLightScale[1] = light.m_scale.y;
                a.m_attenuationInner = light.m_innerAttenuation;
                a.m_attenuationOuter = light.m_attenuation;
                a.m_falloffPower = light.m_falloffPower;
                a.m_flags = DiffuseSpecularFlags(light) | (light.m_singleSided ? kLightFlagAreaLightSingleSided : 0u);
                GetLightObjectMask(node, a.m_affectedObjectsMask);
            }
            break;
        case 4: {
            uint32_t mask[4];
            GetLightObjectMask(node, mask);
            if ((mask[0] & mask[1] & mask[2] & mask[3]) == ~0u) {
                for (int c = 0; c < 4; ++c)
                    b.m_ambientColour[c] += light.m_colour[c];
            } else if (b.m_numAmbientLights < kMaxForwardAmbientLights) {
                ForwardAmbientLight& ambient = b.m_ambientLights[b.m_numAmbientLights++];
                CopyFloats(ambient.m_colour, light.m_colour, 4);
                std::memcpy(ambient.m_affectedObjectsMask, mask, sizeof(mask));
            }
            break;
        }
        default:
            break;
        }
    }

    if (m_forwardLightBuffer) {
        if (void* destination = m_forwardLightBuffer->Lock()) {
            std::memcpy(destination, &b, sizeof(b));
            m_forwardLightBuffer->Unlock();
        }
    }
}

} // namespace Orvane::Fwd
