#include "fwd/EditorObjectRenderer.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

// The gizmo model's bytes, written by tools/gizmomodel at build time.
extern const unsigned char kGizmoModelData[];
extern const uint32_t kGizmoModelDataSize;

namespace EditorObjectShared {

uint32_t g_creations = 0;

SharedBuiltInEffect<BaseShader> g_effect("EditorObjectShader");

// One shared resource: made on first acquisition, cleared by the release that deletes it.
template <typename T>
struct SharedResource {
    T* (*m_make)();
    T* m_instance = nullptr;

    T* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        m_instance = m_make();
        if (m_instance)
            ++g_creations;
        return m_instance;
    }
    void Release(T*& held)
    {
        if (!held)
            return;
        if (held->Release() == 0 && held == m_instance)
            m_instance = nullptr;
        held = nullptr;
    }
};

using SharedGeometry = SharedResource<BaseGeometry>;

// The gizmo uber-shader over its embedded source; variants compile on first use.
Shader* MakeGizmoShader()
{
    const char* text = nullptr;
    uint32_t size = 0;
    if (!FindBuiltInEffectSource("EditorGizmoShader", &text, &size))
        return nullptr;
    return new Shader(text, size);
}

// The gizmo model, loaded through the program-wide object loader handler (a temporary one when
// there is none), so its layers are the renderer's.
OrvaneResource::Object* MakeGizmoModel()
{
    auto* model = new OrvaneResource::Object();
    ObjectLoaderHandler* handler = ObjectLoaderHandler::Acquire();
    // The model converts with the default import options unless a load in progress set some.
    const OrvaneResource::ObjectLoadOptions defaults;
    const OrvaneResource::ObjectLoadOptions* previous = handler->m_importSettings;
    if (!previous)
        handler->m_importSettings = &defaults;
    const bool loaded = model->LoadLightWaveFromMemory(kGizmoModelData, kGizmoModelDataSize, handler);
    handler->m_importSettings = previous;
    handler->Release();
    if (!loaded) {
        model->Release();
        return nullptr;
    }
    return model;
}

SharedResource<Shader> g_gizmoShader{MakeGizmoShader};
SharedResource<OrvaneResource::Object> g_gizmoModel{MakeGizmoModel};

BaseGeometry* MakeBox() { return CreateBoxGeometry(false, false, false, 1.0f, 1.0f, 1.0f); }
BaseGeometry* MakeCircleLines() { return CreateCircleLinesGeometry(64); }
BaseGeometry* MakeGridLines() { return CreateGridLinesGeometry(1, 1, 2); }
BaseGeometry* MakeQuad() { return CreateQuadGeometry(false, false, false); }
BaseGeometry* MakeSphereLines() { return CreateSphereLinesGeometry(50, 4); }
BaseGeometry* MakeCylinderLines() { return CreateCylinderLinesGeometry(50); }

SharedGeometry g_cone{CreateConeGeometry};
SharedGeometry g_box{MakeBox};
SharedGeometry g_boxLines{CreateBoxLinesGeometry};
SharedGeometry g_circleLines{MakeCircleLines};
SharedGeometry g_arrowLines{CreateArrowLinesGeometry};
SharedGeometry g_gridLines{MakeGridLines};
SharedGeometry g_quad{MakeQuad};
SharedGeometry g_sphereLines{MakeSphereLines};
SharedGeometry g_cylinderLines{MakeCylinderLines};
SharedGeometry g_pyramidLines{CreatePyramidLinesGeometry};

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic)) {
        const float values[2] = {x, y};
        param->SetFloatArray(values, 2);
    }
}

void SetInt(BaseShader& effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetInt(value);
}

void SetColour(BaseShader& effect, const char* semantic, const Core::Colour& colour)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat4(colour.r, colour.g, colour.b, colour.a);
}

// The frame's depth: that of the first used render layer, or null.
D3D11::Texture* FrameDepth(RenderContext& context)
{
    if (context.m_renderManager && context.m_renderManager->m_usedLayers.GetCount() > 0)
        return RenderLayer::GetDepthTexture(nullptr, context);
    return nullptr;
}

void BindDepth(BaseShader& effect, D3D11::Texture* depth)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("DEPTHBUFFERMS"))
        param->SetShaderResourceView(depth->GetShaderViewMS() ? depth->GetShaderViewMS() : depth->GetShaderView());
}

// The distance from p to the segment a-b.
float SegmentDistance(const Core::Vector2& p, const Core::Vector2& a, const Core::Vector2& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Whether p lies inside the triangle a, b, c (either winding).
bool InsideTriangle(const Core::Vector2& p, const Core::Vector2& a, const Core::Vector2& b, const Core::Vector2& c)
{
    float s = a.y * c.x - a.x * c.y + (c.y - a.y) * p.x + (a.x - c.x) * p.y;
    float t = a.x * b.y - a.y * b.x + (a.y - b.y) * p.x + (b.x - a.x) * p.y;
    if ((s < 0.0f) != (t < 0.0f))
        return false;
    const float area = (c.x - b.x) * a.y - b.y * c.x + (b.y - c.y) * a.x + b.x * c.y;
    if (area < 0.0f) {
        s = -s;
        t = -t;
    }
    return s > 0.0f && t > 0.0f && s + t <= std::fabs(area);
}

// A dynamic vertex buffer of `bytes` with a zeroed CPU copy that each draw overwrites.
D3D11::VertexBuffer* MakeDynamicBuffer(uint32_t bytes)
{
    auto* copy = new uint8_t[bytes]();
    auto* buffer = new D3D11::VertexBuffer();
    if (!buffer->Create(bytes, true, copy)) {
        delete[] copy;
        buffer->Release();
        return nullptr;
    }
    buffer->SetData(copy, true);
    return buffer;
}

} // namespace EditorObjectShared

EditorObjectRenderer::EditorObjectRenderer()
{
    using namespace EditorObjectShared;
    const bool effectExisted = g_effect.Get() != nullptr;
    m_effect = g_effect.Acquire();
    if (m_effect && !effectExisted)
        ++g_creations;
    m_gizmoShader = g_gizmoShader.Acquire();
    m_gizmoModel = g_gizmoModel.Acquire();
    m_cone = g_cone.Acquire();
    m_box = g_box.Acquire();
    m_boxLines = g_boxLines.Acquire();
    m_circleLines = g_circleLines.Acquire();
    m_arrowLines = g_arrowLines.Acquire();
    m_gridLines = g_gridLines.Acquire();
    m_quad = g_quad.Acquire();
    m_sphereLines = g_sphereLines.Acquire();
    m_cylinderLines = g_cylinderLines.Acquire();
    m_pyramidLines = g_pyramidLines.Acquire();
}

EditorObjectRenderer::~EditorObjectRenderer()
{
    using namespace EditorObjectShared;
    if (m_lineGeometry)
        m_lineGeometry->Release();
    g_cone.Release(m_cone);
    g_box.Release(m_box);
    g_boxLines.Release(m_boxLines);
    g_circleLines.Release(m_circleLines);
    g_arrowLines.Release(m_arrowLines);
    g_gridLines.Release(m_gridLines);
    g_quad.Release(m_quad);
    g_sphereLines.Release(m_sphereLines);
    g_cylinderLines.Release(m_cylinderLines);
    g_pyramidLines.Release(m_pyramidLines);
    g_gizmoModel.Release(m_gizmoModel);
    g_gizmoShader.Release(m_gizmoShader);
    g_effect.Release(m_effect);
}

uint32_t EditorObjectRenderer::GetSharedResourceCount()
{
    using namespace EditorObjectShared;
    const SharedGeometry* geometries[] = {&g_cone,     &g_box,  &g_boxLines,    &g_circleLines,   &g_arrowLines,
                                          &g_gridLines, &g_quad, &g_sphereLines, &g_cylinderLines, &g_pyramidLines};
    uint32_t count = g_effect.Get() ? 1u : 0u;
    count += g_gizmoShader.m_instance ? 1u : 0u;
    count += g_gizmoModel.m_instance ? 1u : 0u;
    for (const SharedGeometry* geometry : geometries)
        count += geometry->m_instance ? 1u : 0u;
    return count;
}

uint32_t EditorObjectRenderer::GetSharedCreationCount() { return EditorObjectShared::g_creations; }

void EditorObjectRenderer::ClearCalls()
{
    m_calls.clear();
    m_callCount = 0;
}

void EditorObjectRenderer::Keep(const Call& call)
{
    if (m_calls.size() >= kMaxKeptCalls)
        m_calls.pop_front();
    m_calls.push_back(call);
    ++m_callCount;
}

void EditorObjectRenderer::DrawGeometry(RenderContext& context, BaseGeometry* geometry, const Core::Matrix4& world,
                                        const Core::Colour& colour, const char* technique)
{
    if (!m_effect || !context.m_renderManager || !geometry)
        return;
    BaseShader& effect = *m_effect;
    context.m_world = world;
    context.UpdateWorldMatrices();
    D3D11::ShaderTechnique* selected = effect.GetTechniqueByName(technique);
    if (!selected)
        return;

    D3D11::Texture* depth = EditorObjectShared::FrameDepth(context);
    if (depth)
        EditorObjectShared::BindDepth(effect, depth);
    EditorObjectShared::SetColour(effect, "CONECOLOUR", colour);
    effect.SelectTechnique(selected);

    const MultiViewSet& views = context.m_viewMultiViewSet;
    if (views.m_count <= 0) {
        EditorObjectShared::SetFloat2(effect, "MVSCALE", 1.0f, 1.0f);
        EditorObjectShared::SetInt(effect, "MVOFFSET", 0);
        geometry->Draw(context, effect);
        return;
    }

    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!deviceContext)
        return;
    const Core::Matrix4 projection = context.m_projection;
    uint32_t viewportCount = 1;
    Gpu::Viewport viewport;
    deviceContext->RSGetViewports(&viewportCount, &viewport);
    if (depth && viewport.Width > 0 && viewport.Height > 0) {
        const Gpu::Texture2DDesc& desc = depth->GetDesc();
        EditorObjectShared::SetFloat2(effect, "MVSCALE", static_cast<float>(desc.Width) / viewport.Width,
                                      static_cast<float>(desc.Height) / viewport.Height);
    }
    const uint32_t count = std::min(static_cast<uint32_t>(views.m_count), MultiViewSet::kMaxViews);
    for (uint32_t i = 0; i < count; ++i) {
        const MultiViewSet::Viewport& source = views.m_viewports[i];
        EditorObjectShared::SetInt(effect, "MVOFFSET",
                                   static_cast<int32_t>(i) * static_cast<int32_t>(source.m_width));
        Gpu::Viewport view;
        view.TopLeftX = source.m_x;
        view.TopLeftY = source.m_y;
        view.Width = source.m_width;
        view.Height = source.m_height;
        view.MinDepth = source.m_minDepth;
        view.MaxDepth = source.m_maxDepth;
        deviceContext->RSSetViewports(1, &view);
        context.m_projection = views.m_viewTransforms[i] * views.m_projections[i];
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        geometry->Draw(context, effect);
    }
    deviceContext->RSSetViewports(1, &viewport);
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
}

bool EditorObjectRenderer::EnsureLineGeometry()
{
    if (m_lineGeometry)
        return true;
    D3D11::VertexBuffer* positions = EditorObjectShared::MakeDynamicBuffer(kMaxLines * 2 * 12);
    D3D11::VertexBuffer* colours = EditorObjectShared::MakeDynamicBuffer(kMaxLines * 2 * 16);
    if (!positions || !colours) {
        if (positions)
            positions->Release();
        if (colours)
            colours->Release();
        return false;
    }
    auto* geometry = new BaseGeometry();
    D3D11::VertexElement position;
    position.SemanticName = "POSITION";
    position.Format = Gpu::FORMAT_R32G32B32_FLOAT;
    geometry->AddVertexStream(positions, position, 12);
    D3D11::VertexElement colour;
    colour.SemanticName = "TEXCOORD";
    colour.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
    geometry->AddVertexStream(colours, colour, 16);
    positions->Release();
    colours->Release();
    geometry->m_topology = BaseGeometry::kTopologyLineList;
    for (int axis = 0; axis < 3; ++axis) {
        geometry->m_boundsMin[axis] = -1.0f;
        geometry->m_boundsMax[axis] = 1.0f;
    }
    geometry->m_vertexCount = kMaxLines * 2;
    geometry->m_primitiveCount = kMaxLines;
    m_lineGeometry = geometry;
    return true;
}

void EditorObjectRenderer::DrawLines(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                                     const float* positions, const float* colours, uint32_t count)
{
    if (!context || !m_effect || count == 0 || !positions || !colours || !EnsureLineGeometry())
        return;
    RenderContext& fwdContext = static_cast<RenderContext&>(*context);
    D3D11::VertexBuffer* positionBuffer = m_lineGeometry->m_streams[0].m_buffer;
    D3D11::VertexBuffer* colourBuffer = m_lineGeometry->m_streams[1].m_buffer;
    // Lists longer than the buffers draw in batches.
    for (uint32_t first = 0; first < count; first += kMaxLines) {
        const uint32_t lines = std::min(kMaxLines, count - first);
        std::memcpy(positionBuffer->GetData(), positions + first * 6, lines * 24);
        std::memcpy(colourBuffer->GetData(), colours + first * 8, lines * 32);
        positionBuffer->UploadData();
        colourBuffer->UploadData();
        m_lineGeometry->m_vertexCount = lines * 2;
        m_lineGeometry->m_primitiveCount = lines;
        DrawGeometry(fwdContext, m_lineGeometry, world, Core::Colour(1.0f, 1.0f, 1.0f, 1.0f), "RenderLines");
    }
}

#define ORVANE_EDITOR_SHAPE(Name, geometry, technique)                                                           \
    void EditorObjectRenderer::Name(Scenegraph::RenderContext* context, const Core::Matrix4& world,               \
                                    const Core::Colour& colour)                                                   \
    {                                                                                                             \
        if (context)                                                                                              \
            DrawGeometry(static_cast<RenderContext&>(*context), geometry, world, colour, technique);              \
    }

ORVANE_EDITOR_SHAPE(DrawCone, m_cone, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawBox, m_box, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawBoxLines, m_boxLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawCircle, m_circleLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawArrow, m_arrowLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawGridLines, m_gridLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawGridPlane, m_quad, "RenderGridPlane")
ORVANE_EDITOR_SHAPE(DrawSphereLines, m_sphereLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawCylinderLines, m_cylinderLines, "RenderSolid")
ORVANE_EDITOR_SHAPE(DrawPyramidLines, m_pyramidLines, "RenderSolid")

#undef ORVANE_EDITOR_SHAPE

void EditorObjectRenderer::DrawQuad(Scenegraph::RenderContext* context, const Core::Matrix4& world,
                                    const Core::Colour& colour, bool softDepth)
{
    if (context)
        DrawGeometry(static_cast<RenderContext&>(*context), m_quad, world, colour,
                     softDepth ? "RenderSolidSoftZ" : "RenderSolid");
}

void EditorObjectRenderer::Draw2DCheckerboard(Scenegraph::RenderContext* context, uint32_t size,
                                              const Core::Colour& first, const Core::Colour& second)
{
    if (!context || !m_effect || !m_quad)
        return;
    BaseShader& effect = *m_effect;
    D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("Render2DCheckerboard");
    if (!technique)
        return;
    EditorObjectShared::SetColour(effect, "CONECOLOUR", first);
    EditorObjectShared::SetColour(effect, "COLOUR2", second);
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("CHECKERSIZE"))
        param->SetUInt(std::max(size, 1u)); // squares of no pixels would divide by zero
    effect.SelectTechnique(technique);
    m_quad->Draw(static_cast<RenderContext&>(*context), effect);
}

void EditorObjectRenderer::Draw2DCheckerboard(RenderContext& context, float checkerSize, const Core::Colour& colour1,
                                              const Core::Colour& colour2)
{
    Call call;
    call.m_kind = Call::kCheckerboard;
    call.m_context = &context;
    call.m_colour = colour1;
    call.m_secondColour = colour2;
    call.m_checkerSize = checkerSize;
    Keep(call);
    Draw2DCheckerboard(&context, checkerSize >= 1.0f ? static_cast<uint32_t>(checkerSize) : 1u, colour1, colour2);
}

void EditorObjectRenderer::DrawQuad(RenderContext& context, const Core::Matrix4& matrix, const Core::Colour& colour,
                                    bool softDepth)
{
    Call call;
    call.m_kind = Call::kQuad;
    call.m_context = &context;
    call.m_matrix = matrix;
    call.m_colour = colour;
    call.m_softDepth = softDepth;
    Keep(call);
    DrawQuad(static_cast<Scenegraph::RenderContext*>(&context), matrix, colour, softDepth);
}

void EditorObjectRenderer::DrawGridLines(RenderContext& context, const Core::Matrix4& matrix,
                                         const Core::Colour& colour)
{
    Call call;
    call.m_kind = Call::kGridLines;
    call.m_context = &context;
    call.m_matrix = matrix;
    call.m_colour = colour;
    Keep(call);
    DrawGridLines(static_cast<Scenegraph::RenderContext*>(&context), matrix, colour);
}

bool EditorObjectRenderer::HitTestGizmoModel(Scenegraph::RenderContext* context, float x, float y,
                                             const Core::Matrix4& world, int32_t layerNumber)
{
    if (!context || !m_gizmoModel)
        return false;
    const OrvaneResource::ObjectLayer* layer = m_gizmoModel->FindLayer(layerNumber);
    if (!layer || layer->m_polygons.GetPolygonCount() == 0)
        return false;
    const Core::Matrix4 transform = world * context->m_view * context->m_projection;
    const auto project = [&](uint32_t point) {
        const float* p = layer->m_vertices[point].m_position;
        const Core::Vector4 clip = Core::TransformVector4(Core::Vector4(p[0], p[1], p[2], 1.0f), transform);
        return Core::Vector2(clip.x / clip.w, clip.y / clip.w);
    };
    const Core::Vector2 point(x, y);
    for (uint32_t q = 0; q < layer->m_polygons.GetPolygonCount(); ++q) {
        const uint32_t cornerCount = layer->m_polygons.GetPolygon(q).m_numVertices;
        if (cornerCount < 3)
            continue;
        const uint32_t* corners = layer->m_polygons.GetIndices(q);
        const Core::Vector2 a = project(corners[0]);
        for (uint32_t k = 2; k < cornerCount; ++k) {
            const Core::Vector2 b = project(corners[k - 1]);
            const Core::Vector2 c = project(corners[k]);
            if (EditorObjectShared::InsideTriangle(point, a, b, c) ||
                EditorObjectShared::SegmentDistance(point, a, b) <= kHitTolerance ||
                EditorObjectShared::SegmentDistance(point, b, c) <= kHitTolerance ||
                EditorObjectShared::SegmentDistance(point, c, a) <= kHitTolerance)
                return true;
        }
    }
    return false;
}

void EditorObjectRenderer::DrawGizmoModel(Scenegraph::RenderContext* sceneContext, const Core::Matrix4& world,
                                          int32_t layerNumber, bool highlight, bool ignoreDepth)
{
    if (!sceneContext || !m_gizmoModel || !m_gizmoShader)
        return;
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    if (!context.m_renderManager)
        return;
    auto* layer = dynamic_cast<ObjectLayer*>(m_gizmoModel->FindLayer(layerNumber));
    Gpu::Context* deviceContext = D3D11::RenderDevice::CurrentContext();
    if (!layer || !deviceContext)
        return;

    // Every surface draws with the gizmo shader from its loaded record, highlighted or not.
    for (OrvaneResource::ObjectSurface& surface : m_gizmoModel->GetSurfaces()) {
        surface.m_effect = m_gizmoShader;
        surface.m_material = surface.m_loadedMaterial;
        if (highlight)
            std::copy(kHighlightColour, kHighlightColour + 4, surface.m_material.m_colour);
    }
    const uint32_t depthBit = m_gizmoShader->GetCompileSwitchMask("USE_DEPTH");

    uint32_t viewportCount = 1;
    Gpu::Viewport saved;
    deviceContext->RSGetViewports(&viewportCount, &saved);
    const Core::Matrix4 view = context.m_view;
    const Core::Matrix4 projection = context.m_projection;
    D3D11::Texture* depth = EditorObjectShared::FrameDepth(context);
    const MultiViewSet& views = context.m_viewMultiViewSet;
    const bool multiView = views.m_count > 0;
    const uint32_t count = multiView ? std::min(static_cast<uint32_t>(views.m_count), MultiViewSet::kMaxViews) : 1u;

    // The variant: the context's part of the object uber-shader's features (those of a draw
    // without material features), the depth switch when the scene's depth is read.
    ShaderVariantKey key;
    {
        const OrvaneResource::MaterialDescription material = context.m_material;
        context.m_material = OrvaneResource::MaterialDescription();
        key.m_featureMask = Shader::BuildFeatureMask(context, context.m_renderManager, false, false, 0, 0, 0, false,
                                                     false, false, false, false, false);
        context.m_material = material;
    }
    key.m_extraDefineMask = depth && !ignoreDepth ? depthBit : 0u;
    if (context.m_material.m_shadingNodeDefines)
        key.m_defines = context.m_material.m_shadingNodeDefines;

    for (uint32_t i = 0; i < count; ++i) {
        if (multiView) {
            context.m_projection = views.m_viewTransforms[i] * views.m_projections[i];
            context.UpdateViewProjectionMatrices();
            context.UpdateWorldMatrices();
            Gpu::Viewport column = saved;
            column.Width = saved.Width / static_cast<float>(count);
            column.TopLeftX = saved.TopLeftX + static_cast<float>(i) * column.Width;
            deviceContext->RSSetViewports(1, &column);
        }
        ShaderVariant* variant = m_gizmoShader->FindOrCreateVariant(key);
        if (variant && variant->m_effect && variant->m_techniques[0]) {
            BaseShader& effect = *variant->m_effect;
            if (depth) {
                EditorObjectShared::BindDepth(effect, depth);
                const Gpu::Texture2DDesc& desc = depth->GetDesc();
                if (saved.Width > 0.0f && saved.Height > 0.0f)
                    EditorObjectShared::SetFloat2(effect, "MVSCALE", static_cast<float>(desc.Width) / saved.Width,
                                                  static_cast<float>(desc.Height) / saved.Height);
                EditorObjectShared::SetInt(
                    effect, "MVOFFSET",
                    multiView ? static_cast<int32_t>(i) * static_cast<int32_t>(views.m_viewports[i].m_width) : 0);
            }
            effect.SelectTechnique(variant->m_techniques[0]);
            layer->RenderWithEffect(context, world, effect, *m_gizmoModel);
        }
        deviceContext->RSSetViewports(1, &saved);
    }

    context.m_view = view;
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
}

} // namespace Orvane::Fwd
