// Object layer records (the layers of object cache files) read into a layer of an object
// with two materials, through a loader handler of plain objects; then finalised, and every
// corner, weight range and animation corner followed to what it names.
#include "fuzz/FuzzTarget.h"

#include "Core/System/MemStream.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/PointLevelAnimation.h"

#include <vector>

namespace LayerRecordFuzz {

// What the reads add up to, kept so that they are not optimised away.
volatile float g_sink = 0.0f;

class PlainMorph : public Orvane::OrvaneResource::BaseMorph {
public:
    void Prepare() override {}
};

class PlainHandler : public Orvane::OrvaneResource::BaseObjectLoaderHandler {
public:
    Orvane::OrvaneResource::BaseMorph* CreateMorph(Orvane::OrvaneResource::ObjectLayer*) override
    {
        return new PlainMorph();
    }
};

float Walk(const Orvane::OrvaneResource::ObjectLayer& layer)
{
    float sum = 0.0f;
    const Orvane::OrvaneResource::PolygonContainer& polygons = layer.m_polygons;
    for (uint32_t p = 0; p < polygons.GetPolygonCount(); ++p)
        for (uint32_t c = 0; c < polygons.GetPolygon(p).m_numVertices; ++c)
            sum += layer.m_vertices[polygons.GetIndices(p)[c]].m_position[0];
    for (const Orvane::OrvaneResource::WeightMapList& range : layer.m_weightMapLists)
        for (uint32_t e = 0; e < range.m_count; ++e)
            sum += layer.m_weightMapEntries[range.m_offset + e].m_weight;
    if (const Orvane::OrvaneResource::PointLevelAnimation* animation = layer.m_pointLevelAnimation)
        for (const int32_t point : animation->m_cornerPointIndices)
            sum += animation->m_positions[static_cast<size_t>(point) * 3];
    return sum;
}

} // namespace LayerRecordFuzz

ORVANE_FUZZ_TARGET(layer_record)
{
    std::vector<uint8_t> copy(data, data + size);
    Orvane::Core::MemStream stream;
    stream.Attach(copy.data(), copy.size(), 0);
    auto* object = new Orvane::OrvaneResource::Object();
    object->GetSurfaces().resize(2);
    auto* handler = new LayerRecordFuzz::PlainHandler();
    bool ok = false;
    {
        Orvane::OrvaneResource::ObjectLayer layer(object);
        ok = layer.ReadRecord(stream, *handler);
        if (ok) {
            layer.Finalise();
            LayerRecordFuzz::g_sink = LayerRecordFuzz::g_sink + LayerRecordFuzz::Walk(layer);
        }
    }
    handler->Release();
    object->Release();
    return ok;
}
