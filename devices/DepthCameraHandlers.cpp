#include "devices/DepthCameraHandlers.h"

#include "devices/KinectManager.h"

namespace Orvane::D3D11 {

namespace {
// Bodies a manager tracks. Skeletons exist only while a manager runs a device; the player
// starts none and no skeleton source is wired to the managers, so the slots stay empty.
int32_t TrackedBodies(const Core::KinectManager* /*manager*/)
{
    return 0;
}
} // namespace

Kinect1Handler::~Kinect1Handler() = default;

void Kinect1Handler::Start()
{
    m_started = true;
}

Kinect2Handler::~Kinect2Handler() = default;

void Kinect2Handler::Start()
{
}

void Kinect2Handler::UpdateBodies()
{
    m_bodyCount = TrackedBodies(Core::Kinect2Manager::GetInstance());
}

Kinect4Handler::~Kinect4Handler() = default;

void Kinect4Handler::Start()
{
}

void Kinect4Handler::UpdateBodies()
{
    m_bodyCount = TrackedBodies(Core::Kinect4Manager::GetInstance());
}

Realsense2Handler::~Realsense2Handler() = default;
Realsense2StreamerHandler::~Realsense2StreamerHandler() = default;

} // namespace Orvane::D3D11
