#include "devices/KinectManager.h"

namespace Orvane::Core {

namespace {
// Each class's instance pointer lives in this file together with the start-up instances:
// whatever reads a pointer links this file in, and with it the objects that set it.
Kinect1Manager* s_kinect1 = nullptr;
Kinect2Manager* s_kinect2 = nullptr;
Kinect4Manager* s_kinect4 = nullptr;
} // namespace

KinectManager::~KinectManager() = default;

Kinect1Manager::Kinect1Manager()
{
    s_kinect1 = this;
}

Kinect1Manager::~Kinect1Manager()
{
    if (s_kinect1 == this)
        s_kinect1 = nullptr;
}

Kinect1Manager* Kinect1Manager::GetInstance()
{
    return s_kinect1;
}

Kinect2Manager::Kinect2Manager()
{
    s_kinect2 = this;
}

Kinect2Manager::~Kinect2Manager()
{
    if (s_kinect2 == this)
        s_kinect2 = nullptr;
}

Kinect2Manager* Kinect2Manager::GetInstance()
{
    return s_kinect2;
}

Kinect4Manager::Kinect4Manager()
{
    s_kinect4 = this;
}

Kinect4Manager::~Kinect4Manager()
{
    if (s_kinect4 == this)
        s_kinect4 = nullptr;
}

Kinect4Manager* Kinect4Manager::GetInstance()
{
    return s_kinect4;
}

namespace {
// The start-up instances, made before the application's entry point in this order and
// destroyed at exit in the reverse order.
Kinect1Manager s_kinect1Instance;
Kinect2Manager s_kinect2Instance;
Kinect4Manager s_kinect4Instance;
} // namespace

} // namespace Orvane::Core
