#pragma once
// The point-cache playback node: the engine node that plays an MDD point cache, or a
// chunked MDD animation, on the object it hangs under. It holds the shared cache (an entry
// of the loader handler, not owned here), the playback envelopes and the blend settings,
// and answers which two cache frames to blend at a time and with what weight. The
// renderer's object node asks it while it updates its mesh.
//
// Units: "Playback Time" is in seconds, "Playback Offset" and "Loop Start" in frames at 25
// per second, "Playback Speed" in seconds of cache per second, "Falloff" the uniform scale
// of the falloff region. Main thread only.

#include "Core/Math/Matrix.h"
#include "resource/SharedEntry.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

class MDDChunkAnimation;
class MDDFile;

class MDDNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::MDDNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // Blend modes: 0 replaces the positions by the cache's; any other computes the falloff
    // matrix, and the renderer treats 2 (add the cache's offset from the rest positions) as
    // its own case.
    static constexpr int32_t kBlendReplace = 0;
    static constexpr int32_t kBlendIntoDestination = 2;
    // Cache frames per second of "Playback Offset" and "Loop Start".
    static constexpr float kFramesPerSecond = 25.0f;

    MDDNode();
    ~MDDNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Falloff Node", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Playback Speed", "Playback Offset", "Playback Time",
    // "Loop Start" and "Falloff".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The transform node's copy; the destination takes the point-cache entry, or this
    // node's chunk animation with the point cache cleared, and shares the keyframes of
    // "Playback Speed", "Playback Offset", "Playback Time" and "Loop Start" (and the file
    // path). "Falloff", the importer flag, the blend and loop modes are not copied.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    // Sets the point-cache entry and clears the chunk animation.
    void SetMDDFile(MDDFileEntry* entry);
    // Sets the chunk-animation entry and clears the point cache.
    void SetChunkAnimation(MDDChunkAnimationEntry* entry);
    MDDFileEntry* GetMDDFileEntry() const { return m_mddFile; }
    MDDChunkAnimationEntry* GetChunkAnimationEntry() const { return m_chunkAnimation; }
    // The object held by the entry, or null.
    MDDFile* GetMDDFile() const { return m_mddFile ? m_mddFile->m_object : nullptr; }
    MDDChunkAnimation* GetChunkAnimation() const { return m_chunkAnimation ? m_chunkAnimation->m_object : nullptr; }

    Scenegraph::Envelope* GetPlaybackSpeedEnvelope() { return &m_playbackSpeed; }
    Scenegraph::Envelope* GetPlaybackOffsetEnvelope() { return &m_playbackOffset; }

    // Rebuilds the "Playback Time" keyframe as the running sum of "Playback Speed": keys at
    // the speed's keys, samples between them (twenty a span, at least 0.04 s apart) and for
    // 10 s after the last, and a last key at 1000 s; each key's value is the left sum of the
    // speed up to its time. The envelope owns the new keyframe.
    void BuildPlaybackTimeSamples();

    // The two frames to blend at a time in seconds and the weight of the second. False,
    // with zeros, when there is nothing to play or the time falls before 0 without
    // looping. The point cache evaluates "Playback Time" here; the chunk animation (which
    // never loops) reads its current value.
    bool FindFrames(int32_t& frameA, int32_t& frameB, float& blend, float time);

    // The matrix that takes object space into the falloff region: with blend mode 0 every
    // element 0 but the last (1); otherwise the inverse of (uniform scale by "Falloff" x the
    // world matrix of the node connected to "Falloff Node", or of this node when none is).
    Core::Matrix4 GetFalloffMatrix(Core::Matrix4& out) const;

    // The cache file named by the imported scene (display only).
    void SetFilePath(const std::string& path) { m_filePath = path; }
    const std::string& GetFilePath() const { return m_filePath; }

    Scenegraph::NodeInput m_falloffNodeInput{"Falloff Node", 1};
    Scenegraph::Envelope m_playbackSpeed{"Playback Speed", 1.0f};
    Scenegraph::Envelope m_playbackOffset{"Playback Offset", 0.0f};
    Scenegraph::Envelope m_playbackTime{"Playback Time", 0.0f};
    Scenegraph::Envelope m_falloff{"Falloff", 100000000.0f};
    Scenegraph::Envelope m_loopStart{"Loop Start", 0.0f};
    // The "Flags" value of a LightWave scene's MDD plug-in section; stored, not read here.
    uint8_t m_importerFlag = 1;
    int32_t m_blendMode = kBlendReplace;
    // Not 0: the point cache loops.
    int32_t m_loopMode = 0;

private:
    MDDFileEntry* m_mddFile = nullptr;                    // not owned
    MDDChunkAnimationEntry* m_chunkAnimation = nullptr;   // not owned
    std::string m_filePath;
};

} // namespace Orvane::OrvaneResource
