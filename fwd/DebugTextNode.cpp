#include "fwd/DebugTextNode.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "FXBase/Sound/BaseSoundDevice.h"
#include "d3d11/BitmapText.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

// One bitmap text for every debug text node.
D3D11::BitmapText* g_debugBitmapText = nullptr;

constexpr float kTopLine = 0.9f;
constexpr float kLineStep = 0.03f;

D3D11::BitmapText* AcquireBitmapText()
{
    if (g_debugBitmapText) {
        g_debugBitmapText->AddRef();
        return g_debugBitmapText;
    }
    auto* text = new D3D11::BitmapText();
    if (!text->Create("Courier New", 18)) {
        text->Release();
        return nullptr;
    }
    g_debugBitmapText = text;
    return text;
}

void ReleaseBitmapText(D3D11::BitmapText* text)
{
    if (text && text->Release() == 0 && text == g_debugBitmapText)
        g_debugBitmapText = nullptr;
}

} // namespace

void DebugTextRenderJob::Execute(RenderContext&, RenderManager&) { m_node.Render(); }

DebugTextNode::DebugTextNode()
    : m_job(new DebugTextRenderJob(*this))
    , m_bitmapText(AcquireBitmapText())
    , m_perFrameBuffer(DebugTextBuffer::AcquirePerFrameBuffer())
    , m_logBuffer(DebugTextBuffer::AcquireLogBuffer())
{
}

DebugTextNode::~DebugTextNode()
{
    ReleaseBitmapText(m_bitmapText);
    m_job->Release();
    DebugTextBuffer::ReleaseShared(m_perFrameBuffer);
    DebugTextBuffer::ReleaseShared(m_logBuffer);
}

void DebugTextNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled || !m_bitmapText)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    m_world = context.m_world;
    static_cast<RenderManager&>(sceneManager).AddPostRenderJob(context, m_job);
}

std::vector<DebugTextBuffer::Line> DebugTextNode::CollectLines() const
{
    std::vector<DebugTextBuffer::Line> lines;
    if (m_logMode == kModeDeviceInfo) {
        const FXBase::BaseSoundDevice* device = FXBase::BaseSoundDevice::GetInstance();
        if (!device)
            return lines;
        const std::string names[3] = {device->GetPlaybackDeviceName(), device->GetCaptureDeviceName(),
                                      device->GetAsioCaptureDeviceName()};
        static constexpr const char* kLabels[3] = {"Audio Playback Device: ", "Audio Capture Device: ",
                                                   "ASIO Capture Device: "};
        for (int i = 0; i < 3; ++i)
            if (!names[i].empty())
                lines.push_back(DebugTextBuffer::Line{kLabels[i] + names[i], kTopLine - kLineStep * static_cast<float>(i), 0.0f});
    } else {
        const DebugTextBuffer* buffer = m_logMode == kModePerFrame ? m_perFrameBuffer : m_logBuffer;
        if (buffer)
            lines = DebugTextBuffer::LayOutLines(buffer->GetText(), kTopLine, kLineStep);
    }
    // Each line starts at (-0.95, y, 0) in the node's frame.
    for (DebugTextBuffer::Line& line : lines) {
        const Core::Vector3 at = Core::TransformPoint(Core::Vector3(-0.95f, line.m_y, 0.0f), m_world);
        line.m_x = at.x;
        line.m_y = at.y;
    }
    return lines;
}

void DebugTextNode::Render()
{
    DebugTextBuffer::RegisterListener();
    if (m_bitmapText) {
        const float size = std::min(m_transform[kScaleX].GetValue(), m_transform[kScaleY].GetValue());
        const Core::Colour white(1.0f, 1.0f, 1.0f, 1.0f);
        for (const DebugTextBuffer::Line& line : CollectLines())
            m_bitmapText->AddText(line.m_text.c_str(), Core::Vector2(line.m_x, line.m_y), size, white);
        m_bitmapText->Render();
    }
    if (m_logMode == kModePerFrame && m_perFrameBuffer)
        m_perFrameBuffer->Clear();
}

} // namespace Orvane::Fwd
