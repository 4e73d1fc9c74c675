#include "fwd/DropShadowImageNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Format.h"
#include "scenegraph/LightNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvane::Fwd {

namespace DropShadowShared {

SharedBuiltInEffect<BaseShader> g_effect("DropShadow");
// The -1..1 quad with normals, tangents and colours.
BaseGeometry* g_quad = nullptr;
// One opaque white RGBA8 texel, drawn when the node has no image.
D3D11::Texture* g_whiteTexture = nullptr;

BaseGeometry* AcquireQuad()
{
    if (g_quad) {
        g_quad->AddRef();
        return g_quad;
    }
    g_quad = CreateQuadGeometry(true, true, true);
    return g_quad;
}

void ReleaseQuad(BaseGeometry*& quad)
{
    if (!quad)
        return;
    if (quad == g_quad && quad->GetRefCount() == 1)
        g_quad = nullptr;
    quad->Release();
    quad = nullptr;
}

D3D11::Texture* AcquireWhiteTexture()
{
    if (g_whiteTexture) {
        g_whiteTexture->AddRef();
        return g_whiteTexture;
    }
    D3D11::Texture* texture = D3D11::Texture::CreateOneTexel(0xFFFFFFFFu, Gpu::FORMAT_R8G8B8A8_UNORM);
    if (!texture)
        return nullptr;
    g_whiteTexture = texture;
    return texture;
}

void ReleaseWhiteTexture(D3D11::Texture*& texture)
{
    if (!texture)
        return;
    if (texture == g_whiteTexture && texture->GetRefCount() == 1)
        g_whiteTexture = nullptr;
    texture->Release();
    texture = nullptr;
}

// The integer part (toward zero) of a value, held inside the int range; NaN gives 0.
int32_t ClampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                       static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(value);
}

} // namespace DropShadowShared

DropShadowImageNode::DropShadowImageNode()
{
    m_lightNodeInput.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    AcquireSharedObjects();
}

DropShadowImageNode::~DropShadowImageNode()
{
    DropShadowShared::ReleaseQuad(m_quad);
    DropShadowShared::g_effect.Release(m_sharedEffect);
    DropShadowShared::ReleaseWhiteTexture(m_whiteTexture);
}

uint64_t DropShadowImageNode::GetTypeId() const { return kTypeId; }

void DropShadowImageNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when it is submitted.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_sharedEffect)
        m_sharedEffect = DropShadowShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = DropShadowShared::AcquireQuad();
    if (!m_whiteTexture)
        m_whiteTexture = DropShadowShared::AcquireWhiteTexture();
}

uint32_t DropShadowImageNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_lightNodeInput);
    return Node::GetInputs(out);
}

uint32_t DropShadowImageNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_alpha, &m_alphaSortBias, &m_uvOffsetX, &m_uvOffsetY, &m_uvScaleX,
                                           &m_uvScaleY, &m_frameRate, &m_frameOffset, &m_loopEndFrame})
        out.Add(envelope);
    return out.GetCount();
}

Scenegraph::BaseNode* DropShadowImageNode::FindLight() const
{
    if (m_lightNodeInput.GetConnectionCount() == 0)
        return nullptr;
    Core::BaseNode* node = m_lightNodeInput.GetNode(0);
    if (!node || !node->IsKindOf(Scenegraph::LightNode::kTypeId))
        return nullptr;
    return static_cast<Scenegraph::BaseNode*>(node);
}

DropShadowImageNode::DrawValues DropShadowImageNode::ComputeDrawValues(double time)
{
    DrawValues values;
    std::copy(m_colour, m_colour + 4, values.m_colour);
    values.m_colour[3] *= m_alpha.GetValue();
    if (m_textureAnimation) {
        m_framesX = std::max(m_framesX, 1);
        m_framesY = std::max(m_framesY, 1);
        const int32_t frame = std::max(
            DropShadowShared::ClampedInt(static_cast<double>(m_frameRate.GetValue()) * time + m_frameOffset.GetValue()),
            0);
        int64_t loopLength = std::max<int64_t>(1, static_cast<int64_t>(m_framesX) * m_framesY);
        if (static_cast<double>(m_loopEndFrame.GetValue()) < static_cast<double>(loopLength))
            loopLength = std::max<int64_t>(1, DropShadowShared::ClampedInt(m_loopEndFrame.GetValue()));
        const int64_t f = frame % loopLength;
        values.m_uvScale[0] = 1.0f / static_cast<float>(m_framesX);
        values.m_uvScale[1] = 1.0f / static_cast<float>(m_framesY);
        values.m_uvOffset[0] = static_cast<float>(f % m_framesX) / static_cast<float>(m_framesX);
        values.m_uvOffset[1] = static_cast<float>(f / m_framesX) / static_cast<float>(m_framesY);
    }
    values.m_uvOffset[0] += m_uvOffsetX.GetValue() * values.m_uvScale[0];
    values.m_uvOffset[1] += m_uvOffsetY.GetValue() * values.m_uvScale[1];
    values.m_uvScale[0] *= m_uvScaleX.GetValue();
    values.m_uvScale[1] *= m_uvScaleY.GetValue();
    return values;
}

Core::Vector3 DropShadowImageNode::ComputeLightPosition(const Scenegraph::BaseNode& light) const
{
    const Core::Matrix4& lightWorld = light.m_world;
    const auto* fwdLight = dynamic_cast<const LightNode*>(&light);
    if (!fwdLight || fwdLight->m_lightType != LightNode::kLightDirectional)
        return Core::Vector3(lightWorld.m[3][0], lightWorld.m[3][1], lightWorld.m[3][2]);
    Core::Vector3 axis(lightWorld.m[2][0], lightWorld.m[2][1], lightWorld.m[2][2]);
    if (axis.Length() > 0.0f)
        axis.Normalise();
    return Core::Vector3(m_world.m[3][0] - axis.x * kDirectionalDistance,
                         m_world.m[3][1] - axis.y * kDirectionalDistance,
                         m_world.m[3][2] - axis.z * kDirectionalDistance);
}

void DropShadowImageNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    Scenegraph::BaseNode* light = FindLight();
    if (!light)
        return;
    AcquireSharedObjects();
    if (!m_effect)
        m_effect = m_sharedEffect;
    Core::BaseTexture* texture = m_image ? m_image : m_whiteTexture;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_effect || !context.m_visibleSwitch || !texture || !m_quad)
        return;
    // Without a technique named the drawcall would draw nothing: the effect's first one
    // draws it.
    D3D11::ShaderTechnique* technique = m_effect->GetTechniqueByIndex(0);
    if (!technique)
        return;

    context.m_world = m_world;
    context.m_previousWorld = m_previousWorld;
    context.UpdateWorldMatrices();

    const DrawValues values = ComputeDrawValues(context.m_time);
    OrvaneResource::MaterialDescription& material = context.m_material;
    using Material = OrvaneResource::MaterialDescription;
    std::copy(values.m_colour, values.m_colour + 4, material.m_colour);
    material.m_textures[Material::kColourTexture].m_texture = texture;
    material.m_textures[Material::kColourTexture].m_input = nullptr;
    // No second texture.
    material.m_textures[Material::kDiffuseMap].m_texture = nullptr;
    material.m_textures[Material::kDiffuseMap].m_input = nullptr;
    std::copy(values.m_uvScale, values.m_uvScale + 2, material.m_uvScale);
    std::copy(values.m_uvOffset, values.m_uvOffset + 2, material.m_uvOffset);

    EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_quad, m_effect);
    if (!drawcall)
        return;
    drawcall->m_technique = technique;
    drawcall->m_ownerNode = this;
    drawcall->m_sortOffset = m_alphaSortBias.GetValue();
    const Core::Vector3 position = ComputeLightPosition(*light);
    drawcall->SetFloat3("DROPSHADOWPOSITION", position.x, position.y, position.z);
}

} // namespace Orvane::Fwd
