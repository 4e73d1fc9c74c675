#include "GpuFixture.h"

#include "LogCapture.h"
#include "platform/window/GLContext.h"

namespace Orvane::Test {

using namespace Gpu;

TEST_F(GpuTest, DeviceReportsTheGLLimitsAndFeatureLevel)
{
    EXPECT_EQ(Dev()->GetFeatureLevel(), FEATURE_LEVEL_11_0);
    EXPECT_GE(Dev()->GetLimits().maxSamples, 4);
    EXPECT_GE(Dev()->GetLimits().maxTextureSize, 16384);
    EXPECT_EQ(Dev()->GetDeviceRemovedReason(), S_OK);
}

} // namespace Orvane::Test
