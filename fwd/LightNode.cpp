#include "fwd/LightNode.h"

#include "Core/Math/Colour.h"
#include "Core/Renderer/NodeInput.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PointCacheNode.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Format.h"
#include "resource/ObjectNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace LightNodeShared {

// Process-wide objects of the renderer's lights, each held through its reference count by
// every light that uses it; the last release clears the pointer.
BaseGeometry* g_planeMesh = nullptr;
D3D11::Texture* g_whiteTexture = nullptr;
EditorObjectRenderer* g_editorRenderer = nullptr;

template <typename T>
void Release(T*& shared, T*& held)
{
    if (!held)
        return;
    if (held == shared && held->GetRefCount() == 1)
        shared = nullptr;
    held->Release();
    held = nullptr;
}

template <typename T, typename Make>
T* Acquire(T*& shared, Make make)
{
    if (shared) {
        shared->AddRef();
        return shared;
    }
    shared = make();
    return shared;
}

D3D11::Texture* MakeWhiteTexture()
{
    return D3D11::Texture::CreateOneTexel(0xFFFFFFFFu, Gpu::FORMAT_B8G8R8A8_UNORM);
}

// One cell of the XY plane, 1 x 1.
BaseGeometry* MakePlane() { return CreateGridPlaneGeometry(1, 1, 2, 1.0f, 1.0f); }

// The object uber-shader fetches vertices from the deform context's buffers, indexed by the
// vertex number the plane's index buffer draws: these hold the plane's four vertices in its
// own order (rows of the grid from y = -1, x from -1), facing +z, the way the light shines.
struct PlaneVertexBuffers {
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    uint32_t m_users = 0;
};
PlaneVertexBuffers g_planeBuffers;

void ReleasePlaneBuffers()
{
    for (D3D11::StructuredBuffer** buffer :
         {&g_planeBuffers.m_positions, &g_planeBuffers.m_normals, &g_planeBuffers.m_uvs}) {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
}

bool AcquirePlaneBuffers()
{
    if (g_planeBuffers.m_users > 0) {
        ++g_planeBuffers.m_users;
        return true;
    }
    const float positions[4][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1}};
    const float normals[4][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    g_planeBuffers.m_positions = new D3D11::StructuredBuffer();
    g_planeBuffers.m_normals = new D3D11::StructuredBuffer();
    g_planeBuffers.m_uvs = new D3D11::StructuredBuffer();
    if (!g_planeBuffers.m_positions->Create(4, 16, false, false, positions) ||
        !g_planeBuffers.m_normals->Create(4, 16, false, false, normals) ||
        !g_planeBuffers.m_uvs->Create(4, 8, false, false, uvs)) {
        ReleasePlaneBuffers();
        return false;
    }
    g_planeBuffers.m_users = 1;
    return true;
}

void ReleasePlaneBuffersUse(bool& held)
{
    if (!held)
        return;
    held = false;
    if (g_planeBuffers.m_users > 0 && --g_planeBuffers.m_users == 0)
        ReleasePlaneBuffers();
}

} // namespace LightNodeShared

LightNode::LightNode()
{
    m_multiSourceController.AddAcceptedType(kObjectNodePrime);
    m_multiSourceController.AddAcceptedType(kPhotonVisualiserPrime);
}

LightNode::~LightNode()
{
    LightNodeShared::Release(LightNodeShared::g_planeMesh, m_areaSurfaceMesh);
    LightNodeShared::ReleasePlaneBuffersUse(m_holdsPlaneBuffers);
    LightNodeShared::Release(LightNodeShared::g_whiteTexture, m_defaultTexture);
    LightNodeShared::Release(LightNodeShared::g_editorRenderer, m_editorRenderer);
    ReleaseObjectUberShader(m_surfaceShader);
}

uint32_t LightNode::GetSharedReferenceCount()
{
    return LightNodeShared::g_planeMesh ? LightNodeShared::g_planeMesh->GetRefCount() : 0;
}

void LightNode::AcquireSharedObjects()
{
    // Made with the device only: lights exist in documents before any device does.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_areaSurfaceMesh)
        m_areaSurfaceMesh = LightNodeShared::Acquire(LightNodeShared::g_planeMesh, LightNodeShared::MakePlane);
    if (!m_defaultTexture)
        m_defaultTexture = LightNodeShared::Acquire(LightNodeShared::g_whiteTexture, LightNodeShared::MakeWhiteTexture);
}

uint32_t LightNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_projectionImage);
    return Scenegraph::LightNode::GetInputs(out);
}

bool LightNode::IsLinearSpaceLighting(Scenegraph::RenderContext& context)
{
    const RenderManager* manager = static_cast<RenderContext&>(context).m_renderManager;
    return manager && manager->m_linearSpaceLighting != 0;
}

void LightNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    Render(static_cast<RenderContext&>(context), static_cast<RenderManager*>(&renderManager));
}

void LightNode::Render(RenderContext& context, RenderManager* renderManager)
{
    if (!m_enabled)
        return;
    float c = m_brightness.GetValue();
    c = m_lightType == kLightShadowVolume ? -c : std::max(c, 0.0f);
    const float sum = m_colourR.GetValue() * c + m_colourG.GetValue() * c + m_colourB.GetValue() * c;
    if (!(std::fabs(sum) > 0.001f) && m_lightType != kLightShadowVolume)
        return;

    AcquireSharedObjects();

    LightListEntry entry;
    entry.m_record.Init();
    GetLightData(context, entry.m_record);
    entry.m_lightLayer = context.m_lightLayer;
    context.m_lights.PushBack(entry);

    if (m_lightType == kLightArea && m_visibleSurface && m_areaSurfaceMesh && renderManager)
        DrawVisibleSurface(context, *renderManager, c);
}

void LightNode::DrawVisibleSurface(RenderContext& context, RenderManager& renderManager, float c)
{
    if (!m_holdsPlaneBuffers)
        m_holdsPlaneBuffers = LightNodeShared::AcquirePlaneBuffers();
    if (!m_holdsPlaneBuffers)
        return;
    if (!m_surfaceShader)
        AcquireObjectUberShader(m_surfaceShader);
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    OrvaneResource::MaterialDescription saved = context.m_material;
    OrvaneResource::MaterialDescription& material = context.m_material;
    material.Reset();
    material.m_colour[0] = m_colourR.GetValue() * c;
    material.m_colour[1] = m_colourG.GetValue() * c;
    material.m_colour[2] = m_colourB.GetValue() * c;
    material.m_colour[3] = 1.0f;
    material.m_specularity = 0.0f;
    material.m_metallicness = 1.0f;
    material.m_emissiveness = 1.0f;
    material.m_castsShadows = m_visibleSurfaceCastsShadows ? 1 : 0;
    material.m_backfaceCullMode = m_singleSided ? 1 : 0;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ObjectDeformContext savedDeform;
    ObjectDeformContext::Assign(savedDeform, deform);
    deform.Init();
    deform.m_objectPositionBuffer = LightNodeShared::g_planeBuffers.m_positions;
    deform.m_indexedNormalBuffer = LightNodeShared::g_planeBuffers.m_normals;
    deform.m_indexedUVBuffers[0] = LightNodeShared::g_planeBuffers.m_uvs;
    // Drawn like any lit object: metallic with no specular, so the emissive colour is
    // what it shows.
    if (EffectDrawcall* drawcall = renderManager.AddUberShaderDrawcall(context, m_areaSurfaceMesh, m_surfaceShader))
        drawcall->m_lit = 1;
    ObjectDeformContext::Assign(deform, savedDeform);
    context.m_material = saved;
}

void LightNode::GetLightData(Scenegraph::RenderContext& context, Scenegraph::LightRecord& record)
{
    auto& c = static_cast<RenderContext&>(context);
    Scenegraph::LightNode::GetLightData(context, record);
    record.m_projectionTexture = GetProjectionTexture(c);
    record.m_shadowMapType = m_shadowMapType;
    record.m_iesTexture = m_iesTexture;

    if (m_lightType == kLightMultiSource && m_multiSourceController.GetConnectionCount() > 0) {
        Core::BaseNode* controller = m_multiSourceController.GetNode(0);
        if (controller && controller->IsKindOf(OrvaneResource::ObjectNode::kPrime)) {
            auto* object = static_cast<OrvaneResource::ObjectNode*>(controller);
            record.m_lightMatrix = object->m_world;
            record.m_growTime = object->m_fertilizerTime.GetValue();
            record.m_growBackTime = object->m_fertilizerBackTime.GetValue();
        }
    }
    record.UpdateDerived();
    record.m_meshLightData[0] = m_meshLightData[0];
    record.m_meshLightData[1] = m_meshLightData[1];
}

D3D11::StructuredBuffer* LightNode::GenerateMeshLights(RenderContext&, DeferredLightEntry&)
{
    return nullptr;
}

Scenegraph::BaseNode* LightNode::FindPointCache(RenderContext* context)
{
    if (!context)
        return nullptr;
    const auto accepts = [context](Core::BaseNode* node) {
        if (!node || !node->IsKindOf(PointCacheNode::kPrime))
            return false;
        const auto* cache = static_cast<const PointCacheNode*>(node);
        return cache->m_enabled && cache->IsActiveAtTime(context->m_time - cache->m_timeOffset);
    };
    Scenegraph::BaseNode* found = nullptr;
    for (uint32_t i = 0; i < m_pointCache.GetConnectionCount(); ++i)
        if (accepts(m_pointCache.GetNode(i)))
            found = static_cast<Scenegraph::BaseNode*>(m_pointCache.GetNode(i));
    if (found)
        return found;
    for (uint32_t i = 0; i < context->m_pointCaches.GetCount(); ++i)
        if (accepts(*context->m_pointCaches.At(i)))
            found = static_cast<Scenegraph::BaseNode*>(*context->m_pointCaches.At(i));
    return found;
}

PointCacheNode* LightNode::GetPointCacheNode(RenderContext& context)
{
    return static_cast<PointCacheNode*>(FindPointCache(&context));
}

bool LightNode::AffectsNode(const Core::NodeInput& affectedLights, const Core::NodeInput& excludedLights) const
{
    const auto holds = [this](const Core::NodeInput& input) {
        for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
            if (input.GetNode(i) == this)
                return true;
        return false;
    };
    if (holds(excludedLights))
        return false;
    return affectedLights.GetConnectionCount() == 0 || holds(affectedLights);
}

Core::BaseTexture* LightNode::GetProjectionTexture(RenderContext& context)
{
    NodeInput::RefreshConnectedImageOutputs(m_projectionImage);
    Core::BaseTexture* texture = nullptr;
    const uint32_t count = m_projectionImage.GetConnectionCount();
    for (uint32_t i = 0; i < count; ++i)
        if (Core::BaseTexture* connected = NodeInput::EvaluateTexture(m_projectionImage, i, context))
            texture = connected;
    return texture ? texture : m_projectionTextureResource;
}

void LightNode::DrawGizmo(Scenegraph::RenderContext& context) { DrawEditorGizmo(static_cast<RenderContext&>(context)); }

uint32_t LightNode::GetGizmoDraws(const RenderContext& context, GizmoDraw out[kMaxGizmoDraws]) const
{
    if (!m_showLightCone)
        return 0;
    const float colour[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), 0.5f};
    uint32_t count = 0;
    const auto add = [&](GizmoDraw::Kind kind, int32_t layer, const Core::Matrix4& matrix) {
        GizmoDraw& d = out[count++];
        d.m_kind = kind;
        d.m_layer = layer;
        d.m_matrix = matrix;
        std::copy(colour, colour + 4, d.m_colour);
    };
    switch (m_lightType) {
    case kLightDirectional:
        add(GizmoDraw::kModelLayer, 25, m_world);
        break;
    case kLightOmni:
        add(GizmoDraw::kModelLayer, 23, m_world);
        break;
    case kLightSpot: {
        const float t = std::tan(static_cast<float>(m_lightConeAngle.GetValue() * 0.017453292519943295) / 2.0f);
        add(GizmoDraw::kConeLines, 0, Core::Matrix4::Scaling(t, t, 1.0f) * m_world);
        add(GizmoDraw::kModelLayer, 21, m_world);
        break;
    }
    case kLightArea:
        add(GizmoDraw::kGridSquare, 0, m_world);
        add(GizmoDraw::kModelLayer, 24, m_world);
        break;
    default:
        break;
    }
    if (m_lightType == kLightOmni || m_lightType == kLightSpot || m_lightType == kLightArea) {
        const float r = std::max(m_attenuationDistance.GetValue(),
                                 std::max(m_innerAttenuationDistance.GetValue(), 0.0f) + 0.001f);
        // The circle faces the camera: the view's inverse rotation, about the light's position.
        Core::Matrix4 facing = Core::Matrix4::Inverse(context.m_view);
        facing.m[3][0] = m_world.m[3][0];
        facing.m[3][1] = m_world.m[3][1];
        facing.m[3][2] = m_world.m[3][2];
        add(GizmoDraw::kRangeCircle, 0, Core::Matrix4::Scaling(r, r, r) * facing);
    }
    return count;
}

void LightNode::DrawEditorGizmo(RenderContext& context)
{
    GizmoDraw draws[kMaxGizmoDraws];
    const uint32_t count = GetGizmoDraws(context, draws);
    if (count == 0 || !D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_boxDrawer)
        m_boxDrawer = std::make_unique<BoundingBoxDrawer>();
    if (!m_editorRenderer)
        m_editorRenderer = LightNodeShared::Acquire(LightNodeShared::g_editorRenderer,
                                                    [] { return new EditorObjectRenderer(); });
    for (uint32_t i = 0; i < count; ++i) {
        const GizmoDraw& d = draws[i];
        switch (d.m_kind) {
        case GizmoDraw::kModelLayer:
            m_editorRenderer->DrawGizmoModel(&context, d.m_matrix, d.m_layer, false, true);
            break;
        case GizmoDraw::kConeLines:
            m_boxDrawer->Draw(context, m_boxDrawer->m_coneLines, d.m_matrix, d.m_colour);
            break;
        case GizmoDraw::kGridSquare:
            m_boxDrawer->Draw(context, m_boxDrawer->m_gridLines, d.m_matrix, d.m_colour);
            break;
        case GizmoDraw::kRangeCircle:
            m_boxDrawer->Draw(context, m_boxDrawer->m_circleLines, d.m_matrix, d.m_colour);
            break;
        }
    }
}

} // namespace Orvane::Fwd
