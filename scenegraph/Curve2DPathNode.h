#pragma once
// The engine base of the 2D curve path node: it owns the two arrays the generated ribbon is
// built from, the number of segments each curve piece is divided into (set by the framework
// node), and a pointer to the curve whose envelopes it lists as its own. The renderer's node
// adds the curve, the generator effect and the drawing.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::Scenegraph {

class Editable2DCurve;

class Curve2DPathNode : public BaseNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::Curve2DPathNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    Curve2DPathNode();
    ~Curve2DPathNode() override;

    uint64_t GetTypeId() const override;
    // The curve's envelopes (none without a curve).
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    // Sampled curve positions and their normals, two floats each.
    std::vector<float> m_points;
    std::vector<float> m_normals;
    // Segments per curve piece; at least 1.
    int32_t m_segmentCount = 1;
    // Not owned: the renderer's node points it at its embedded curve.
    Editable2DCurve* m_curve = nullptr;
};

} // namespace Orvane::Scenegraph
