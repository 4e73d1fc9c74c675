#include "FXBase/Resource/ArtnetRecordingResource.h"

#include "Core/System/StringUtils.h"

#include <cstdio>

namespace Orvane::FXBase {

namespace {
ArtnetRecordingResource::RecordingFunctions& Functions()
{
    static ArtnetRecordingResource::RecordingFunctions functions;
    return functions;
}
} // namespace

void ArtnetRecordingResource::SetRecordingFunctions(const RecordingFunctions& functions)
{
    Functions() = functions;
}

const ArtnetRecordingResource::RecordingFunctions& ArtnetRecordingResource::GetRecordingFunctions()
{
    return Functions();
}

ArtnetRecordingResource::~ArtnetRecordingResource()
{
    FreeRecording();
}

void ArtnetRecordingResource::FreeRecording()
{
    if (m_recording && Functions().m_destroy)
        Functions().m_destroy(m_recording);
    m_recording = nullptr;
}

std::string ArtnetRecordingResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_fileName);
    if (m_recording && Functions().m_getNumFrames) {
        char text[48];
        std::snprintf(text, sizeof(text), " : %d frames", static_cast<int32_t>(Functions().m_getNumFrames(m_recording)));
        name += text;
    }
    return name;
}

void ArtnetRecordingResource::ApplyToNode(Node* node)
{
    if (IsNodeOfClass(node, kPlaybackNodeClassId))
        SetupNodeProperty(node, "Artnet Recording File", static_cast<int32_t>(GetId()));
}

bool ArtnetRecordingResource::Load(const std::string& path)
{
    FreeRecording();
    const RecordingFunctions& functions = Functions();
    if (!functions.m_create || !functions.m_load || !functions.m_destroy)
        return false;
    m_recording = functions.m_create();
    if (!m_recording || !functions.m_load(m_recording, path)) {
        FreeRecording();
        return false;
    }
    m_fileName = path;
    return true;
}

} // namespace Orvane::FXBase
