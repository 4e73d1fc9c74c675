#include "fwd/GameplayRendererNode.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "d3d11/BitmapText.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "scenegraph/BaseCameraNode.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace GameplayRendererShared {

SharedBuiltInEffect<BaseShader> g_effect("GameplayRenderShader");

constexpr uint32_t kFormatFloat3 = 6; // DXGI_FORMAT_R32G32B32_FLOAT

// The shared line geometry: one dynamic buffer of positions with a CPU copy, drawn as a
// line list.
BaseGeometry* CreateLineGeometry(D3D11::VertexBuffer*& buffer)
{
    const uint32_t bytes = GameplayRendererNode::kLinePositions * 12u;
    buffer = new D3D11::VertexBuffer();
    if (!buffer->Create(bytes, true, nullptr)) {
        buffer->Release();
        buffer = nullptr;
        return nullptr;
    }
    auto* data = new uint8_t[bytes];
    std::memset(data, 0, bytes);
    buffer->SetData(data, true);
    auto* geometry = new BaseGeometry();
    D3D11::VertexElement element;
    element.SemanticName = "POSITION";
    element.Format = kFormatFloat3;
    geometry->AddVertexStream(buffer, element, 12);
    buffer->Release(); // the stream holds it
    geometry->m_topology = BaseGeometry::kTopologyLineList;
    for (int i = 0; i < 3; ++i) {
        geometry->m_boundsMin[i] = -1.0f;
        geometry->m_boundsMax[i] = 1.0f;
    }
    return geometry;
}

void ReleaseGeometry(BaseGeometry*& geometry)
{
    if (geometry)
        geometry->Release();
    geometry = nullptr;
}

} // namespace GameplayRendererShared

// ---- job -----------------------------------------------------------------------------------

GameplayRendererRenderJob::GameplayRendererRenderJob(GameplayRendererNode& node) : m_node(node) {}

GameplayRendererRenderJob::~GameplayRendererRenderJob() = default;

void GameplayRendererRenderJob::Execute(RenderContext& context, RenderManager&) { m_node.RunJob(context); }

// ---- node ----------------------------------------------------------------------------------

GameplayRendererNode::GameplayRendererNode()
{
    m_job = new GameplayRendererRenderJob(*this);
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    m_box = CreateBoxGeometry(false, true, false, 1.0f, 1.0f, 1.0f);
    m_sphere = CreateSphereGeometry(10, 10, true, 1.0f);
    m_cylinder = CreateCylinderGeometry(50, true, true, 1.0f, 1.0f, 1, 1.0f);
    m_lineGeometry = GameplayRendererShared::CreateLineGeometry(m_lineBuffer);
    m_text = new D3D11::BitmapText();
    m_text->Create("Courier New", kTextHeight);
    AcquireShader();
}

GameplayRendererNode::~GameplayRendererNode()
{
    ClearRequests();
    m_job->Release();
    if (m_text)
        m_text->Release();
    if (m_objectLoaderHandler)
        m_objectLoaderHandler->Release();
    GameplayRendererShared::ReleaseGeometry(m_box);
    GameplayRendererShared::ReleaseGeometry(m_sphere);
    GameplayRendererShared::ReleaseGeometry(m_cylinder);
    GameplayRendererShared::ReleaseGeometry(m_lineGeometry);
    m_shader = nullptr;
    GameplayRendererShared::g_effect.Release(m_sharedShader);
}

uint64_t GameplayRendererNode::GetTypeId() const { return kTypeId; }

bool GameplayRendererNode::AcquireShader()
{
    if (!m_sharedShader && D3D11::RenderDevice::GetD3D11Instance())
        m_sharedShader = GameplayRendererShared::g_effect.Acquire();
    if (!m_shader)
        m_shader = m_sharedShader;
    return m_shader != nullptr;
}

const float* GameplayRendererNode::GetLinePositions() const
{
    return m_lineBuffer ? reinterpret_cast<const float*>(m_lineBuffer->GetData()) : nullptr;
}

void GameplayRendererNode::AddShape(BaseGeometry* geometry, const float colour[4], uint8_t wireframe,
                                    const Core::Matrix4& world)
{
    if (!geometry)
        return;
    ShapeRequest request;
    request.m_world = world;
    std::copy(colour, colour + 4, request.m_colour);
    geometry->AddRef();
    request.m_geometry = geometry;
    request.m_camera = m_currentCamera;
    request.m_wireframe = wireframe;
    m_shapes.PushBack(request);
}

void GameplayRendererNode::DrawBox(const float colour[4], uint8_t wireframe, const Core::Matrix4& world)
{
    AddShape(m_box, colour, wireframe, world);
}

void GameplayRendererNode::DrawSphere(const float colour[4], uint8_t wireframe, const Core::Matrix4& world)
{
    AddShape(m_sphere, colour, wireframe, world);
}

void GameplayRendererNode::DrawCylinder(const float colour[4], uint8_t wireframe, const Core::Matrix4& world)
{
    AddShape(m_cylinder, colour, wireframe, world);
}

void GameplayRendererNode::DrawLines(const float* positions, int32_t lineCount, const float colour[4],
                                     const Core::Matrix4& world)
{
    // A count of 0 or less would copy nothing sensible (a negative one would pass the limit).
    if (lineCount <= 0 || !positions || m_totalLines + lineCount > kMaxLines)
        return;
    uint8_t* data = m_lineBuffer ? m_lineBuffer->GetData() : nullptr;
    if (!data)
        return;
    std::memcpy(data + static_cast<size_t>(m_totalLines) * kLineBytes, positions,
                static_cast<size_t>(lineCount) * kLineBytes);
    LineBatch batch;
    batch.m_world = world;
    std::copy(colour, colour + 4, batch.m_colour);
    batch.m_firstLine = static_cast<uint32_t>(m_totalLines);
    batch.m_lineCount = static_cast<uint32_t>(lineCount);
    batch.m_camera = m_currentCamera;
    m_lineBatches.PushBack(batch);
    m_totalLines += lineCount;
}

void GameplayRendererNode::DrawText(const Core::Vector2& position, float size, const float colour[4],
                                    const char* text)
{
    if (!m_text || !text || !*text)
        return;
    m_text->AddText(text, position, size, Core::Colour(colour[0], colour[1], colour[2], colour[3]));
}

void GameplayRendererNode::PrintLine(const char* text)
{
    if (m_text)
        m_text->AddTextLine(text);
}

Fwd::ObjectLoaderHandler* GameplayRendererNode::GetObjectLoaderHandler()
{
    // The process-wide handler; the node holds a reference so that it outlives the node's users.
    if (!m_objectLoaderHandler)
        m_objectLoaderHandler = ObjectLoaderHandler::Acquire();
    return m_objectLoaderHandler;
}

void GameplayRendererNode::Submit(Scenegraph::RenderContext& sceneContext,
                                  Scenegraph::BaseRenderManager& sceneManager)
{
    if (!AcquireShader())
        return;
    // Renderer nodes are traversed only by the renderer's scenes.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kAlpha))
        pass->AddPostJob(context, m_job);
}

bool GameplayRendererNode::UseCamera(RenderContext& context, Scenegraph::BaseCameraNode* camera)
{
    if (!camera)
        return false;
    context.m_view = camera->m_view;
    context.m_projection = camera->m_projection;
    context.UpdateViewProjectionMatrices();
    return true;
}

void GameplayRendererNode::ClearRequests()
{
    for (uint32_t i = 0; i < m_shapes.GetCount(); ++i)
        GameplayRendererShared::ReleaseGeometry(m_shapes.At(i)->m_geometry);
    m_shapes.Clear();
    m_lineBatches.Clear();
    m_totalLines = 0;
}

void GameplayRendererNode::RunJob(RenderContext& context)
{
    AcquireShader();
    if (m_totalLines > 0 && m_lineBatches.GetCount() > 0 && m_lineBuffer)
        m_lineBuffer->UploadData();

    const Core::Matrix4 view = context.m_view;
    const Core::Matrix4 projection = context.m_projection;
    auto restoreCamera = [&]() {
        context.m_view = view;
        context.m_projection = projection;
        context.UpdateViewProjectionMatrices();
    };
    D3D11::ShaderTechnique* solid = m_shader ? m_shader->GetTechniqueByName("DrawGeometry") : nullptr;
    D3D11::ShaderTechnique* wireframe = m_shader ? m_shader->GetTechniqueByName("DrawWireframeGeometry") : nullptr;
    if (solid) {
        BaseShader& shader = *m_shader;
        if (wireframe)
            for (uint32_t i = 0; i < m_shapes.GetCount(); ++i) {
                const ShapeRequest& request = *m_shapes.At(i);
                const bool cameraSet = UseCamera(context, request.m_camera);
                context.m_world = request.m_world;
                context.UpdateWorldMatrices();
                std::copy(request.m_colour, request.m_colour + 4, context.m_material.m_colour);
                shader.SelectTechnique(request.m_wireframe ? wireframe : solid);
                request.m_geometry->Draw(context, shader);
                if (cameraSet)
                    restoreCamera();
            }
        if (m_lineGeometry)
            for (uint32_t i = 0; i < m_lineBatches.GetCount(); ++i) {
                const LineBatch& batch = *m_lineBatches.At(i);
                const bool cameraSet = UseCamera(context, batch.m_camera);
                context.m_world = batch.m_world;
                context.UpdateWorldMatrices();
                std::copy(batch.m_colour, batch.m_colour + 4, context.m_material.m_colour);
                shader.SelectTechnique(solid);
                // The batch's lines start at its first line's two positions.
                m_lineGeometry->m_firstVertex = batch.m_firstLine * 2u;
                m_lineGeometry->m_primitiveCount = batch.m_lineCount;
                m_lineGeometry->m_vertexCount = batch.m_lineCount * 2u;
                m_lineGeometry->Draw(context, shader);
                if (cameraSet)
                    restoreCamera();
            }
    }
    if (m_text)
        m_text->Render();
    ClearRequests();
}

} // namespace Orvane::Fwd
