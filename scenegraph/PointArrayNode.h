#pragma once
// A transform node that carries an array of points, each with a position, a rotation
// (pitch, heading, bank in radians) and a scale, in the node's own space. Tracking and
// cloning nodes fill it; spline nodes take its points as theirs.

#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class PointArrayNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::PointArrayNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    struct Point {
        Core::Vector3 m_position;
        // Pitch, heading, bank, in the argument order of RotationHPB.
        Core::Vector3 m_rotation;
        Core::Vector3 m_scale{1.0f, 1.0f, 1.0f};
    };

    PointArrayNode() = default;
    ~PointArrayNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    void AddPoint(const Point& point) { m_points.PushBack(point); }
    void ClearPoints() { m_points.Clear(); }
    uint32_t GetNumPoints() const { return m_points.GetCount(); }
    // The caller keeps the index below the count.
    const Point& GetPoint(uint32_t index) const { return *m_points.At(index); }

private:
    Core::DynamicArray<Point> m_points;
};

} // namespace Orvane::Scenegraph
