#include "fwdfx/FwdKinectStreamResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "fwd/KinectStream.h"

#include <cstdio>
#include <optional>

namespace Orvane::FwdFX {

namespace KinectResourceDetail {

std::string InfoText(int32_t kind, uint32_t frames)
{
    const char* prefix = kind == Fwd::kKinectDevice1   ? "KINECT 1: "
                         : kind == Fwd::kKinectDevice2 ? "KINECT 2: "
                         : kind == Fwd::kKinectDevice4 ? "KINECT 4: "
                                                       : "";
    char text[64];
    std::snprintf(text, sizeof(text), "%s%d Frames", prefix, static_cast<int32_t>(frames));
    return text;
}

// The steps both stream kinds take: an offline load sets the project archive aside (for
// this thread, until the load returns), the file must exist, then the stream opens it.
template <typename Stream>
Stream* OpenStream(const std::string& path, bool offline)
{
    std::optional<Core::BaseFileStream::ScopedArchiveOverride> diskOnly;
    if (offline)
        diskOnly.emplace(nullptr);
    {
        Core::FileStream probe;
        if (!probe.Open(path))
            return nullptr;
        probe.Close();
    }
    auto* stream = new Stream();
    if (!stream->Open(path.c_str())) {
        delete stream;
        return nullptr;
    }
    return stream;
}

} // namespace KinectResourceDetail

// ---- depth stream ---------------------------------------------------------------------

FwdKinectStreamResource::~FwdKinectStreamResource() { delete m_stream; }

std::string FwdKinectStreamResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdKinectStreamResource::GetInfo() const
{
    if (!m_stream)
        return std::string();
    return KinectResourceDetail::InfoText(m_stream->GetDeviceKind(), m_stream->GetFrameCount());
}

void FwdKinectStreamResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Kinect Stream", static_cast<int32_t>(GetId()));
}

bool FwdKinectStreamResource::Load(const std::string& path, bool offline)
{
    delete m_stream;
    m_path = path;
    m_stream = KinectResourceDetail::OpenStream<Fwd::KinectStream>(path, offline);
    return m_stream != nullptr;
}

// ---- skeleton stream ------------------------------------------------------------------

FwdKinectSkeletonStreamResource::~FwdKinectSkeletonStreamResource() { delete m_stream; }

std::string FwdKinectSkeletonStreamResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

std::string FwdKinectSkeletonStreamResource::GetInfo() const
{
    if (!m_stream)
        return std::string();
    return KinectResourceDetail::InfoText(m_stream->GetDeviceKind(), m_stream->GetFrameCount());
}

std::string FwdKinectSkeletonStreamResource::GetNodeClassId() const
{
    switch (m_stream ? m_stream->GetDeviceKind() : 0) {
    case Fwd::kKinectDevice1:
        return kKinect1SkeletonNodeClassId;
    case Fwd::kKinectDevice2:
        return kKinect2SkeletonNodeClassId;
    case Fwd::kKinectDevice4:
        return kKinect4SkeletonNodeClassId;
    default:
        return FwdKinectStreamResource::kSourceNodeClassId;
    }
}

void FwdKinectSkeletonStreamResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Kinect Skeleton Stream", static_cast<int32_t>(GetId()));
}

bool FwdKinectSkeletonStreamResource::Load(const std::string& path, bool offline)
{
    delete m_stream;
    m_path = path;
    m_stream = KinectResourceDetail::OpenStream<Fwd::KinectSkeletonStream>(path, offline);
    return m_stream != nullptr;
}

} // namespace Orvane::FwdFX
