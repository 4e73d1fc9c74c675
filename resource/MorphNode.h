#pragma once
// The morph node: one weight envelope per morph target of the layer that its parent object
// node draws. The targets follow that layer: when the drawn layer changes, targets whose
// names the new layer still has keep their envelopes and keys, new names get a weight
// envelope at 0, and the rest are dropped. The renderer's morph node derives from it and
// blends the weighted morphs onto the mesh. Main thread only.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class ObjectLayer;
class ObjectNode;

class MorphNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::MorphNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // One morph target: its name and its weight envelope, named by the target name followed
    // by " Weight". The envelope reads its name from the record, so records stay where they
    // are made (the list holds them by pointer).
    struct MorphTarget {
        explicit MorphTarget(const std::string& name);
        MorphTarget(const MorphTarget&) = delete;
        MorphTarget& operator=(const MorphTarget&) = delete;

        std::string m_name;
        std::string m_weightName;
        Scenegraph::Envelope m_weight;
    };

    MorphNode();
    ~MorphNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // The transform node's reset, then the targets follow the parent's drawn layer.
    void ResetTransforms(Scenegraph::BaseNode* parent) override;
    // The transform envelopes, then every target's weight envelope in list order.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The transform node's copy; then the destination gets a target of each of this node's
    // names (added when missing) whose weight envelope shares this target's keyframes.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    // The renderer's morph node syncs its targets with the object it is about to deform.
    virtual void PrepareForObject(ObjectNode* objectNode) = 0;

    // Rebuilds the target list from the morphs of the layer that `node` draws when it is an
    // object node (no layer otherwise, which empties the list). Nothing changes while the
    // layer is the one the targets were built from and there is at least one target.
    void SyncTargets(Scenegraph::BaseNode* node);
    // Appends a target of that name unless one exists.
    void AddTarget(const std::string& name);
    // The weight envelope of the first target of exactly that name, or null.
    Scenegraph::Envelope* FindWeightEnvelope(const std::string& name);

    uint32_t GetTargetCount() const { return static_cast<uint32_t>(m_targets.size()); }
    // Null when the index is out of range.
    MorphTarget* GetTarget(uint32_t index) const { return index < m_targets.size() ? m_targets[index].get() : nullptr; }
    const ObjectLayer* GetSourceLayer() const { return m_sourceLayer; }

private:
    MorphTarget* FindTarget(const std::string& name) const;

    std::vector<std::unique_ptr<MorphTarget>> m_targets;
    const ObjectLayer* m_sourceLayer = nullptr; // not owned
};

} // namespace Orvane::OrvaneResource
