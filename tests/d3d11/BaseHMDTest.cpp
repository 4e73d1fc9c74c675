// The headset base: the mean of the tracked head positions (the sum without samples, at
// most 50 summed), its restart, and the identity eye pose and projection of a display
// that tracks nothing.
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderDeviceServices.h"

#include <gtest/gtest.h>

namespace BaseHMDTests {

namespace Core = Orvane::Core;

class StillHeadset : public Core::BaseHMD {
public:
    void BeginFrame() override {}
    bool Initialise() override { return true; }
    bool Open() override { return true; }
    void Shutdown() override {}
    bool SubmitFrame(Core::BaseTexture*) override { return true; }
    void EndFrame() override {}
};

TEST(BaseHMD, PositionAverageAndRestart)
{
    auto* hmd = new StillHeadset();
    // Nothing accumulated: the sum itself, and a restart changes nothing.
    EXPECT_FLOAT_EQ(hmd->GetAveragePosition().x, 0.0f);
    hmd->RestartPositionAverage();
    EXPECT_EQ(hmd->GetPositionSampleCount(), 0u);

    hmd->AddPositionSample(Core::Vector3(1.0f, 2.0f, 3.0f));
    hmd->AddPositionSample(Core::Vector3(3.0f, 4.0f, 5.0f));
    EXPECT_FLOAT_EQ(hmd->GetAveragePosition().x, 2.0f);
    EXPECT_FLOAT_EQ(hmd->GetAveragePosition().z, 4.0f);
    // The restart keeps the mean as one sample, so new positions weigh in again.
    hmd->RestartPositionAverage();
    EXPECT_EQ(hmd->GetPositionSampleCount(), 1u);
    EXPECT_FLOAT_EQ(hmd->GetAveragePosition().y, 3.0f);
    hmd->AddPositionSample(Core::Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(hmd->GetAveragePosition().x, 3.0f);

    // At most 50 samples are summed.
    for (int i = 0; i < 100; ++i)
        hmd->AddPositionSample(Core::Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(hmd->GetPositionSampleCount(), Core::BaseHMD::kMaxPositionSamples);

    EXPECT_EQ(hmd->GetEyePose(1), Core::Matrix4());
    EXPECT_EQ(hmd->GetEyeProjection(0, 0.1f, 100.0f), Core::Matrix4());
    EXPECT_EQ(hmd->RecommendedEyeWidth, 0u);
    hmd->Release();
}

} // namespace BaseHMDTests
