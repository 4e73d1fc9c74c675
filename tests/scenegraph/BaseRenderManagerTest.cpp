// The scene-graph render manager is shared by reference count.
#include "scenegraph/BaseRenderManager.h"

#include <gtest/gtest.h>

using namespace Orvane;

TEST(BaseRenderManagerTest, SharedByReferenceCount)
{
    auto* manager = new Scenegraph::BaseRenderManager();
    EXPECT_EQ(manager->GetRefCount(), 1u);
    EXPECT_EQ(manager->AddRef(), 1u);
    EXPECT_EQ(manager->Release(), 1u);
    EXPECT_EQ(manager->m_renderInactiveNodes, 0);
    EXPECT_EQ(manager->Release(), 0u);
}
