// The object node's per-frame drawing: the deferred submission of the current layer, the
// forward draw of a recorded instance, their shared preparation, edge lines, the editor box
// and pick test, and the material and texture hooks of material children.
#include "fwd/ObjectNode.h"

#include "Core/Math/Intersection.h"
#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/ColourRampNode.h"
#include "fwd/Image2DNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/Mesh.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ParentToVertexNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "resource/MDDNode.h"
#include "resource/MaterialNode.h"
#include "scenegraph/InputSelectorModifierNode.h"
#include "scenegraph/SelectInputNode.h"

#include <cmath>

namespace Orvane::Fwd {

namespace {

constexpr const char* kObjectNodeModule = "ObjectNode";

// The context's times, saved around a draw.
struct ObjectDrawTimes {
    explicit ObjectDrawTimes(const RenderContext& context) : m_time(context.m_time), m_secondTime(context.m_secondTime) {}
    void Restore(RenderContext& context) const
    {
        context.m_time = m_time;
        context.m_secondTime = m_secondTime;
    }
    double m_time;
    double m_secondTime;
};

// The input a select-input node's value names: (int)(value + 0.001); null outside its inputs.
Scenegraph::BaseNode* ObjectSelectedInput(Scenegraph::SelectInputNode& select)
{
    const int32_t index = static_cast<int32_t>(select.GetIndexEnvelope().GetValue() + 0.001f);
    Scenegraph::NodeInput& inputs = select.GetInputsInput();
    if (index < 0 || static_cast<uint32_t>(index) >= inputs.GetConnectionCount())
        return nullptr;
    return static_cast<Scenegraph::BaseNode*>(inputs.GetNode(static_cast<uint32_t>(index)));
}

// Ray against a triangle, both sides, with the barycentric limits widened by `tolerance`.
bool ObjectHitTriangle(const Core::Vector3& origin, const Core::Vector3& direction, const Core::Vector3& a,
                 const Core::Vector3& b, const Core::Vector3& c, float tolerance, float& t)
{
    const Core::Vector3 e1 = b - a;
    const Core::Vector3 e2 = c - a;
    const auto cross = [](const Core::Vector3& u, const Core::Vector3& v) {
        return Core::Vector3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    };
    const auto dot = [](const Core::Vector3& u, const Core::Vector3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    const Core::Vector3 p = cross(direction, e2);
    const float det = dot(e1, p);
    if (std::fabs(det) < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    const Core::Vector3 s = origin - a;
    const float u = dot(s, p) * inv;
    if (u < -tolerance || u > 1.0f + tolerance)
        return false;
    const Core::Vector3 q = cross(s, e1);
    const float v = dot(direction, q) * inv;
    if (v < -tolerance || u + v > 1.0f + tolerance)
        return false;
    t = dot(e2, q) * inv;
    return t >= 0.0f;
}

// A position slot still filled means a mesh drawn before did not hand its buffers back: it
// is reported and the draw goes on (the mesh update starts the slot afresh).
void CheckPositionSlotEmpty(const RenderContext& context)
{
    if (context.m_objectDeformContext.m_objectPositionBuffer)
        ORV_LOG_AT(2, kObjectNodeModule, __LINE__, "pContext->m_objectDeformContext.m_objectPositionBuffer == 0");
}

} // namespace

bool ObjectNode::IsHiddenByDissolve(const RenderManager* renderManager) const
{
    const bool processInactive = renderManager && renderManager->m_renderInactiveNodes;
    return !(m_objectDissolve.GetValue() < kHiddenDissolve) && !processInactive;
}

// --- submission -----------------------------------------------------------------------------

void ObjectNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    // Object nodes are traversed only by the renderer's scenes, with its context and manager.
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled || m_drawTakenOver)
        return;
    m_lastSubmitTime = m_timeSourceNode ? context.m_timeSourceTime : context.m_time;
    if (!m_submitEnabled || IsHiddenByDissolve(&manager))
        return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    CheckPositionSlotEmpty(context);

    m_drawIndex = context.m_drawCounter;
    context.m_local = m_localMatrix;
    m_cameraMatrix = context.m_extraMatrix;
    const ObjectDrawTimes times(context);

    PrepareMesh(context, &manager, true);

    const int32_t savedVisible = context.m_visibleSwitch;
    // The context carries no visibility factor of its own: "Visible" alone decides.
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;

    UpdateVertexAttachedChildren(context);

    context.m_world = m_world;
    context.m_previousWorld = m_previousWorld;
    const CloneInstanceData savedClones = context.m_cloneInstanceData;
    const bool shapeDrives = m_rigidBodyShape.m_dynamicsMode == RigidBodyShape::kDynamic && m_rigidBodyShape.m_built;
    if (shapeDrives && (m_rigidBodyShape.m_owner || context.m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms))) {
        context.m_world = m_rigidBodyShape.m_transform;
        context.m_previousWorld = m_rigidBodyShape.m_previousTransform;
    } else {
        m_rigidBodyShape.ApplyToRenderContext(context);
    }
    context.UpdateWorldMatrices();

    layer->Submit(context, m_world, manager);
    for (uint32_t i = 0; i < GetExtraMeshes().GetCount(); ++i)
        GetExtraMeshes().Get(i)->Submit(manager, context);

    OrvaneResource::LineRenderSettings& lines = m_lines;
    if (lines.m_linesVisible.GetValue() > 0.001f) {
        layer->EnsureGPUData();
        context.m_visibleSwitch = 1;
        const Core::Colour colour = lines.m_linesColour.GetInput().GetConnectionCount() > 0
                                        ? lines.m_linesColour.GetColour()
                                        : Core::Colour(lines.m_colour[0], lines.m_colour[1], lines.m_colour[2],
                                                       lines.m_colour[3]);
        context.m_material.m_colour[0] = colour.r;
        context.m_material.m_colour[1] = colour.g;
        context.m_material.m_colour[2] = colour.b;
        context.m_material.m_colour[3] = colour.a * lines.m_linesAlpha.GetValue();
        context.m_objectDeformContext.SetLineParameters(LineGroupParameters(lines));
        layer->RenderEdgeLines(context, m_world, GetUberShader(), lines.m_thickLines != 0);
    }

    times.Restore(context);
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
    context.m_objectDeformContext.Init();
    context.m_drawState.Reset();
    context.m_motionBlurVelocityScale = 0.0f;
    if (shapeDrives && !m_rigidBodyShape.m_owner)
        context.m_cloneInstanceData = savedClones;
}

void ObjectNode::Draw(Scenegraph::RenderContext& sceneContext, int32_t pass)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    if (!m_enabled || IsHiddenByDissolve(context.m_renderManager))
        return;
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    CheckPositionSlotEmpty(context);
    context.m_vertexAnimationSource = nullptr;
    context.m_local = m_localMatrix;
    context.m_drawCounter = m_drawIndex;
    context.m_extraMatrix = m_cameraMatrix;
    const ObjectDrawTimes times(context);

    PrepareMesh(context, context.m_renderManager, false);

    const int32_t savedVisible = context.m_visibleSwitch;
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;
    layer->RenderForward(context, m_world, pass);

    times.Restore(context);
    context.m_visibleSwitch = savedVisible;
    context.m_vertexAnimationSource = nullptr;
    context.m_objectDeformContext.Init();
    context.m_drawState.m_switches[DrawStateSwitch::kDepthOnly] = 0;
}

// --- preparation ----------------------------------------------------------------------------

void ObjectNode::ApplyObjectParameters(RenderContext& context)
{
    Scenegraph::DrawState& state = context.m_drawState;
    state.m_growTime = m_fertilizerTime.GetValue();
    state.m_growBackTime = m_fertilizerBackTime.GetValue();
    state.m_maxSubdivisionDistance = m_subdivisionDistance.GetValue();
    state.m_minSubdivisionDistance = m_subdivisionNearDistance.GetValue();
    context.m_motionBlurVelocityScale = m_motionBlurVelocityScale.GetValue();
    state.m_uvOutputScale[0] = m_uvScaleX.GetValue();
    state.m_uvOutputScale[1] = m_uvScaleY.GetValue();
    state.m_uvOutputOffset[0] = m_uvOffsetX.GetValue();
    state.m_uvOutputOffset[1] = m_uvOffsetY.GetValue();
    state.m_switches[DrawStateSwitch::kCastsShadows] = m_castsShadows;
    state.m_switches[DrawStateSwitch::kLighting] = m_lit;
    state.m_switches[DrawStateSwitch::kDepthOnly] = m_renderZOnly;
    state.m_switches[DrawStateSwitch::kFrustumCull] = m_cullingEnabled;
    state.m_switches[DrawStateSwitch::kShadowOnly] = m_renderToShadowsOnly;
    state.m_switches[Scenegraph::DrawState::kSwitchFlip] = m_flipPolygons;
    state.m_compositeAlpha = m_perObjectCompositeAlpha.GetValue();
    state.m_uvChannel = m_colourTextureUVSet;
    state.m_diffuseUVChannel = m_diffuseTextureUVSet;
    context.m_previousWorld = m_previousWorld;
}

void ObjectNode::PrepareMesh(RenderContext& context, RenderManager* renderManager, bool applySubdivision)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (IsHiddenByDissolve(renderManager) || !layer)
        return;
    context.m_local = m_localMatrix;
    ApplyObjectParameters(context);

    // Each overlay's material comes from the first material node on its "Material" input
    // that takes it, else from the overlay's own settings.
    if (GetMaterialOverlayCount() > 0)
        ResetMaterialOverlays(context);
    if (context.m_overrideMaterial)
        for (OrvaneResource::Mesh* part : layer->m_meshes)
            if (part)
                part->m_overrideMaterial = context.m_overrideMaterial;

    // Point-cache children evaluate their transform in the node's time.
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->IsKindOf(OrvaneResource::MDDNode::kTypeId))
            continue;
        const ObjectDrawTimes times(context);
        context.m_time += m_startTime;
        context.m_secondTime += m_startTime;
        child->EvaluateTransform(this, context);
        times.Restore(context);
    }

    UpdateBoneBuffers();

    // Last draw's extra meshes become free for reuse, in order.
    GetExtraMeshes().Recycle();

    // The shared effects are made once a render device exists.
    AcquireSharedEffects();
    if (RenderManager* manager = renderManager ? renderManager : context.m_renderManager)
        UpdateMesh(context, *manager, applySubdivision, applySubdivision);

    ObjectDeformContext::Assign(m_savedDeformContext, context.m_objectDeformContext);
}

void ObjectNode::UpdateVertexAttachedChildren(RenderContext& context)
{
    if (!GetCurrentLayer())
        return;
    // Parent-to-vertex children follow the node; reading their vertex from the current
    // positions belongs to the parent-to-vertex node itself.
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (child && child->IsKindOf(ParentToVertexNode::kTypeId))
            child->ComputeTransform(context, this);
    }
}

void ObjectNode::CollectMaterialParameters(RenderContext& context)
{
    if (!m_enabled || IsHiddenByDissolve(context.m_renderManager))
        return;
    if (ObjectLayer* layer = GetCurrentLayer()) {
        ResetMaterialOverlays();
        layer->CollectMaterialParameters(context);
    }
}

void ObjectNode::StepRigidBodyShape(RenderContext& context, RigidBodySolverBuffers* buffers)
{
    m_rigidBodyShape.GatherShapeNodes(this);
    m_rigidBodyShape.Step(context, buffers, m_physics, m_world, m_previousWorld);
}

// --- editor ---------------------------------------------------------------------------------

void ObjectNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return;
    float minimum[3], maximum[3];
    for (int k = 0; k < 3; ++k) {
        minimum[k] = m_deformed ? m_deformedBounds[k] : layer->m_boundsMin[k];
        maximum[k] = m_deformed ? m_deformedBounds[3 + k] : layer->m_boundsMax[k];
    }
    Core::Matrix4 box = Core::Matrix4::Scaling((maximum[0] - minimum[0]) * 0.5f, (maximum[1] - minimum[1]) * 0.5f,
                                               (maximum[2] - minimum[2]) * 0.5f);
    Core::Matrix4 centre;
    centre.SetTranslation((maximum[0] + minimum[0]) * 0.5f, (maximum[1] + minimum[1]) * 0.5f,
                          (maximum[2] + minimum[2]) * 0.5f);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    if (!m_boxDrawer)
        m_boxDrawer = std::make_unique<BoundingBoxDrawer>();
    m_boxDrawer->Draw(context, m_boxDrawer->m_boxLines, box * centre * m_world, colour);
}

int32_t ObjectNode::HitTest(RenderContext& /*context*/, const Core::Ray& pickRay, float* distance)
{
    const ObjectLayer* layer = GetCurrentLayer();
    if (!layer)
        return 0;
    // The layer box as a matrix over the unit cube, then into world space.
    const float* lo = layer->m_boundsMin;
    const float* hi = layer->m_boundsMax;
    Core::Matrix4 box = Core::Matrix4::Scaling((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
    Core::Matrix4 centre;
    centre.SetTranslation((hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f);
    const Core::Matrix4 boxToWorld = box * centre * m_world;
    const Core::Matrix4 worldToBox = Core::Matrix4::Inverse(boxToWorld);
    const Core::Vector3 origin = Core::TransformPoint(pickRay.origin, worldToBox);
    const Core::Vector3 through = Core::TransformPoint(pickRay.origin + pickRay.direction, worldToBox);
    const Core::Vector3 direction = through - origin;

    static const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const uint8_t kTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                              {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
    bool hit = false;
    float nearest = 0.0f;
    for (const uint8_t* triangle : kTriangles) {
        const auto corner = [&](int k) {
            const float* c = kCorners[triangle[k]];
            return Core::Vector3(c[0], c[1], c[2]);
        };
        float t = 0.0f;
        if (ObjectHitTriangle(origin, direction, corner(0), corner(1), corner(2), kPickTolerance, t) && (!hit || t < nearest)) {
            hit = true;
            nearest = t;
        }
    }
    if (!hit)
        return 0;
    if (distance) {
        // The ray parameter in box space is the one along the world ray as given.
        const Core::Vector3 d = pickRay.direction;
        *distance = nearest * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return 1;
}

// --- materials and textures -----------------------------------------------------------------

bool ObjectNode::ApplyMaterialNode(Scenegraph::BaseNode* child, OrvaneResource::MaterialSettings& settings,
                                   RenderContext* context)
{
    if (child && child->IsKindOf(Scenegraph::InputSelectorModifierNode::kTypeId))
        child = static_cast<Scenegraph::InputSelectorModifierNode*>(child)->GetSelectedInput();
    if (!child || !child->m_enabled || !child->IsKindOf(OrvaneResource::MaterialNode::kTypeId))
        return false;
    if (context && !child->IsActiveAtTime(context->m_globalTime) &&
        !(context->m_renderManager && context->m_renderManager->m_renderInactiveNodes))
        return false;
    static_cast<OrvaneResource::MaterialNode*>(child)->ToMaterialSettings(settings);
    return true;
}

bool ObjectNode::GetNodeTexture(RenderContext* context, Scenegraph::BaseNode* node, Core::BaseTexture*& out)
{
    // A select-input node leads to its selection, which is tried again while enabled.
    for (uint32_t hops = 0; node && node->m_enabled && node->IsKindOf(Scenegraph::SelectInputNode::kTypeId) &&
                            hops < 64;
         ++hops)
        node = ObjectSelectedInput(*static_cast<Scenegraph::SelectInputNode*>(node));
    if (!node || !node->m_enabled)
        return false;
    Core::BaseTexture* found = nullptr;
    if (node->IsKindOf(RenderToTextureNode::kTypeId)) {
        found = static_cast<RenderToTextureNode*>(node)->GetOutputTexture();
    } else if (node->IsKindOf(ImagePlaneNode::kTypeId)) {
        found = static_cast<ImagePlaneNode*>(node)->GetTexture();
    } else if (node->IsKindOf(Image2DNode::kTypeId)) {
        found = static_cast<Image2DNode*>(node)->GetImageTexture();
    } else if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        video->m_outputRequested = 1;
        if (video->GetOutputTexture() && video->CreateMipMappedOutput())
            found = video->GetMipMappedOutput();
    } else if (node->IsKindOf(ColourRampNode::kTypeId)) {
        found = static_cast<ColourRampNode*>(node)->GetRampTexture();
    }
    (void)context;
    if (!found)
        return false;
    out = found;
    return true;
}

} // namespace Orvane::Fwd
