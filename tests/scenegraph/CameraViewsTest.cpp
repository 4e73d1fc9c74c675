// The camera's part in a pass: one view, empty view hooks, every node visible, and the
// projection offset built from the chosen jitters.
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

using namespace Orvane;

TEST(CameraViewsTest, OrdinaryCameraHasOneViewAndSeesEveryNode)
{
    Scenegraph::CameraNode camera;
    Scenegraph::RenderContext context;
    EXPECT_EQ(camera.GetViewCount(context), 1);
    EXPECT_TRUE(camera.IsObjectVisible(nullptr, 0));
    EXPECT_TRUE(camera.IsObjectVisible(&camera, 3));
    EXPECT_EQ(camera.m_cullingInflation, 0.0f);
    const Core::Matrix4 view = context.m_view;
    camera.PrepareViews(context);
    camera.BeginView(context, 0, true);
    camera.EndView(context, 0, true);
    camera.EndViews(context, true);
    EXPECT_EQ(context.m_view, view);
}

TEST(CameraViewsTest, FilmOffsetMatrixMovesByTheChosenJittersOverTheSize)
{
    struct Case {
        bool sample;
        bool temporal;
        float x;
        float y;
    };
    // Sample jitter (4, -2), temporal jitter (1, 3), size 200 x 100.
    const Case cases[] = {
        {false, false, 0.0f, 0.0f},
        {true, false, 4.0f / 200.0f, -2.0f / 100.0f},
        {false, true, 1.0f / 200.0f, 3.0f / 100.0f},
        {true, true, 5.0f / 200.0f, 1.0f / 100.0f},
    };
    Scenegraph::CameraNode camera;
    camera.SetJitter(4.0f, -2.0f);
    camera.m_temporalJitter[0] = 1.0f;
    camera.m_temporalJitter[1] = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sample << c.temporal);
        Scenegraph::RenderContext context;
        camera.BuildFilmOffsetMatrix(context, 200, 100, c.sample, c.temporal);
        Core::Matrix4 expected;
        expected.m[3][0] = c.x;
        expected.m[3][1] = c.y;
        EXPECT_EQ(context.m_extraCameraMatrix, expected);
    }
}
