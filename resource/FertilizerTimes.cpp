#include "resource/FertilizerTimes.h"

#include "Core/System/Log.h"
#include "resource/ImportRecords.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include <algorithm>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "ObjectLoaderFertilizer";

} // namespace

FertilizerContext::FertilizerContext() : m_buffers(ObjectLoadTemporaryBuffers::GetInstance()) {}

FertilizerContext::~FertilizerContext() { m_buffers->Release(); }

void FloodFertilizerTimes(FertilizerContext& context, ImportPoint* start)
{
    Core::DynamicArray<ImportPoint*>& queue = context.m_buffers->m_workQueue;
    queue.Clear();
    queue.PushBack(start);
    for (uint32_t r = 0; r < queue.GetCount(); ++r) {
        ImportPoint* point = *queue.At(r);
        const float next = point->m_growthTime + 1.0f;
        for (const NeighbourLink* adj = point->m_neighbours; adj; adj = adj->m_next) {
            if (!adj->m_pAdjacency) {
                ORV_ASSERT(kModule, adj->m_pAdjacency) << "Invalid adjacency";
                continue;
            }
            ImportPoint* neighbour = adj->m_pAdjacency;
            if (neighbour->m_growthTime < 0.0f || neighbour->m_growthTime > next) {
                neighbour->m_growthTime = next;
                neighbour->m_predecessor = point;
                context.m_maxTime = std::max(context.m_maxTime, next);
                queue.PushBack(neighbour);
            }
        }
    }
    queue.Clear();
}

void ComputeFertilizerTimes(FertilizerContext& context, ImportPoint* vertices, uint32_t vertexCount)
{
    const bool anyWeight = std::any_of(vertices, vertices + vertexCount,
                                       [](const ImportPoint& v) { return v.m_growth > -0.01f; });
    if (!anyWeight)
        return;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ImportPoint& v = vertices[i];
        if (v.m_growth < 0.0f)
            v.m_growth = 0.0f;
        v.m_predecessor = nullptr;
        v.m_growthTime = (v.m_growth > -0.01f && v.m_growth < 0.01f) ? 0.0f : -1.0f;
    }
    context.m_maxTime = 0.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
        if (vertices[i].m_growthTime == 0.0f)
            FloodFertilizerTimes(context, &vertices[i]);
    context.m_maxTime = 0.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
        context.m_maxTime = std::max(context.m_maxTime, vertices[i].m_growthTime);
    if (!(context.m_maxTime > 0.0f))
        return;

    // Points no edge path reached start from the nearest reached point.
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ImportPoint& v = vertices[i];
        if (!(v.m_growthTime < -0.99f))
            continue;
        const ImportPoint* nearest = nullptr;
        float best = 100000.0f;
        for (uint32_t j = 0; j < vertexCount; ++j) {
            const ImportPoint& c = vertices[j];
            if (!(c.m_growthTime > -0.1f))
                continue;
            const float dx = c.m_position[0] - v.m_position[0];
            const float dy = c.m_position[1] - v.m_position[1];
            const float dz = c.m_position[2] - v.m_position[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < best) {
                best = d2;
                nearest = &c;
            }
        }
        if (nearest) {
            v.m_growthTime = nearest->m_growthTime;
            FloodFertilizerTimes(context, &v);
        }
    }
    if (!(context.m_maxTime > 0.0f))
        return;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        ImportPoint& v = vertices[i];
        if (v.m_growthTime < -0.99f)
            v.m_growthTime = context.m_maxTime;
        v.m_growthTime /= context.m_maxTime;
    }
}

} // namespace Orvane::OrvaneResource
