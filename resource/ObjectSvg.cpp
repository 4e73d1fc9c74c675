// The object's SVG load: the drawing's fills and strokes as one flat layer.

#include "resource/Object.h"

#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectImportPasses.h"
#include "resource/ObjectImportWeights.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/SvgLoader.h"
#include "resource/SvgShapeSet.h"

#include <vector>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "Object";

// Shapes stack this far apart in depth (before the scene scale), later ones behind.
constexpr float kShapeDepthStep = -0.1f * 0.01f;
// SVG pixels to object units.
constexpr float kPixelSize = 0.01f;

} // namespace

// One layer "Layer1" (number 0) with one material "Default". The drawing is centred on the
// mean of its points, y turned up, one hundredth of a unit per pixel; each fill or stroke
// record lies 0.001 units behind the one before, all times the scene scale, z negated under
// flip Z.
bool Object::LoadSVG(const std::string& path, BaseObjectLoaderHandler* handler, void*)
{
    if (!handler || !handler->m_importSettings) {
        ORV_LOG_AT(2, kModule, __LINE__, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    const ObjectLoadOptions& options = *handler->m_importSettings;
    m_name = path;
    m_path = path;

    SvgShapeSet shapes;
    if (!LoadSvgShapes(shapes, path))
        return false;
    const uint32_t pointCount = shapes.m_points.GetCount();
    if (pointCount == 0)
        return false;

    Material& material = m_surfaces.emplace_back();
    material.InitDefault(handler);
    material.m_name = "Default";

    ObjectLoadTemporaryBuffers* pools = ObjectLoadTemporaryBuffers::GetInstance();
    pools->Reset();
    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer) {
        pools->Release();
        return false;
    }
    layer->SetParentObject(this);
    layer->m_number = 0;
    layer->m_name = "Layer1";

    double sumX = 0.0;
    double sumY = 0.0;
    for (uint32_t p = 0; p < pointCount; ++p) {
        sumX += shapes.m_points.At(p)->m_x;
        sumY += shapes.m_points.At(p)->m_y;
    }
    const float meanX = static_cast<float>(sumX / pointCount);
    const float meanY = static_cast<float>(sumY / pointCount);
    const float scale = options.m_sceneScale;
    const bool flipZ = options.m_flipZAxis != 0;
    std::vector<ImportPoint> points(pointCount);
    for (uint32_t r = 0; r < shapes.m_shapeRecords.GetCount(); ++r) {
        const SvgShapeRecord& record = *shapes.m_shapeRecords.At(r);
        const float z = static_cast<float>(r) * kShapeDepthStep * scale * (flipZ ? -1.0f : 1.0f);
        for (uint32_t p = record.m_firstPoint; p - record.m_firstPoint < record.m_pointCount && p < pointCount; ++p) {
            const SvgPoint& source = *shapes.m_points.At(p);
            points[p].m_position[0] = (source.m_x - meanX) * kPixelSize * scale;
            points[p].m_position[1] = (meanY - source.m_y) * kPixelSize * scale;
            points[p].m_position[2] = z;
        }
    }
    layer->m_pointCount = pointCount;

    const uint32_t triangleCount = shapes.m_triangles.GetCount();
    ImportPolygonList polyList;
    AllocatePolygonList(polyList, triangleCount, triangleCount * 3);
    layer->BuildPolygonsFromTriangles(polyList, shapes, points.data(), flipZ);
    SortPolygonList(polyList);
    ComputeSmoothingGroupNormals(points.data(), pointCount);
    uint32_t triangleOffset = 0;
    AssembleMeshes(polyList, points.data(), 1, *layer, *handler, false, false, triangleOffset);
    ComputePointNormals(pointCount, points.data(), polyList);
    RemapMeshIndices(*layer, pointCount, points.data());
    if (options.m_retainVertexData != 0)
        BuildRetainedVertexData(*layer, pointCount, points.data(), *handler);
    layer->Finalise();
    AddLayer(layer);
    pools->Release();
    return true;
}

} // namespace Orvane::OrvaneResource
