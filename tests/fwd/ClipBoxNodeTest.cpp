// The clip-box node: the box it puts into the context for its children, nesting, and the
// state outside any box.
#include "Core/Math/Matrix.h"
#include "fwd/ClipBoxNode.h"
#include "fwd/RenderContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ClipBoxNodeTests {

namespace SG = Orvane::Scenegraph;
using Orvane::Core::Matrix4;
using Orvane::Core::Vector3;

// A child that records the clip-box state it is updated with, running an optional action
// (a nested box's update) before recording.
class Probe : public SG::Node {
public:
    void Update(SG::BaseNode*, SG::RenderContext* context, SG::BaseRenderManager*) override
    {
        if (m_action)
            m_action(*context);
        m_flags.push_back(context->m_clipBoxFlag);
        m_transforms.push_back(context->m_clipBoxTransform);
    }
    std::function<void(SG::RenderContext&)> m_action;
    std::vector<int32_t> m_flags;
    std::vector<Matrix4> m_transforms;
};

TEST(ClipBoxNode, ChildrenSeeTheWorldMappedIntoTheBox)
{
    Orvane::Fwd::ClipBoxNode box;
    box.m_world = Matrix4::Scaling(2.0f, 1.0f, 1.0f);
    Probe child;
    box.AddChild(&child);
    Orvane::Fwd::RenderContext context;
    EXPECT_EQ(context.m_clipBoxFlag, 0);

    box.UpdateChildren(nullptr, &context, nullptr);
    ASSERT_EQ(child.m_flags, (std::vector<int32_t>{1}));
    const Vector3 inside = Orvane::Core::TransformPoint(Vector3{2.0f, 1.0f, 1.0f}, child.m_transforms[0]);
    const Vector3 outside = Orvane::Core::TransformPoint(Vector3{3.0f, 0.0f, 0.0f}, child.m_transforms[0]);
    EXPECT_FLOAT_EQ(inside.x, 1.0f);
    EXPECT_FLOAT_EQ(inside.y, 1.0f);
    EXPECT_FLOAT_EQ(inside.z, 1.0f);
    EXPECT_FLOAT_EQ(outside.x, 1.5f);
    EXPECT_FLOAT_EQ(outside.y, 0.0f);
    // Afterwards the context is as before: no box.
    EXPECT_EQ(context.m_clipBoxFlag, 0);
    EXPECT_EQ(context.m_clipBoxTransform, Matrix4());
    box.RemoveAllChildren();
}

TEST(ClipBoxNode, NestedBoxesRestoreTheOuterOne)
{
    Orvane::Fwd::ClipBoxNode outer;
    outer.m_world = Matrix4::Scaling(4.0f, 4.0f, 4.0f);
    Orvane::Fwd::ClipBoxNode inner;
    inner.m_world = Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    Probe innerChild;
    inner.AddChild(&innerChild);
    Probe outerChild;
    outerChild.m_action = [&](SG::RenderContext& context) { inner.UpdateChildren(&outerChild, &context, nullptr); };
    outer.AddChild(&outerChild);
    Orvane::Fwd::RenderContext context;

    outer.UpdateChildren(nullptr, &context, nullptr);
    ASSERT_EQ(innerChild.m_transforms.size(), 1u);
    EXPECT_EQ(innerChild.m_transforms[0], Matrix4::Inverse(inner.m_world));
    // Recorded after the inner box finished: the outer box is in force again.
    ASSERT_EQ(outerChild.m_flags, (std::vector<int32_t>{1}));
    EXPECT_EQ(outerChild.m_transforms[0], Matrix4::Inverse(outer.m_world));
    EXPECT_EQ(context.m_clipBoxFlag, 0);
    inner.RemoveAllChildren();
    outer.RemoveAllChildren();
}

} // namespace ClipBoxNodeTests
