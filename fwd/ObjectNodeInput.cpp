#include "fwd/ObjectNodeInput.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BlockGridGeometryNode.h"
#include "fwd/CombineGeometryNode.h"
#include "fwd/ExtrudedSplineGeometryNode.h"
#include "fwd/FacialTrackingGeometryNode.h"
#include "fwd/GeometryNetworkReceiverNode.h"
#include "fwd/GraphGeometryNode.h"
#include "fwd/KinectMeshNode.h"
#include "fwd/MaterialParameters.h"
#include "fwd/MeshingMeshGeneratorNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/ParticleGPUMeshWrapRenderNode.h"
#include "fwd/ParticleGPUTrailRenderNode.h"
#include "fwd/PhotonVisualiserNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/TextNode.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "scenegraph/SelectInputNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace ObjectNodeInputFill {

using Buffer = D3D11::StructuredBuffer;

uint32_t ElementCount(const Buffer* buffer) { return buffer ? buffer->GetElementCount() : 0; }

// Puts the context's deform context and times back as they were, on every path out.
class ContextState {
public:
    explicit ContextState(RenderContext& context)
        : m_context(context)
        , m_time(context.m_time)
        , m_secondTime(context.m_secondTime)
    {
        ObjectDeformContext::Assign(m_deform, context.m_objectDeformContext);
    }
    ~ContextState()
    {
        m_context.m_objectDeformContext.Init();
        ObjectDeformContext::Assign(m_context.m_objectDeformContext, m_deform);
        RestoreTimes();
    }
    ContextState(const ContextState&) = delete;
    ContextState& operator=(const ContextState&) = delete;

    // The evaluation and traversal times become the node's local time (not below 0) for a
    // geometry update.
    void EnterNodeTime(const Scenegraph::BaseNode& node)
    {
        const double local = std::max(m_context.m_globalTime - node.GetStartTime(), 0.0);
        m_context.m_time = local;
        m_context.m_secondTime = local;
    }
    void RestoreTimes()
    {
        m_context.m_time = m_time;
        m_context.m_secondTime = m_secondTime;
    }

private:
    RenderContext& m_context;
    double m_time;
    double m_secondTime;
    ObjectDeformContext m_deform;
};

void FillEmpty(Buffer*& slot, Buffer* own)
{
    if (!slot)
        slot = own;
}

// A generated mesh's buffers into the slots its deformers left empty.
void FillFromMesh(ObjectDeformContext& deform, const GeneratedMeshBuffers& mesh)
{
    FillEmpty(deform.m_objectPositionBuffer, mesh.m_positionBuffer);
    FillEmpty(deform.m_indexedNormalBuffer, mesh.m_normalBuffer);
    FillEmpty(deform.m_vertexNormalBuffer, mesh.m_vertexNormalBuffer);
    FillEmpty(deform.m_vertexUVBuffer, mesh.m_vertexUVBuffer);
    FillEmpty(deform.m_vertexColourBuffer, mesh.m_colourBuffer);
    FillEmpty(deform.m_indexBuffer, mesh.m_indexBuffer);
    FillEmpty(deform.m_polygonOffsetCountBuffer, mesh.m_polygonBuffer);
    FillEmpty(deform.m_polygonIndexBuffer, mesh.m_polygonIndexBuffer);
    FillEmpty(deform.m_wingedEdgeBuffer, mesh.m_edgeBuffer);
}

// An object layer's buffers into the empty slots; UV slots 0 to 2 take the layer's UV set
// the node maps onto them (none for -1), slot 3 the layer's set 3.
void FillFromLayer(ObjectDeformContext& deform, const ObjectLayer& layer, const ObjectNode& node)
{
    FillEmpty(deform.m_objectPositionBuffer, layer.GetBuffer(ObjectLayer::kPositionBuffer));
    FillEmpty(deform.m_indexedNormalBuffer, layer.GetBuffer(ObjectLayer::kCornerNormalBuffer));
    FillEmpty(deform.m_indexBuffer, layer.GetBuffer(ObjectLayer::kTriangleIndexBuffer));
    FillEmpty(deform.m_polygonOffsetCountBuffer, layer.GetBuffer(ObjectLayer::kPolygonBuffer));
    FillEmpty(deform.m_polygonIndexBuffer, layer.GetBuffer(ObjectLayer::kPolygonCornerBuffer));
    FillEmpty(deform.m_polygonMaterialIndexBuffer, layer.GetBuffer(ObjectLayer::kPolygonMaterialBuffer));
    FillEmpty(deform.m_wingedEdgeBuffer, layer.GetBuffer(ObjectLayer::kWingedEdgeBuffer));
    FillEmpty(deform.m_vertexCountBuffer, layer.GetBuffer(ObjectLayer::kVertexCountBuffer));
    FillEmpty(deform.m_polygonCountBuffer, layer.GetBuffer(ObjectLayer::kPolygonCountBuffer));
    FillEmpty(deform.m_triangleCountBuffer, layer.GetBuffer(ObjectLayer::kTriangleCountBuffer));
    FillEmpty(deform.m_edgeCountBuffer, layer.GetBuffer(ObjectLayer::kEdgeCountBuffer));
    FillEmpty(deform.m_vertexChunkIndexBuffer, layer.GetBuffer(ObjectLayer::kVertexChunkBuffer));
    FillEmpty(deform.m_chunkCentreBuffer, layer.GetBuffer(ObjectLayer::kChunkCentreBuffer));
    FillEmpty(deform.m_vertexEdgeOffsetCountBuffer, layer.GetBuffer(ObjectLayer::kVertexEdgeBuffer));
    FillEmpty(deform.m_vertexEdgeBuffer, layer.GetBuffer(ObjectLayer::kEdgeNeighbourBuffer));
    for (uint32_t slot = 0; slot < ObjectRenderData::kUVSetCount; ++slot) {
        const int32_t set = slot < ObjectNode::kUVSlotCount ? node.m_uvSetMapping[slot] : static_cast<int32_t>(slot);
        if (set < 0 || static_cast<uint32_t>(set) >= ObjectLayer::kUVSets)
            continue;
        FillEmpty(deform.m_indexedUVBuffers[slot],
                  layer.GetBuffer(static_cast<ObjectLayer::Buffer>(ObjectLayer::kCornerUVBuffer0 + set)));
        FillEmpty(deform.m_polygonUVBuffers[slot],
                  layer.GetBuffer(static_cast<ObjectLayer::Buffer>(ObjectLayer::kPolygonUVBuffer0 + set)));
    }
}

void CopyBuffers(ObjectRenderData& record, const ObjectDeformContext& deform)
{
    record.m_positionBuffer = deform.m_objectPositionBuffer;
    record.m_vertexNormalBuffer = deform.m_vertexNormalBuffer;
    record.m_vertexUVBuffer = deform.m_vertexUVBuffer;
    record.m_vertexColourBuffer = deform.m_vertexColourBuffer;
    record.m_polygonOffsetCountBuffer = deform.m_polygonOffsetCountBuffer;
    record.m_polygonIndexBuffer = deform.m_polygonIndexBuffer;
    record.m_polygonMaterialIndexBuffer = deform.m_polygonMaterialIndexBuffer;
    record.m_polygonSmoothGroupBuffer = deform.m_polygonSmoothGroupBuffer;
    record.m_wingedEdgeBuffer = deform.m_wingedEdgeBuffer;
    record.m_vertexCountBuffer = deform.m_vertexCountBuffer;
    record.m_polygonCountBuffer = deform.m_polygonCountBuffer;
    record.m_triangleCountBuffer = deform.m_triangleCountBuffer;
    record.m_edgeCountBuffer = deform.m_edgeCountBuffer;
    record.m_indexBuffer = deform.m_indexBuffer;
    record.m_normalBuffer = deform.m_indexedNormalBuffer;
    record.m_tangentBuffer = deform.m_indexedTangentBuffer;
    record.m_chunkIndexBuffer = deform.m_vertexChunkIndexBuffer;
    record.m_chunkPositionBuffer = deform.m_chunkCentreBuffer;
    record.m_vertexNeighbourOffsetCountBuffer = deform.m_vertexEdgeOffsetCountBuffer;
    record.m_vertexNeighbourIndexBuffer = deform.m_vertexEdgeBuffer;
    record.m_boundsBuffer = deform.m_boundsBuffer;
    for (uint32_t set = 0; set < ObjectRenderData::kUVSetCount; ++set) {
        record.m_uvBuffers[set] = deform.m_indexedUVBuffers[set];
        record.m_polygonUVBuffers[set] = deform.m_polygonUVBuffers[set];
    }
}

// Kinds whose geometry carries no surface coordinates or corner normals.
void ClearNormalsAndUVs(ObjectRenderData& record)
{
    record.m_normalBuffer = nullptr;
    for (uint32_t set = 0; set < ObjectRenderData::kUVSetCount; ++set) {
        record.m_uvBuffers[set] = nullptr;
        record.m_polygonUVBuffers[set] = nullptr;
    }
}

void SetCounts(ObjectRenderData& record, uint32_t vertices, uint32_t polygons, uint32_t triangles, uint32_t edges)
{
    record.m_vertexCount = vertices;
    record.m_polygonCount = polygons;
    record.m_triangleCount = triangles;
    record.m_edgeCount = edges;
}

void SetBounds(ObjectRenderData& record, const float minimum[3], const float maximum[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        record.m_bounds[axis] = minimum[axis];
        record.m_bounds[3 + axis] = maximum[axis];
    }
}

// The bounds record of generated geometry, else the box from (-1, -1, -1) to (1, 1, 1).
void SetRecordBounds(ObjectRenderData& record, const GeneratedMeshBuffers& mesh)
{
    static constexpr float kUnitMin[3] = {-1.0f, -1.0f, -1.0f};
    static constexpr float kUnitMax[3] = {1.0f, 1.0f, 1.0f};
    if (mesh.m_hasBounds)
        SetBounds(record, mesh.m_boundsMin, mesh.m_boundsMax);
    else
        SetBounds(record, kUnitMin, kUnitMax);
}

// The bounding box the engine node keeps.
void SetCachedBounds(ObjectRenderData& record, Scenegraph::BaseNode& node)
{
    Core::BoundingBox box;
    node.GetCachedBounds(box);
    const float minimum[3] = {box.min.x, box.min.y, box.min.z};
    const float maximum[3] = {box.max.x, box.max.y, box.max.z};
    SetBounds(record, minimum, maximum);
}

// The connected material, else the node's own, as the context's current material.
void EvaluateMaterial(const MaterialNodeInput& input, const OrvaneResource::MaterialSettings& fallback,
                      RenderContext& context)
{
    if (const OrvaneResource::MaterialNode* material = input.ResolveMaterial(context))
        material->ToMaterialSettings(context.m_material);
    else
        context.m_material = fallback;
}

template <typename T>
T* As(Scenegraph::BaseNode* node)
{
    return node->IsKindOf(T::kTypeId) ? static_cast<T*>(node) : nullptr;
}

// What a kind filled in, beyond its buffers and counts.
enum class KindResult { kNone, kFilled, kFilledKeepColour, kFilledMesh };

} // namespace ObjectNodeInputFill

ObjectNodeInput::ObjectNodeInput(const char* name, int32_t maxConnections)
    : NodeInput(name, maxConnections)
{
    AddAcceptedType(ObjectNode::kPrime);
    AddAcceptedType(KinectMeshNode::kPrime);
    AddAcceptedType(Scenegraph::TextNode::kPrime);
    AddAcceptedType(Primitive3DNode::kPrime);
    AddAcceptedType(GraphGeometryNode::kPrime);
    AddAcceptedType(FacialTrackingGeometryNode::kPrime);
    AddAcceptedType(CombineGeometryNode::kPrime);
    AddAcceptedType(MeshingMeshGeneratorNode::kPrime);
    AddAcceptedType(ParticleGPUMeshWrapRenderNode::kPrime);
    AddAcceptedType(ExtrudedSplineGeometryNode::kPrime);
    AddAcceptedType(BlockGridGeometryNode::kPrime);
    AddAcceptedType(PhotonVisualiserNode::kPrime);
    AddAcceptedType(GeometryNetworkReceiverNode::kPrime);
    AddAcceptedType(ParticleGPUTrailRenderNode::kPrime);
    AddAcceptedType(Scenegraph::SelectInputNode::kTypeId);
}

ObjectNodeInput::~ObjectNodeInput() = default;

bool ObjectNodeInput::GetObjectRenderData(ObjectRenderData& record, RenderContext& context, bool includeDeformation,
                                          uint32_t index) const
{
    using namespace ObjectNodeInputFill;
    if (index >= GetConnectionCount())
        return false;
    Core::BaseNode* connected = GetNode(index);
    if (!connected || (connected->m_flags & Core::BaseNode::kFlagActive) == 0 ||
        !connected->IsActiveAt(context.m_globalTime - connected->GetStartTime()))
        return false;
    auto* node = dynamic_cast<Scenegraph::BaseNode*>(FollowSelectors(connected));
    if (!node || !node->m_enabled)
        return false;

    ContextState state(context);
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    KindResult result = KindResult::kNone;
    Buffer* ownPositions = nullptr;

    if (auto* object = As<ObjectNode>(node)) {
        ObjectLayer* layer = object->GetCurrentLayer();
        if (!layer)
            return false;
        layer->EnsureGPUData();
        if (object->GetMaterialOverlayCount() > 0)
            object->ResetMaterialOverlays();
        if (includeDeformation)
            ObjectDeformContext::Assign(deform, object->m_deformContext);
        FillFromLayer(deform, *layer, *object);
        CopyBuffers(record, deform);
        ownPositions = layer->GetBuffer(ObjectLayer::kPositionBuffer);
        const uint32_t vertices = record.m_positionBuffer ? ElementCount(record.m_positionBuffer) : layer->GetPointCount();
        SetCounts(record, vertices, ElementCount(record.m_polygonOffsetCountBuffer),
                  ElementCount(record.m_indexBuffer) / 3, ElementCount(record.m_wingedEdgeBuffer));
        SetBounds(record, layer->m_boundsMin, layer->m_boundsMax);
        result = KindResult::kFilledMesh;
    } else if (auto* primitive = As<Primitive3DNode>(node)) {
        const GeneratedMeshBuffers& mesh = primitive->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        EvaluateMaterial(primitive->m_materialInput, primitive->m_defaultMaterial, context);
        if (includeDeformation)
            ObjectDeformContext::Assign(deform, primitive->m_deformContext);
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        SetCounts(record, ElementCount(record.m_positionBuffer), ElementCount(mesh.m_polygonBuffer),
                  ElementCount(mesh.m_indexBuffer) / 3, ElementCount(mesh.m_edgeBuffer));
        SetRecordBounds(record, mesh);
        result = KindResult::kFilled;
    } else if (auto* combine = As<CombineGeometryNode>(node)) {
        const GeneratedMeshBuffers& mesh = combine->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        EvaluateMaterial(combine->m_materialInput, combine->m_defaultMaterial, context);
        if (includeDeformation)
            ObjectDeformContext::Assign(deform, combine->m_deformContext);
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        SetCounts(record, mesh.m_vertexCount, mesh.m_polygonCount, ElementCount(mesh.m_indexBuffer) / 3,
                  mesh.m_edgeCount);
        SetBounds(record, mesh.m_boundsMin, mesh.m_boundsMax);
        result = KindResult::kFilled;
    } else if (auto* text = As<Scenegraph::TextNode>(node)) {
        auto* glyphs = dynamic_cast<TextNode*>(text);
        if (!glyphs || !glyphs->m_glyphPositionBuffer || !glyphs->m_glyphMesh)
            return false;
        state.EnterNodeTime(*node);
        glyphs->GenerateGeometry(context);
        state.RestoreTimes();
        GeneratedMeshBuffers own;
        own.m_positionBuffer = glyphs->m_glyphPositionBuffer;
        own.m_indexBuffer = glyphs->m_glyphIndexBuffer;
        FillFromMesh(deform, own);
        CopyBuffers(record, deform);
        ownPositions = glyphs->m_glyphPositionBuffer;
        SetCounts(record, glyphs->m_glyphMesh->m_vertexCount, glyphs->m_glyphMesh->m_primitiveCount,
                  glyphs->m_glyphMesh->m_primitiveCount, 0);
        SetCachedBounds(record, *node);
        result = KindResult::kFilled;
    } else if (As<GraphGeometryNode>(node) || As<FacialTrackingGeometryNode>(node)) {
        auto* graph = As<GraphGeometryNode>(node);
        auto* face = As<FacialTrackingGeometryNode>(node);
        const GeneratedMeshBuffers& mesh = graph ? graph->m_geometry : face->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        state.EnterNodeTime(*node);
        if (graph)
            graph->UpdateGeometry(context);
        else
            face->UpdateGeometry(context);
        state.RestoreTimes();
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        if (graph)
            ClearNormalsAndUVs(record);
        ownPositions = mesh.m_positionBuffer;
        const uint32_t polygons = ElementCount(mesh.m_polygonBuffer);
        SetCounts(record, ElementCount(record.m_positionBuffer), polygons, polygons, ElementCount(mesh.m_edgeBuffer));
        SetRecordBounds(record, mesh);
        result = KindResult::kFilled;
    } else if (auto* kinect = As<KinectMeshNode>(node)) {
        const GeneratedMeshBuffers& mesh = kinect->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        const uint32_t triangles = ElementCount(mesh.m_indexBuffer) / 3;
        SetCounts(record, ElementCount(record.m_positionBuffer), triangles, triangles, 0);
        SetCachedBounds(record, *node);
        result = KindResult::kFilled;
    } else if (auto* spline = As<ExtrudedSplineGeometryNode>(node)) {
        const GeneratedMeshBuffers& mesh = spline->m_geometry;
        if (!mesh.m_positionBuffer || !spline->m_secondVertexBuffer)
            return false;
        state.EnterNodeTime(*node);
        spline->UpdateGeometry(context);
        state.RestoreTimes();
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ClearNormalsAndUVs(record);
        ownPositions = mesh.m_positionBuffer;
        SetCounts(record, mesh.m_vertexCount, mesh.m_polygonCount, mesh.m_polygonCount, mesh.m_edgeCount);
        SetRecordBounds(record, mesh);
        result = KindResult::kFilled;
    } else if (auto* meshing = As<MeshingMeshGeneratorNode>(node)) {
        const GeneratedMeshBuffers& mesh = meshing->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        SetCounts(record, mesh.m_vertexCount, mesh.m_primitiveCount, mesh.m_primitiveCount, 0);
        SetCachedBounds(record, *node);
        result = KindResult::kFilled;
    } else if (auto* photons = As<PhotonVisualiserNode>(node)) {
        if (!photons->m_pointBuffer)
            return false;
        deform.m_objectPositionBuffer = photons->m_pointBuffer;
        deform.m_indexedNormalBuffer = photons->m_normalBuffer;
        deform.m_vertexColourBuffer = photons->m_colourBuffer;
        CopyBuffers(record, deform);
        ownPositions = photons->m_pointBuffer;
        SetCounts(record, ElementCount(record.m_positionBuffer), 0, 0, 0);
        result = KindResult::kFilledKeepColour;
    } else if (auto* receiver = As<GeometryNetworkReceiverNode>(node)) {
        const GeneratedMeshBuffers& mesh = receiver->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        EvaluateMaterial(receiver->m_materialInput, receiver->m_defaultMaterial, context);
        if (includeDeformation)
            ObjectDeformContext::Assign(deform, receiver->m_deformContext);
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        SetCounts(record, ElementCount(record.m_positionBuffer), ElementCount(mesh.m_polygonBuffer),
                  ElementCount(mesh.m_indexBuffer) / 3, 0);
        SetRecordBounds(record, mesh);
        result = KindResult::kFilled;
    } else if (auto* grid = As<BlockGridGeometryNode>(node)) {
        const GeneratedMeshBuffers& mesh = grid->m_geometry;
        if (!mesh.m_positionBuffer)
            return false;
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ownPositions = mesh.m_positionBuffer;
        const uint32_t polygons = ElementCount(mesh.m_polygonBuffer);
        SetCounts(record, ElementCount(record.m_positionBuffer), polygons, polygons, ElementCount(mesh.m_edgeBuffer));
        SetRecordBounds(record, mesh);
        result = KindResult::kFilled;
    } else if (auto* trail = As<ParticleGPUTrailRenderNode>(node)) {
        const GeneratedMeshBuffers& mesh = trail->m_geometry;
        if (!mesh.m_positionBuffer || !mesh.m_indexBuffer)
            return false;
        FillFromMesh(deform, mesh);
        CopyBuffers(record, deform);
        ClearNormalsAndUVs(record);
        ownPositions = mesh.m_positionBuffer;
        const uint32_t indices = ElementCount(mesh.m_indexBuffer);
        SetCounts(record, ElementCount(record.m_positionBuffer), indices, indices, 0);
        SetCachedBounds(record, *node);
        result = KindResult::kFilled;
    }
    // Particle mesh wraps and every other kind offer no geometry.
    if (result == KindResult::kNone)
        return false;

    record.m_ownPositionBuffer = ownPositions;
    record.m_transform = node->m_world;
    record.m_previousTransform = node->m_previousWorld;
    record.m_rotation[0] = node->m_worldRotation.x;
    record.m_rotation[1] = node->m_worldRotation.y;
    record.m_rotation[2] = node->m_worldRotation.z;

    // Materials: the photon visualiser takes the context's settings as they are.
    OrvaneResource::MaterialSettings& current = context.m_material;
    if (result != KindResult::kFilledKeepColour)
        RefreshMaterialTextures(current, false, context);
    if (result == KindResult::kFilledMesh) {
        auto* object = static_cast<ObjectNode*>(node);
        const ObjectLayer* layer = object->GetCurrentLayer();
        const OrvaneResource::Object* data = object->GetObject();
        const uint32_t materialCount = data ? static_cast<uint32_t>(data->GetSurfaces().size()) : 0;
        // A layer can have more material groups than the record has descriptions: the
        // groups past the 32nd are left out.
        const uint32_t groups = std::min(layer->GetMaterialGroupCount(), ObjectRenderData::kMaxMaterials);
        record.m_materialCount = groups;
        for (uint32_t i = 0; i < groups; ++i) {
            const int32_t material = data ? layer->GetMaterialGroupMaterial(i, *data) : -1;
            const uint32_t j =
                material >= 0 && static_cast<uint32_t>(material) < materialCount ? static_cast<uint32_t>(material) : 0;
            if (const ObjectNode::MaterialOverlay* overlay = object->FindMaterialOverlay(static_cast<int32_t>(j)))
                record.m_materials[i] = overlay->m_settings;
        }
        if (materialCount > 0) {
            const OrvaneResource::MaterialSettings& first = data->GetSurfaces()[0].m_material;
            std::copy(first.m_colour, first.m_colour + 4, record.m_colour);
            record.m_firstTexture = first.m_textures[0].m_texture;
        } else {
            record.m_firstTexture = nullptr;
        }
    } else {
        record.m_materialCount = 1;
        record.m_materials[0] = current;
        if (result != KindResult::kFilledKeepColour) {
            std::copy(current.m_colour, current.m_colour + 4, record.m_colour);
            record.m_firstTexture = current.m_textures[0].m_texture;
        }
    }
    return true;
}

} // namespace Orvane::Fwd
