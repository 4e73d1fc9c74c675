#pragma once
// The job that remaps the first render layer's colour picture for the screen projection
// nodes: one job object is shared by all of them and queued at most once per frame after
// the alpha pass; each node that wants its mapping appends itself to the job's list. When it
// runs, every listed node draws its mapping of the same (unmapped) picture into one new
// picture, which starts black and then becomes the layer's colour target.

#include "Core/System/DynamicArray.h"
#include "fwd/RenderJob.h"

#include <cstdint>

namespace Orvane::Fwd {

class ScreenProjectionNode;

class ScreenProjectionRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 100000;

    ScreenProjectionRenderJob();
    ~ScreenProjectionRenderJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    // The job shared by every screen projection node, with one reference more (made by the
    // first caller); Release gives the reference back and clears the shared job with the
    // last one.
    static ScreenProjectionRenderJob* AcquireShared();
    static void ReleaseShared(ScreenProjectionRenderJob* job);

    // Appends the node to this frame's list.
    void AddNode(ScreenProjectionNode* node);
    // Drops every entry of the node (a node going away while the job is queued).
    void RemoveNode(ScreenProjectionNode* node);
    void ClearNodes() { m_nodes.Clear(); }
    uint32_t GetNodeCount() const { return m_nodes.GetCount(); }
    ScreenProjectionNode* GetNode(uint32_t index) const { return *m_nodes.At(index); }

private:
    Core::DynamicArray<ScreenProjectionNode*> m_nodes;
};

} // namespace Orvane::Fwd
