#include "devices/KinectManager.h"

#include <gtest/gtest.h>

namespace Orvane::Core {
namespace {

// Nothing in the test program makes a manager: the pointers were set by the start-up
// instances, before the entry point ran.
TEST(KinectManagerTest, StartUpMakesOneIdleManagerPerGeneration)
{
    ASSERT_NE(Kinect1Manager::GetInstance(), nullptr);
    ASSERT_NE(Kinect2Manager::GetInstance(), nullptr);
    ASSERT_NE(Kinect4Manager::GetInstance(), nullptr);
    const KinectManager* managers[] = {Kinect1Manager::GetInstance(), Kinect2Manager::GetInstance(),
                                       Kinect4Manager::GetInstance()};
    for (const KinectManager* manager : managers) {
        EXPECT_FALSE(manager->IsRunning());
        EXPECT_EQ(manager->GetDeviceCount(), 0);
    }
    const Kinect1Manager* kinect1 = Kinect1Manager::GetInstance();
    EXPECT_EQ(kinect1->GetColourWidth(), 640);
    EXPECT_EQ(kinect1->GetColourHeight(), 480);
    EXPECT_EQ(kinect1->GetDepthWidth(), 640);
    EXPECT_EQ(kinect1->GetDepthHeight(), 480);
}

} // namespace
} // namespace Orvane::Core
