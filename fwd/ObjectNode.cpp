#include "fwd/ObjectNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Mesh.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"

namespace Orvane::Fwd {

namespace {

// One instance of each for every object node and deform pipeline of the process.
SharedBuiltInEffect<BaseShader> g_objectSubdivisionShader("ObjectSubdivisionShader");

void ReleaseObjectNodeBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace

// The deform effect is the one the deform pipelines share.
BaseShader* ObjectNode::AcquireDeformShader() { return AcquireObjectDeformShader(); }

void ObjectNode::ReleaseDeformShader(BaseShader*& shader) { ReleaseObjectDeformShader(shader); }

BaseShader* ObjectNode::AcquireSubdivisionShader() { return g_objectSubdivisionShader.Acquire(); }

void ObjectNode::ReleaseSubdivisionShader(BaseShader*& shader) { g_objectSubdivisionShader.Release(shader); }

ObjectNode::ObjectNode()
{
    AcquireObjectUberShader(m_builtInUberShader);
    // The layer's materials draw with the exposed shader, whose source is the node's
    // uber-shader.
    GetExposedShader().SetSource(m_builtInUberShader);
    AcquireSharedEffects();
}

// Without a render device nothing can be made yet: the mesh update tries again.
void ObjectNode::AcquireSharedEffects()
{
    if (!D3D11::RenderDevice::CurrentDevice())
        return;
    if (!m_builtInDeformerShader)
        m_builtInDeformerShader = AcquireDeformShader();
    if (!m_builtInSubdivisionShader)
        m_builtInSubdivisionShader = AcquireSubdivisionShader();
}

ObjectNode::~ObjectNode()
{
    ReleaseObjectNodeBuffer(m_falloffBoneBuffer);
    ReleaseObjectNodeBuffer(m_skinTransformBuffer);
    ReleaseObjectNodeBuffer(m_skinPositionBuffer);
    if (m_activeDeformerShader == m_builtInDeformerShader)
        m_activeDeformerShader = nullptr;
    ReleaseDeformShader(m_builtInDeformerShader);
    if (m_activeSubdivisionShader == m_builtInSubdivisionShader)
        m_activeSubdivisionShader = nullptr;
    ReleaseSubdivisionShader(m_builtInSubdivisionShader);
    ReleaseObjectUberShader(m_builtInUberShader);
}

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    OrvaneResource::ObjectNode::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_maxTessellationFactor, &m_smoothingIterations, &m_deformerTemporalSmoothing,
        &m_uvScaleX,              &m_uvScaleY,            &m_uvOffsetX,
        &m_uvOffsetY,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    m_physics.GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_rigidBodyShape.m_sphereRadius, &m_rigidBodyShape.m_boxSizeX,
                                           &m_rigidBodyShape.m_boxSizeY, &m_rigidBodyShape.m_boxSizeZ})
        out.Add(envelope);
    return out.GetCount();
}

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    return dynamic_cast<ObjectLayer*>(OrvaneResource::ObjectNode::GetCurrentLayer());
}

void ObjectNode::SetShaderSource(Shader* shader)
{
    m_customShader = shader;
    GetExposedShader().SetSource(GetUberShader());
}

// --- frame hooks ----------------------------------------------------------------------------

void ObjectNode::UpdateAnimatedObjects(Scenegraph::RenderContext& context)
{
    OrvaneResource::ObjectNode::UpdateAnimatedObjects(context);
    ApplyMaterials(context);
}

void ObjectNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                            Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::BaseNode::BeginFrame(parent, context, renderManager);
    m_drawTakenOver = false;
    m_savedDeformContext.Init();
    m_rigidBodyShape.StoreReferenceTransform();
}

bool ObjectNode::OnInactive()
{
    m_rigidBodyShape.ReleaseBuffers();
    m_rigidBodyShape.ResetShape(m_world);
    return false;
}

// The object-node pool is not provided: clones always come from the heap.
Core::BaseNode* ObjectNode::CreateClone()
{
    auto* clone = new ObjectNode();
    CopyTo(clone);
    clone->SetObject(GetObject());
    clone->SetLayerIndex(GetLayerIndex());
    clone->m_usePointLevelAnimation = m_usePointLevelAnimation;
    clone->m_castsShadows = m_castsShadows;
    clone->m_lit = m_lit;
    clone->m_renderZOnly = m_renderZOnly;
    clone->m_cullingEnabled = m_cullingEnabled;
    clone->m_renderToShadowsOnly = m_renderToShadowsOnly;
    clone->m_flipPolygons = m_flipPolygons;
    clone->m_colourTextureUVSet = m_colourTextureUVSet;
    clone->m_diffuseTextureUVSet = m_diffuseTextureUVSet;
    clone->m_collisionLayerIndex = m_collisionLayerIndex;
    clone->m_layerPivotOverride = m_layerPivotOverride;
    clone->m_bones = m_bones;
    clone->m_skinBindings = m_skinBindings;
    clone->m_subdivisionLevels = m_subdivisionLevels;
    clone->m_subPatchLevel = m_subPatchLevel;
    clone->m_subpatchDistance = m_subpatchDistance;
    clone->UpdateOffsetMatrix();
    return clone;
}


} // namespace Orvane::Fwd
