#pragma once
// The morph controller under a mesh node: a list of morph targets of the mesh's layer with
// their current weights, applied to the deformed positions by the deform effect's "ApplyMorph"
// pass, one pass per target of non-zero weight. The mesh node calls the preparation hook
// before it asks for the weights.

#include "scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseShader;
class Morph;
class ObjectNode;
class RenderContext;

class MorphNode : public Scenegraph::Node {
public:
    struct Target {
        Morph* m_morph = nullptr; // not owned: the layer owns its morphs
        float m_weight = 0.0f;
    };

    MorphNode();
    ~MorphNode() override;

    // Called with the mesh node before the weights are read; the controller brings its
    // targets and weights up to date here. Nothing here.
    virtual void PrepareMorph(ObjectNode& node, RenderContext& context);
    // True when a target with a GPU buffer has a non-zero weight.
    virtual bool HasActiveWeights() const;
    // Runs "ApplyMorph" of the effect on the positions in place, once per active target
    // ("MORPHPOINTBUFFER", "MORPHWEIGHT", "VERTEXBUFFER" = the deform context's source
    // positions, "RWVERTEXBUFFER" = the positions, "POINTCOUNT"). Nothing without the effect,
    // its technique or the positions.
    virtual void ApplyMorph(RenderContext& context, D3D11::StructuredBuffer* positions, BaseShader* effect);

    void AddTarget(Morph* morph, float weight) { m_targets.push_back({morph, weight}); }
    std::vector<Target>& GetTargets() { return m_targets; }

private:
    std::vector<Target> m_targets;
};

} // namespace Orvane::Fwd
