#pragma once
// The spline deformer of an imported scene: the engine node that bends the object it hangs
// under along splines. Each spline entry names the spline node it follows and how the
// object's length maps onto it; the deformation itself runs in the renderer's deformer,
// which reads these entries. Main thread only.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class SplineDeformerNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::SplineDeformerNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // One spline the object follows: the spline node (not owned; null when the scene file
    // named none) and the span of the spline, 0 to 1 along it, that the object covers.
    struct SplineEntry {
        Scenegraph::BaseNode* m_splineNode = nullptr;
        float m_start = 0.0f;
        float m_end = 1.0f;
        // The object axis laid along the spline: 0 X, 1 Y, 2 Z.
        int32_t m_axis = 2;
    };

    SplineDeformerNode();
    ~SplineDeformerNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's copy, then the spline entries as they are (their spline nodes
    // still those of the source).
    void CopyTo(Scenegraph::BaseNode* destination) override;

    void AddSplineEntry(const SplineEntry& entry) { m_splineEntries.push_back(entry); }
    uint32_t GetNumSplineEntries() const { return static_cast<uint32_t>(m_splineEntries.size()); }
    // Null when the index is out of range.
    SplineEntry* GetSplineEntry(uint32_t index)
    {
        return index < m_splineEntries.size() ? &m_splineEntries[index] : nullptr;
    }

    // Deforms before or after the object's subdivision, and at which level.
    int32_t m_afterSubdivision = 0;
    int32_t m_subdivisionLevel = 0;

private:
    std::vector<SplineEntry> m_splineEntries;
};

} // namespace Orvane::OrvaneResource
