#pragma once
// The spline deformer of an imported scene: the engine node that bends the object it hangs
// under along a spline. It holds the "Spline" input, the shift and delta envelopes, the
// control records the LightWave importer fills from the spline-deform plug-in (key and
// position of each control point) with the plug-in's length mode, and the spline entries
// of scene files that name their splines per span. The deformation itself runs in the
// renderer's deformer, which reads these and owns the trailing renderer fields. Main
// thread only.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

class SplineDeformerNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::SplineDeformerNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // One control point of the spline: the plug-in's key, a 64-bit value, the position and
    // a 3x3 orientation (rows).
    struct SplineControlRecord {
        int32_t m_key = 0;
        uint64_t m_value = 0;
        float m_position[3] = {0.0f, 0.0f, 0.0f};
        float m_orientation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    };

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
    // "Spline", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Shift Offset", "Shift Scale", "Delta X", "Delta Y",
    // "Delta Z".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The transform node's copy; the destination's control records become copies of this
    // node's, in order, it takes the length mode and the spline entries (their spline nodes
    // still those of the source), and its five envelopes share this node's keyframes.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    // Appends a copy of the record.
    void AddSplinePoint(const SplineControlRecord& record) { m_controlRecords.push_back(record); }
    uint32_t GetNumSplinePoints() const { return static_cast<uint32_t>(m_controlRecords.size()); }
    const std::vector<SplineControlRecord>& GetSplinePoints() const { return m_controlRecords; }
    // The plug-in's deformation length mode (0, 1 or 2).
    void SetLengthMode(int32_t mode) { m_lengthMode = mode; }
    int32_t GetLengthMode() const { return m_lengthMode; }

    void AddSplineEntry(const SplineEntry& entry) { m_splineEntries.push_back(entry); }
    uint32_t GetNumSplineEntries() const { return static_cast<uint32_t>(m_splineEntries.size()); }
    // Null when the index is out of range.
    SplineEntry* GetSplineEntry(uint32_t index)
    {
        return index < m_splineEntries.size() ? &m_splineEntries[index] : nullptr;
    }

    Scenegraph::NodeInput m_splineInput{"Spline", 1000};
    Scenegraph::Envelope m_shiftOffset{"Shift Offset", 0.0f};
    Scenegraph::Envelope m_shiftScale{"Shift Scale", 1.0f};
    Scenegraph::Envelope m_deltaX{"Delta X", 0.0f};
    Scenegraph::Envelope m_deltaY{"Delta Y", 0.0f};
    Scenegraph::Envelope m_deltaZ{"Delta Z", 0.0f};

    // Deforms before or after the object's subdivision, and at which level.
    int32_t m_afterSubdivision = 0;
    int32_t m_subdivisionLevel = 0;

    // The renderer's deformer fills and reads these.
    uint8_t m_rendererFlag = 0;
    std::vector<SplineControlRecord> m_rendererRecords;
    int32_t m_rendererValue = -1;

private:
    std::vector<SplineControlRecord> m_controlRecords;
    int32_t m_lengthMode = 0;
    std::vector<SplineEntry> m_splineEntries;
};

} // namespace Orvane::OrvaneResource
