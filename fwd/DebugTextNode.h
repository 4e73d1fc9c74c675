#pragma once
// The debug text engine node: draws, after the frame's passes, the log history (mode 0),
// the per-frame messages (mode 1, emptied as they are shown) or the names of the sound
// devices in use (mode 2) with the device's bitmap text, one line every 0.03 down from 0.9.

#include "Core/Math/Matrix.h"
#include "fwd/DebugTextBuffer.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class BitmapText;
}

namespace Orvane::Fwd {

class DebugTextNode;

class DebugTextRenderJob : public RenderJob {
public:
    explicit DebugTextRenderJob(DebugTextNode& node) : m_node(node) {}
    int32_t GetPriority() const override { return 500000; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    DebugTextNode& m_node;
};

class DebugTextNode : public Scenegraph::Node {
public:
    static constexpr int32_t kModeLog = 0;
    static constexpr int32_t kModePerFrame = 1;
    static constexpr int32_t kModeDeviceInfo = 2;

    DebugTextNode();
    ~DebugTextNode() override;

    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Queues this frame's lines and draws them; mode 1 then empties the per-frame buffer.
    void Render();
    // The lines this frame shows, positioned in the output's -1..1 coordinates.
    std::vector<DebugTextBuffer::Line> CollectLines() const;

    int32_t m_logMode = kModeLog;

private:
    DebugTextRenderJob* m_job = nullptr;
    D3D11::BitmapText* m_bitmapText = nullptr;
    DebugTextBuffer* m_perFrameBuffer = nullptr;
    DebugTextBuffer* m_logBuffer = nullptr;
    Core::Matrix4 m_world;
};

} // namespace Orvane::Fwd
