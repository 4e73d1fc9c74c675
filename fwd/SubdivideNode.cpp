#include "fwd/SubdivideNode.h"

#include "Core/System/Log.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

namespace Subdivide {

constexpr const char* kModule = "Fwd\\SubdivideNode";

SharedBuiltInEffect<BaseShader> g_subdivideShader("SubdivideShader");

} // namespace Subdivide

void SubdivideRenderJob::Execute(RenderContext& context, RenderManager& /*renderManager*/)
{
    m_node.RunJob(context);
}

SubdivideNode::SubdivideNode()
{
    m_boundsInput.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_renderJob = new SubdivideRenderJob(*this);
    m_geometry = new BaseGeometry();
    m_savedDeformContext.Init();
    m_sharedEffect = Subdivide::g_subdivideShader.Acquire();
}

SubdivideNode::~SubdivideNode()
{
    m_output.Release();
    if (m_renderJob)
        m_renderJob->Release();
    m_renderJob = nullptr;
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    m_effect = nullptr;
    Subdivide::g_subdivideShader.Release(m_sharedEffect);
}

uint64_t SubdivideNode::GetTypeId() const { return kTypeId; }

uint32_t SubdivideNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectInput);
    out.Add(&m_boundsInput);
    return Node::GetInputs(out);
}

uint32_t SubdivideNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_distanceOffset);
    out.Add(&m_shellThickness);
    return out.GetCount();
}

void SubdivideNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    if (!m_renderJob) {
        ORV_ASSERT(Subdivide::kModule, m_renderJob);
        return;
    }
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_sharedEffect)
        m_sharedEffect = Subdivide::g_subdivideShader.Acquire();
    m_effect = m_sdfShader ? m_sdfShader : m_sharedEffect;
    if (m_effect && m_renderJob->m_usageRefCount == 0)
        manager.AddPreRenderJob(context, m_renderJob);
    context.m_world = m_world;
    context.m_previousWorld = m_previousWorld;
    context.UpdateWorldMatrices();
}

bool SubdivideNode::OnInactive()
{
    m_output.Release();
    return Node::OnInactive();
}

void SubdivideNode::UpdateDistanceField(RenderContext& context)
{
    if (m_animate != 0 || !m_output.m_distanceVolume)
        BuildDistanceField(context);
}

void SubdivideNode::RunJob(RenderContext& context)
{
    const uint32_t connections = m_objectInput.GetConnectionCount();
    if (connections == 0)
        return;
    // The object's data of this frame, from the first connection that has any (the record
    // refers to the object's buffers and holds nothing).
    ObjectRenderData data;
    for (uint32_t i = 0; i < connections; ++i) {
        data.Init();
        if (m_objectInput.GetObjectRenderData(data, context, true, i))
            break;
    }
    // The job is the node's one pass of the frame that has a render context: the volume is
    // kept up to date here.
    UpdateDistanceField(context);
}

void SubdivideNode::BuildDistanceField(RenderContext& context)
{
    m_output.Release();
    if (m_objectInput.GetConnectionCount() == 0)
        return;
    BaseShader* effect = m_sdfShader ? m_sdfShader : m_sharedEffect;
    if (!effect)
        return;

    // The instance data would repeat the generator's draws per clone: kept aside.
    CloneInstanceData& clones = context.m_cloneInstanceData;
    D3D11::StructuredBuffer* const savedTransforms = clones.m_buffers[CloneInstanceData::kTransforms];
    D3D11::StructuredBuffer* const savedCounts = clones.m_buffers[CloneInstanceData::kCounts];
    clones.m_buffers[CloneInstanceData::kTransforms] = nullptr;
    clones.m_buffers[CloneInstanceData::kCounts] = nullptr;

    Core::Matrix4 box = context.m_world;
    const bool overridden = m_boundsInput.GetConnectionCount() > 0 && m_boundsInput.GetNode(0);
    if (overridden)
        box = m_boundsInput.GetNode(0)->m_world;

    ObjectRenderData data;
    bool found = false;
    for (uint32_t i = 0; i < m_objectInput.GetConnectionCount() && !found; ++i) {
        data.Init();
        found = m_objectInput.GetObjectRenderData(data, context, true, i);
    }
    if (found) {
        SDFMeshOutput output;
        // Jump flooding: the final distances are in world units, as the box is.
        if (m_generator.Generate(output, data, context, m_width, m_height, m_depth, m_fillMode == 0,
                                 overridden ? &box : nullptr, m_generateColours != 0, m_generateUVs != 0, true)) {
            m_volumeTransform = output.m_sdfToWorld;
            m_output = output;
            ++m_buildCount;
        }
    }
    clones.m_buffers[CloneInstanceData::kTransforms] = savedTransforms;
    clones.m_buffers[CloneInstanceData::kCounts] = savedCounts;
}

} // namespace Orvane::Fwd
