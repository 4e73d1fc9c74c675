#include "fwd/ShadowView.h"

#include <gtest/gtest.h>

using namespace Orvane;
using Core::Matrix4;

TEST(ShadowViewTest, TranslatedViewLooksDownZFromItsOrigin)
{
    Fwd::ShadowView view;
    view.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    view.m_projection = Matrix4::Scaling(2.0f, 3.0f, 4.0f);
    view.Update();
    EXPECT_EQ(view.m_eyePosition, Core::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(view.m_direction, Core::Vector3(0.0f, 0.0f, 1.0f));
    Matrix4 inverse;
    inverse.SetTranslation(-1.0f, -2.0f, -3.0f);
    EXPECT_EQ(view.m_view, inverse);
    EXPECT_EQ(view.m_viewProjection, inverse * view.m_projection);
}

TEST(ShadowViewTest, DirectionIgnoresTranslationAndScale)
{
    Fwd::ShadowView view;
    view.m_world = Matrix4::Scaling(3.0f, 3.0f, 3.0f) * Matrix4::RotationY(1.5707964f);
    view.m_world.SetTranslation(5.0f, 0.0f, 0.0f);
    view.Update();
    EXPECT_NEAR(view.m_direction.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(view.m_direction.x), 1.0f, 1e-6f);
    EXPECT_NEAR(view.m_direction.z, 0.0f, 1e-6f);
    EXPECT_EQ(view.m_eyePosition, Core::Vector3(5.0f, 0.0f, 0.0f));
}
