#include "FXBase/Property/PropertyInfoRequest.h"
#include "FwdNodeTestUtil.h"
#include "fwd/OverlayLayerNode.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdOverlayLayerNode.h"

#include <gtest/gtest.h>

namespace OverlayLayerFrameworkTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;

TEST(FwdOverlayLayerNode, CatalogueRowBuildsTheNodeAndClearDepthReachesTheEngine)
{
    auto* node = static_cast<FwdFX::FwdOverlayLayerNode*>(FwdFX::FwdNodeCatalogue(5, 57));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Overlay Layer");
    EXPECT_EQ(node->GetColour(), 0xF5F5F5u);
    auto* engine = static_cast<Fwd::OverlayLayerNode*>(node->GetEngineNode());
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(engine->GetClearDepth(), 1u);

    FwdFX::Testing::Edit(node, "Attributes", "Clear Depth Buffer", "0");
    node->EvaluateProperties(0.0f);
    Fwd::OverlayLayerNode other;
    other.SetClearDepth(7);
    node->SyncEngineNode(&other);
    EXPECT_EQ(other.GetClearDepth(), 0u);

    FwdFX::Testing::Answer widget;
    FwdFX::Testing::Ask(node, FXBase::kInfoWidget, "Attributes", "Clear Depth Buffer", widget);
    EXPECT_TRUE(widget.answered);
    EXPECT_EQ(widget.request.m_widget, 7);
    node->Release();
}

} // namespace OverlayLayerFrameworkTests

#include "fwd/DebugTextNode.h"
#include "fwdfx/FwdDebugTextNode.h"

namespace OverlayLayerFrameworkTests {

TEST(FwdDebugTextNode, CatalogueRowBuildsTheNodeAndTheModeReachesTheEngine)
{
    auto* node = static_cast<FwdFX::FwdDebugTextNode*>(FwdFX::FwdNodeCatalogue(5, 61));
    EXPECT_STREQ(node->GetTypeName(), "Debug Text");
    EXPECT_EQ(node->GetColour(), 0xFFAAFFu);
    FwdFX::Testing::Edit(node, "Attributes", "Log Mode", "2");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(static_cast<Fwd::DebugTextNode*>(node->GetEngineNode())->m_logMode, 2);

    FwdFX::Testing::Answer options;
    FwdFX::Testing::Ask(node, FXBase::kInfoOptions, "Attributes", "Log Mode", options);
    EXPECT_EQ(FwdFX::Testing::OptionsText(options.request.m_options),
              "0=Log (History of important messages);1=Debug (Per-frame messages);2=Device Info;");
    FwdFX::Testing::Answer widget;
    FwdFX::Testing::Ask(node, FXBase::kInfoWidget, "Attributes", "Log Mode", widget);
    EXPECT_EQ(widget.request.m_widget, 3);
    node->Release();
}

} // namespace OverlayLayerFrameworkTests
