#include "fwdfx/FwdPNMocapStreamResource.h"

#include "Core/System/PNMocapStream.h"
#include "Core/System/StringUtils.h"

#include <cstdio>

namespace Orvane::FwdFX {

FwdPNMocapStreamResource::~FwdPNMocapStreamResource() { delete m_stream; }

std::string FwdPNMocapStreamResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdPNMocapStreamResource::GetInfo() const
{
    if (!m_stream)
        return std::string();
    char text[96];
    std::snprintf(text, sizeof(text), "%d Frames, %.1f Seconds", static_cast<int32_t>(m_stream->GetNumFrames()),
                  m_stream->GetDuration());
    return text;
}

void FwdPNMocapStreamResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Mocap Stream", static_cast<int32_t>(GetId()));
}

bool FwdPNMocapStreamResource::Load(const std::string& path)
{
    delete m_stream;
    m_stream = nullptr;
    m_path = path;
    auto* stream = new Core::PNMocapStream();
    if (!stream->Load(path)) {
        delete stream;
        return false;
    }
    m_stream = stream;
    return true;
}

} // namespace Orvane::FwdFX
