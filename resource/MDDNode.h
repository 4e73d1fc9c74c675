#pragma once
// The point-cache playback node of an imported scene: the engine node that plays an MDD
// point cache on the object it hangs under. It keeps the path of its cache file, the file
// once loaded (shared, not owned here), how the cached positions blend into the object's,
// and the falloff that weights the cache's effect by distance: with falloff on, points
// near the node (or the node connected to "Falloff Node") within the "Falloff" radius
// take the cache, points further out keep their positions. Main thread only.

#include "Core/Math/Matrix.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {

class MDDFile;

class MDDNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::MDDNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // Blend modes: replace the positions in proportion to the weight, or add the cache's
    // offset from the rest positions to the current ones.
    static constexpr int32_t kBlendReplace = 0;
    static constexpr int32_t kBlendIntoDestination = 2;

    MDDNode();
    ~MDDNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Falloff Node" first, then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, then "Falloff".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The transform node's copy, then the file path, the blend and falloff settings and the
    // file reference.
    void CopyTo(Scenegraph::BaseNode* destination) override;

    void SetFilePath(const std::string& path) { m_filePath = path; }
    const std::string& GetFilePath() const { return m_filePath; }

    // Maps an object-space point to its weight space: a point whose image lies within
    // the unit sphere takes the cache in proportion to how near the centre it lies. With
    // falloff on, the inverse of (uniform scale by "Falloff" x the world matrix of the node
    // connected to "Falloff Node", or of this node when none is); with it off, the matrix
    // that sends every point to the origin, so every point takes the cache in full.
    Core::Matrix4 GetWeightTransform() const;

    // The loaded cache (not owned; null until loaded).
    MDDFile* m_mddFile = nullptr;
    int32_t m_blendMode = kBlendReplace;
    int32_t m_falloffEnabled = 0;
    double m_cacheStartTime = 0.0;
    Scenegraph::Envelope m_falloff{"Falloff", 1.0f};
    Scenegraph::NodeInput m_falloffNodeInput{"Falloff Node", 1000};

private:
    std::string m_filePath;
};

} // namespace Orvane::OrvaneResource
