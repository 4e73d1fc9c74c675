// The "Bounding Box" row constructs the framework node around the engine's bounding-box node.
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "fwd/BoundingBoxNode.h"
#include "fwdfx/FwdBoundingBoxNode.h"
#include "fwdfx/FwdFactory.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

namespace FwdBoundingBoxNodeTests {

TEST(FwdBoundingBoxNode, CatalogueRowMakesTheNodeAroundTheEngineBox)
{
    auto* manager = new Orvane::FXBase::FactoryManager();
    ASSERT_TRUE(manager->Initialise());
    auto* effects = new Orvane::FXBase::Factory();
    ASSERT_TRUE(Orvane::FwdFX::FillFwdFactory(*effects));
    ASSERT_TRUE(manager->AddFactory(effects));

    Orvane::FXBase::Effect* node = manager->CreateEffect("D2D53EA0-1508-517C-B64D-5DB91F795B52");
    auto* box = dynamic_cast<Orvane::FwdFX::FwdBoundingBoxNode*>(node);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(node->KeepsUnknownProperties());
    auto* engine = dynamic_cast<Orvane::Fwd::BoundingBoxNode*>(node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetTypeId(), Orvane::Scenegraph::Node::kTypeId);
    node->Release();
    manager->Release();
}

} // namespace FwdBoundingBoxNodeTests
