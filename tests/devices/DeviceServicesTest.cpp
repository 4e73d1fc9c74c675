#include "LogCapture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "devices/DepthCameraHandlers.h"
#include "devices/DeviceServices.h"
#include "devices/HeadMountedDisplays.h"
#include "devices/TrackingConnections.h"

#include <gtest/gtest.h>

namespace Orvane::Test {

class DeviceServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Devices::RegisterDeviceServices(); }
    void TearDown() override
    {
        delete m_device;
        D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
    }
    D3D11::RenderDevice* m_device = new D3D11::RenderDevice();
};

TEST_F(DeviceServicesTest, DisplaysFailTheirInitialisation)
{
    struct Case {
        int32_t kind;
        int32_t result;
        bool oculusLog;
    };
    for (const Case& c : {Case{0, 1, true}, Case{1, 1, false}, Case{2, 3, false}}) {
        SCOPED_TRACE(c.kind);
        Orvane::Test::LogCapture cap;
        EXPECT_EQ(m_device->CreateHMD(c.kind), c.result);
        EXPECT_EQ(cap.Contains("Failed to initialize libOVR."), c.oculusLog);
        EXPECT_EQ(m_device->GetHMD(), nullptr);
    }
    D3D11::OpenVR openVR;
    EXPECT_FALSE(openVR.Initialise());
    EXPECT_FALSE(openVR.Open());
}

TEST_F(DeviceServicesTest, DepthCamerasStartIdle)
{
    EXPECT_TRUE(m_device->StartKinect1());
    auto* kinect1 = dynamic_cast<D3D11::Kinect1Handler*>(m_device->GetKinect1Handler());
    ASSERT_NE(kinect1, nullptr);
    EXPECT_TRUE(kinect1->IsStarted());
    EXPECT_TRUE(m_device->StartKinect2());
    EXPECT_TRUE(m_device->StartKinect4());
    EXPECT_TRUE(m_device->StartRealsense2());
    EXPECT_NE(m_device->GetRealsense2Handler(), nullptr);
    EXPECT_TRUE(m_device->BeginFrame());
    m_device->EndFrame();
    auto* kinect2 = dynamic_cast<D3D11::Kinect2Handler*>(m_device->GetKinect2Handler());
    ASSERT_NE(kinect2, nullptr);
    EXPECT_EQ(kinect2->GetBodyCount(), 0) << "the start-up manager has no device";
    EXPECT_TRUE(m_device->StopKinect1());
    EXPECT_TRUE(m_device->StopRealsense2());
    EXPECT_EQ(m_device->GetKinect1Handler(), nullptr);
    EXPECT_EQ(m_device->GetRealsense2Handler(), nullptr);
}

TEST_F(DeviceServicesTest, ConnectionListsAreEmptyAndSteppedEachFrame)
{
    auto* neuron = dynamic_cast<Core::PerceptionNeuronConnectionList*>(m_device->GetPerceptionNeuronConnections());
    auto* blacktrax = dynamic_cast<Core::BlacktraxReaderList*>(m_device->GetBlacktraxReaders());
    ASSERT_NE(neuron, nullptr);
    ASSERT_NE(blacktrax, nullptr);
    EXPECT_NE(m_device->GetXSensReaders(), nullptr);
    EXPECT_NE(m_device->GetEnlivenConnections(), nullptr);
    EXPECT_EQ(neuron->GetConnectionCount(), 0u);
    for (int frame = 0; frame < 2; ++frame) {
        m_device->BeginFrame();
        m_device->EndFrame();
    }
    EXPECT_EQ(neuron->GetUpdateCount(), 2u);
    EXPECT_EQ(blacktrax->GetUpdateCount(), 2u);
    EXPECT_FALSE(Core::NatNetManager::GetInstance()->IsRunning());
    EXPECT_EQ(Core::StypeManager::GetManager(), nullptr);
    EXPECT_TRUE(Core::UrgLidarConnection::GetConnections().empty());
}

} // namespace Orvane::Test
