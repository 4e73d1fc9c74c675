#pragma once
// The engine base of the image post effects. A post effect does not draw where it is
// visited: it queues an entry with the render manager, which replays the entry (calling
// Process) for the entry's render layer at the entry's phase. The effects grow from here.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class RenderContext;
class RenderManager;

class BasePostProcessNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BasePostProcessNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    BasePostProcessNode();
    ~BasePostProcessNode() override;

    uint64_t GetTypeId() const override;
    // A transform reset counts as a settings change.
    void ResetTransforms(Scenegraph::BaseNode* parent) override;

    // The replay of the node's post-process entry; nothing here.
    virtual void Process(RenderContext& context, RenderManager& renderManager);

    // Applies the effect to a texture outside the layers (a node that owns a texture runs
    // the post effects below it this way). `target` is a target borrowed from the
    // render-target cache; an effect that renders into another borrowed target gives the
    // old one back and stores the new one in `target`. Nothing here: the texture stays.
    virtual void Apply(D3D11::RenderTarget*& target, RenderContext& context);

    // Set to 1 by the framework node when the node's settings, time range or active state
    // changed, and by a transform reset; the consumer (the effect itself, or the
    // image-processing node it hangs below) clears it once it has taken the change into account.
    uint8_t m_settingsChanged = 0;
};

} // namespace Orvane::Fwd
