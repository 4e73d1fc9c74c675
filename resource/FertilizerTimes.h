#pragma once
// Fertilizer times: every point of a converted layer gets a time between 0 and 1, its edge
// steps from the nearest seed point divided by the largest such count. Seeds are the points
// whose fertilizer weight lies within 0.01 of 0 once negative weights are raised to 0;
// points no edge path reaches take the time of the nearest reached point in space.
//
// The flood's work queue is the one of the registered ObjectLoadTemporaryBuffers; the
// context holds a reference to them for its lifetime.

#include <cstdint>

namespace Orvane::OrvaneResource {

class ObjectLoadTemporaryBuffers;
struct ImportPoint;

class FertilizerContext {
public:
    FertilizerContext();
    // Releases the context's storage.
    ~FertilizerContext();
    FertilizerContext(const FertilizerContext&) = delete;
    FertilizerContext& operator=(const FertilizerContext&) = delete;

    float m_maxTime = 0.0f;
    ObjectLoadTemporaryBuffers* m_buffers;
};

// Fills every point's time (ImportPoint::m_growthTime), or leaves every point untouched when
// no point has a weight above -0.01.
void ComputeFertilizerTimes(FertilizerContext& context, ImportPoint* vertices, uint32_t vertexCount);
// Breadth-first relaxation from one point: each neighbour whose time is negative or more
// than one step above its neighbour's takes that time plus one.
void FloodFertilizerTimes(FertilizerContext& context, ImportPoint* start);

} // namespace Orvane::OrvaneResource
