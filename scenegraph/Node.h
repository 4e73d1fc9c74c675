#pragma once
// The engine node with a transform: position, rotation (heading, pitch, bank) and scale,
// each an animatable envelope, applied about a pivot, inherited from the parent according
// to the inheritance mask, optionally aimed at a target node, replaced by another node's
// local transform, modified by transform-modifier nodes or driven by a baked matrix
// track. Cameras, lights, objects and most visible engine nodes derive from it; the
// engine scene's root is one.
//
// Matrices are row-major and used with row vectors: a point p maps to p x M, and A x B
// applies A first. Rotations are RotationHPB(pitch, heading, bank) = Rz(bank) x
// Rx(pitch) x Ry(heading), in radians.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvane::Scenegraph {

// A baked matrix track from a scene file: frames at a frame rate, looping.
class BakedTransformTrack {
public:
    BakedTransformTrack();
    ~BakedTransformTrack();
    BakedTransformTrack(const BakedTransformTrack&) = delete;
    BakedTransformTrack& operator=(const BakedTransformTrack&) = delete;

    // Takes ownership of `frames` (allocated with new[]) and copies the first frame into
    // the rest matrix.
    void SetFrames(Core::Matrix4* frames, uint32_t count, float rate, int32_t id);
    // Copies the rest matrix and, when there are frames, a copy of them with rate and id.
    void CopyInto(BakedTransformTrack& destination) const;
    // current := the blend of the two frames around time x rate, looping over the
    // frames; the rest matrix with fewer than two frames.
    void Evaluate(double time);

    uint64_t m_reserved = 0;
    NodeInput m_input{1000};
    Core::Matrix4 m_current;
    Core::Matrix4 m_rest;
    Core::Matrix4* m_frames = nullptr;
    float m_frameRate = 25.0f;
    int32_t m_id = 0;
    uint32_t m_frameCount = 0;
};

class Node : public BaseNode {
public:
    static constexpr uint64_t kTypeId = NodeTypePrime("Scenegraph::Node");

    // Transform envelope indices.
    enum TransformChannel : uint32_t {
        kPositionX,
        kPositionY,
        kPositionZ,
        kRotationHeading,
        kRotationPitch,
        kRotationBank,
        kScaleX,
        kScaleY,
        kScaleZ,
        kNumTransformChannels
    };

    // Apply modes of a node connected to another node's "Transform Modifiers".
    static constexpr int32_t kApplyMultiplyAfter = 1;
    static constexpr int32_t kApplyMultiplyBefore = 2;

    Node();
    ~Node() override;

    // --- overrides of the node base ----------------------------------------------------
    uint64_t GetTypeId() const override;
    // A plain transform node; a derived class without a clone of its own is reported.
    Core::BaseNode* CreateClone() override;
    void ResetTransforms(BaseNode* parent) override;
    uint32_t GetInputs(InputList& out) override;
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    void EvaluateEnvelopes(RenderContext& context, double time, int32_t extra) override;
    void ComputeTransform(RenderContext& context, BaseNode* parent) override;
    void GetLocalBounds(Core::BoundingBox& out) override;
    void CopyTo(BaseNode* destination) override;
    Core::Matrix4 GetInheritedTransform(BaseNode* parent) override;
    // 0: the switches, input counts, matrices and envelopes; 1: the envelopes' tracks;
    // 2: the tracks' keys.
    void PrefetchFrameFields(uint32_t level) override;

    // --- added operations --------------------------------------------------------------
    // The local matrix from the envelopes (or the baked track), with partial inheritance
    // and the local override applied.
    virtual void ComputeLocalTransform(BaseNode* parent);
    // Pivot matrix from the pivot rotation and position, and its inverse.
    virtual void UpdateOffsetMatrix();

    // --- access ------------------------------------------------------------------------
    // i from 0 to 8 in the order of TransformChannel; null beyond.
    Envelope* GetTransformEnvelope(uint32_t i) { return i < kNumTransformChannels ? &m_transform[i] : nullptr; }
    Envelope* GetWorldPositionEnvelope(uint32_t i) { return i < 3 ? &m_worldPosition[i] : nullptr; }
    // Made on first use: only nodes aligned to a heading source have one.
    Envelope& GetAlignmentEnvelope();
    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetIdText(const char* text) { m_idText = text ? text : ""; }
    void SetIdText(int32_t id);
    const std::string& GetIdText() const { return m_idText; }
    // A second identification some scene files give a node (empty for most).
    const std::string& GetAlternativeIdText() const { return m_extraText; }
    void SetPivotPosition(float x, float y, float z) { m_pivotPosition = Core::Vector3(x, y, z); }
    // Heading, pitch, bank in radians; the caller then runs UpdateOffsetMatrix.
    void SetPivotRotation(float heading, float pitch, float bank) { m_pivotRotation = Core::Vector3(heading, pitch, bank); }
    Node* GetMotionSourceNode() const { return m_motionSourceNode; }
    const int32_t* GetSpringSettings() const { return m_springSettings; }

    NodeInput& GetTransformModifiersInput() { return m_transformModifiersInput; }
    NodeInput& GetLocalTransformOverrideInput() { return m_localTransformOverrideInput; }
    NodeInput& GetTargetNodeInput() { return m_targetNodeInput; }

    // --- baked tracks ------------------------------------------------------------------
    BakedTransformTrack* GetOrAddBakedTrack(int32_t id);
    BakedTransformTrack* FindBakedTrack(int32_t id) const;
    // Selects the last track with that id; track 0 when none has it.
    void SelectBakedTrack(int32_t id);
    uint32_t GetNumBakedTracks() const { return m_bakedTracks.GetCount(); }
    BakedTransformTrack* GetBakedTrack(uint32_t index) const
    {
        return index < m_bakedTracks.GetCount() ? m_bakedTracks.At(index) : nullptr;
    }

    // --- data --------------------------------------------------------------------------
    // Declared in the order of the frame's reads: the switches and links every update
    // tests, the inputs whose connection counts it reads, the matrices it composes and
    // the envelopes it evaluates; what only loading, copying and the importers use comes
    // last.
public:
    uint32_t m_useBakedTrack = 0;
    uint32_t m_selectedBakedTrack = 0;
    // Drives this node's transform envelopes through the channel map.
    Node* m_motionSourceNode = nullptr;
    BaseNode* m_targetNode = nullptr;
    // When set, the heading follows its accumulated world heading and the pitch the
    // alignment envelope.
    BaseNode* m_headingSourceNode = nullptr;
    // When set, the bank follows its accumulated world bank.
    BaseNode* m_bankSourceNode = nullptr;
    // Pitch, heading, bank; scale; position used for the last local matrix.
    Core::Vector3 m_evaluatedRotation;
    Core::Vector3 m_evaluatedScale;
    Core::Vector3 m_evaluatedPosition;

protected:
    Core::InlineList<BakedTransformTrack*, 1> m_bakedTracks;
    NodeInput m_transformModifiersInput{"Transform Modifiers", 1000};
    NodeInput m_localTransformOverrideInput{"Local Transform Override", 1000};
    NodeInput m_targetNodeInput{"Target Node", 1000};

public:
    // The four matrices of the local transform fill four whole cache lines.
    alignas(64) Core::Matrix4 m_localMatrix;
    // The part of the parent's transform the node inherits.
    Core::Matrix4 m_inheritedMatrix;
    Core::Matrix4 m_pivotInverse;
    Core::Matrix4 m_pivotMatrix;

protected:
    Envelope m_transform[kNumTransformChannels];
    // Their defaults follow the world position at every transform computation.
    Envelope m_worldPosition[3];

public:
    Core::Matrix4 m_auxMatrix;
    Core::Vector3 m_pivotPosition;
    // Heading, pitch, bank in radians.
    Core::Vector3 m_pivotRotation;
    std::string m_name;
    std::string m_idText;
    std::string m_extraText;
    // Scene-file identification, stored and copied for the importers.
    std::string m_fileTexts[2];
    int32_t m_itemId = -1;
    int32_t m_parentItemId = -1;
    int32_t m_targetItemId = 0;
    int32_t m_referenceItemId = 0;
    // 1 multiply after, 2 multiply before, anything else replace.
    int32_t m_transformModifierApplyMode = 0;
    BaseNode* m_fileParentNode = nullptr;
    int32_t m_extraItemId = -1;
    int32_t m_channelMap[kNumTransformChannels];
    float m_channelScale[kNumTransformChannels];
    // Degrees for the rotation channels.
    float m_channelOffset[kNumTransformChannels];
    float m_channelTimeOffset = 0.0f;
    int32_t m_springSettings[3] = {0, 0, 0};
    BaseNode* m_springSecondNode = nullptr;
    // Scene-file references the importers set and the engine copies of an imported scene
    // take over: the goal an IK chain reaches for, the pole that orients it, and the node
    // whose position this one takes.
    BaseNode* m_ikGoalNode = nullptr;
    BaseNode* m_poleNode = nullptr;
    BaseNode* m_positionNode = nullptr;

protected:
    std::unique_ptr<Envelope> m_alignmentEnvelope;

private:
    // Builds the alignment track from the distance the node travels (heading source).
    void BuildAlignmentKeyframe(BaseNode* parent);
};

} // namespace Orvane::Scenegraph
