// The scene conversions of a mesh object: a Cinema 4D, FBX or Alembic scene that its bridge
// has read becomes one object with a layer per mesh, through the shared import passes.

#include "resource/Object.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "resource/ABCFile.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectImportWeights.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace Orvane::OrvaneResource {

namespace SceneConversion {

// Materials of a scene: one per scene material, made with the default settings, filled by
// the bridge, its loaded settings then taken from the working ones; one default material
// when the scene has none.
void AddMaterials(MaterialList& materials, uint32_t count, BaseObjectLoaderHandler* handler,
                  const std::function<void(uint32_t, Material&)>& fill)
{
    materials.reserve(materials.size() + std::max<uint32_t>(count, 1));
    if (count == 0) {
        materials.emplace_back().InitDefault(handler);
        return;
    }
    for (uint32_t m = 0; m < count; ++m) {
        Material& material = materials.emplace_back();
        material.InitDefault(handler);
        fill(m, material);
        MaterialSettings previous = material.m_loadedMaterial;
        material.m_loadedMaterial.CopyFrom(material.m_material);
        material.m_loadedMaterial.AddRefTextures();
        previous.ReleaseTextures();
    }
}

// The steps after a layer's polygon pass that every scene conversion shares: smoothing (or,
// when asked, tangents), mesh assembly and point normals.
void AssembleLayer(ImportPolygonList& polyList, std::vector<ImportPoint>& points, ObjectLayer& layer,
                   BaseObjectLoaderHandler& handler, uint32_t materialCount, bool tangents)
{
    const uint32_t pointCount = static_cast<uint32_t>(points.size());
    SortPolygonList(polyList);
    if (tangents)
        ComputeTangents(points.data(), pointCount);
    else
        ComputeSmoothingGroupNormals(points.data(), pointCount);
    uint32_t triangleOffset = 0;
    AssembleMeshes(polyList, points.data(), materialCount, layer, handler, false, false, triangleOffset);
    ComputePointNormals(pointCount, points.data(), polyList);
}

void FinishLayer(Object& object, ObjectLayer* layer, std::vector<ImportPoint>& points,
                 BaseObjectLoaderHandler& handler)
{
    const uint32_t pointCount = static_cast<uint32_t>(points.size());
    RemapMeshIndices(*layer, pointCount, points.data());
    if (handler.m_importSettings->m_retainVertexData != 0)
        BuildRetainedVertexData(*layer, pointCount, points.data(), handler);
    layer->Finalise();
    object.AddLayer(layer);
}

// Holds a reference on the scratch buffers for one conversion.
class ScratchReference {
public:
    ScratchReference() : m_pools(ObjectLoadTemporaryBuffers::GetInstance()) {}
    ~ScratchReference() { m_pools->Release(); }
    ScratchReference(const ScratchReference&) = delete;
    ScratchReference& operator=(const ScratchReference&) = delete;
    ObjectLoadTemporaryBuffers* operator->() const { return m_pools; }
    ObjectLoadTemporaryBuffers& operator*() const { return *m_pools; }

private:
    ObjectLoadTemporaryBuffers* m_pools;
};

} // namespace SceneConversion

void Object::AddImportWeight(ObjectLoadTemporaryBuffers& pools, ImportPoint& point, ImportMapRecord* record,
                             float weight)
{
    WeightBlock* block = point.m_weights;
    if (block)
        for (int32_t e = 0; e < std::min(block->m_count, WeightBlock::kMaxEntries); ++e)
            if (block->m_entries[e].m_record == record)
                return;
    if (!block) {
        block = pools.m_weightBlockBuffer.AllocateItem();
        std::memset(static_cast<void*>(block), 0, sizeof(WeightBlock));
        point.m_weights = block;
    }
    if (block->m_count >= WeightBlock::kMaxEntries)
        return;
    block->m_entries[block->m_count] = {record, weight, weight};
    ++block->m_count;
}

bool Object::LoadC4D(const std::string& path, BaseObjectLoaderHandler* handler, void*)
{
    if (!HasImportProperties(handler))
        return false;
    m_name = path;
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path)) {
        ORV_WARNING("Object") << "unable to open Cinema 4D file: " << path;
        return false;
    }
    C4DFile scene;
    if (!scene.Load(path, file) || scene.GetPolygonObjectCount() == 0)
        return false;
    return ConvertCinema4DScene(scene, handler);
}

bool Object::LoadFBX(const std::string& path, BaseObjectLoaderHandler* handler, void*)
{
    if (!HasImportProperties(handler))
        return false;
    m_name = path;
    m_path = path;
    Core::FileStream file;
    if (!file.Open(path)) {
        ORV_WARNING("Object") << "unable to open FBX file: " << path;
        return false;
    }
    const ObjectLoadOptions& options = *handler->m_importSettings;
    FBXFile scene;
    if (!scene.Load(path, file, options.m_triangulate != 0, options.m_axisConvert != 0) || scene.GetMeshCount() == 0)
        return false;
    return ConvertFbxScene(scene, handler);
}

bool Object::ConvertCinema4DScene(C4DFile& scene, BaseObjectLoaderHandler* handler)
{
    if (!HasImportProperties(handler))
        return false;
    const ObjectLoadOptions& options = *handler->m_importSettings;
    SceneConversion::AddMaterials(m_surfaces, scene.GetMaterialCount(), handler,
                                  [&](uint32_t m, Material& material) { scene.FillMaterial(m, material, handler); });
    const auto materialCount = static_cast<uint32_t>(m_surfaces.size());
    SceneConversion::ScratchReference pools;
    ImportPolygonList polyList;
    const float scale = options.m_sceneScale;
    const float zSign = options.m_flipZAxis != 0 ? -1.0f : 1.0f;
    for (uint32_t o = 0; o < scene.GetPolygonObjectCount(); ++o) {
        const C4DPolygonObject* source = scene.GetPolygonObject(o);
        if (!source)
            continue;
        pools->Reset();
        ObjectLayer* layer = handler->CreateObjectLayer(this);
        if (!layer)
            continue;
        layer->SetParentObject(this);
        layer->m_number = static_cast<int32_t>(o);
        layer->m_name = source->m_name;
        const uint32_t pointCount = source->GetPointCount();
        std::vector<ImportPoint> points(pointCount);
        for (uint32_t p = 0; p < pointCount; ++p) {
            const float* position = &source->m_points[static_cast<size_t>(p) * 3];
            points[p].m_position[0] = position[0] * scale;
            points[p].m_position[1] = position[1] * scale;
            points[p].m_position[2] = position[2] * scale * zSign;
        }
        layer->m_pointCount = pointCount;

        // Joint weights: a record per joint entry, and each weight that is not exactly 0
        // into the point's block, at most 20 a point.
        pools->BeginBoneNameTable();
        std::deque<ImportMapRecord> records;
        for (const C4DJointWeights& joint : source->m_jointWeights)
            records.emplace_back().m_name = joint.m_name;
        for (uint32_t p = 0; p < pointCount; ++p)
            for (size_t e = 0; e < source->m_jointWeights.size(); ++e) {
                const std::vector<float>& weights = source->m_jointWeights[e].m_weights;
                if (p < weights.size() && weights[p] != 0.0f)
                    AddImportWeight(*pools, points[p], &records[e], weights[p]);
            }

        AllocatePolygonList(polyList, source->m_polygonCount, source->m_cornerCount);
        scene.BuildPolygons(o, polyList, points.data(), *layer);
        scene.ApplyTags(o, polyList, points.data(), *layer);
        SceneConversion::AssembleLayer(polyList, points, *layer, *handler, materialCount, false);
        BuildBoneTable(pointCount, points.data(), pools->m_boneNames, pools->m_allowBoneNameAdditions);
        SceneConversion::FinishLayer(*this, layer, points, *handler);
    }
    return true;
}

bool Object::ConvertFbxScene(FBXFile& scene, BaseObjectLoaderHandler* handler)
{
    if (!HasImportProperties(handler))
        return false;
    const ObjectLoadOptions& options = *handler->m_importSettings;
    SceneConversion::AddMaterials(m_surfaces, scene.GetMaterialCount(), handler,
                                  [&](uint32_t m, Material& material) { scene.FillMaterial(m, material, handler); });
    const auto materialCount = static_cast<uint32_t>(m_surfaces.size());
    SceneConversion::ScratchReference pools;
    ImportPolygonList polyList;
    const float scale = options.m_sceneScale;
    const bool flipZ = options.m_flipZAxis != 0;
    for (uint32_t i = 0; i < scene.GetMeshCount(); ++i) {
        const FBXMesh* mesh = scene.GetMesh(i);
        if (!mesh)
            continue;
        pools->Reset();
        ObjectLayer* layer = handler->CreateObjectLayer(this);
        if (!layer)
            continue;
        layer->SetParentObject(this);
        layer->m_number = static_cast<int32_t>(i);
        layer->m_name = mesh->m_name;
        std::vector<ImportPoint> points;
        layer->m_pointCount = scene.BuildPoints(i, points, scale, flipZ);
        points.resize(layer->m_pointCount);
        AllocatePolygonList(polyList, mesh->m_polygonCount, mesh->m_cornerCount);
        scene.BuildPolygons(i, polyList, points.data(), *layer, options.m_flipUVs != 0, flipZ);
        SceneConversion::AssembleLayer(polyList, points, *layer, *handler, materialCount, mesh->HasCornerTangents());

        // Blend shapes: a morph per shape of every channel, scaled, z negated under flip Z.
        for (const FBXBlendShapeChannel& channel : mesh->m_blendShapeChannels)
            for (const FBXBlendShape& shape : channel.m_shapes) {
                BaseMorph* morph = handler->CreateMorph(layer);
                if (!morph)
                    continue;
                morph->m_name = shape.m_name;
                morph->m_pointCount = shape.m_pointCount;
                morph->m_points.assign(static_cast<size_t>(shape.m_pointCount) * 4, 0.0f);
                const size_t available = std::min<size_t>(shape.m_pointCount, shape.m_points.size() / 4);
                for (size_t j = 0; j < available; ++j) {
                    const float* in = &shape.m_points[j * 4];
                    float* out = &morph->m_points[j * 4];
                    out[0] = scale * in[0];
                    out[1] = scale * in[1];
                    out[2] = scale * in[2] * (flipZ ? -1.0f : 1.0f);
                    out[3] = in[3];
                }
                morph->Prepare();
                layer->m_morphs.push_back(morph);
            }
        SceneConversion::FinishLayer(*this, layer, points, *handler);
    }
    return true;
}

bool Object::ConvertAlembicScene(ABCFile& scene, BaseObjectLoaderHandler* handler)
{
    if (!HasImportProperties(handler))
        return false;
    const ObjectLoadOptions& options = *handler->m_importSettings;
    SceneConversion::AddMaterials(m_surfaces, scene.GetMaterialCount(), handler,
                                  [&](uint32_t m, Material& material) { scene.FillMaterial(m, material, handler); });
    const auto materialCount = static_cast<uint32_t>(m_surfaces.size());
    SceneConversion::ScratchReference pools;
    ImportPolygonList polyList;
    const bool flipZ = options.m_flipZAxis != 0;
    for (uint32_t i = 0; i < scene.GetMeshCount(); ++i) {
        const ABCMesh* mesh = scene.GetMesh(i);
        // A mesh without polygons makes no layer.
        if (!mesh || mesh->m_polygonCount == 0)
            continue;
        pools->Reset();
        ObjectLayer* layer = handler->CreateObjectLayer(this);
        if (!layer)
            continue;
        layer->SetParentObject(this);
        layer->m_number = static_cast<int32_t>(i);
        layer->m_name = mesh->m_name;
        std::vector<ImportPoint> points;
        layer->m_pointCount = scene.BuildPoints(i, points, options.m_sceneScale, flipZ);
        points.resize(layer->m_pointCount);
        AllocatePolygonList(polyList, mesh->m_polygonCount, mesh->m_cornerCount);
        scene.BuildPolygons(i, polyList, points.data(), *layer, options.m_flipUVs != 0, flipZ);
        scene.BuildAnimation(i, *layer, handler);
        SceneConversion::AssembleLayer(polyList, points, *layer, *handler, materialCount, false);
        SceneConversion::FinishLayer(*this, layer, points, *handler);
    }
    return true;
}

} // namespace Orvane::OrvaneResource
