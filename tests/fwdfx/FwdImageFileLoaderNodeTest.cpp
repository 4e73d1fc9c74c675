#include "FwdNodeTestUtil.h"
#include "fwd/ImageFileLoaderNode.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdImageFileLoaderNode.h"

#include <gtest/gtest.h>

#include <string>

namespace ImageFileLoaderFrameworkTests {

namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;

TEST(FwdImageFileLoaderNode, CatalogueRowBuildsTheNodeAndTheSettingsReachTheEngine)
{
    auto* node = static_cast<FwdFX::FwdImageFileLoaderNode*>(FwdFX::FwdNodeCatalogue(5, 597));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Image File Loader");
    EXPECT_EQ(node->GetColour(), 0xE6DC8Au);
    EXPECT_EQ(node->GetShape(), 5);
    ASSERT_NE(node->GetEngineNode(), nullptr);
    EXPECT_TRUE(node->GetEngineNode()->IsKindOf(Fwd::ImageFileLoaderNode::kTypeId));
    EXPECT_TRUE(node->GetEngineNode()->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));

    FwdFX::Testing::Edit(node, "Attributes", "Filename", "C:\\Shows\\poster.png");
    FwdFX::Testing::Edit(node, "Attributes", "Force Reload", "1");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(node->GetLoader().m_fileName, "C:\\Shows\\poster.png");
    EXPECT_EQ(node->GetLoader().GetForceReloadEnvelope().GetDefaultValue(), 1.0f);

    // Into a given loader, not the own one.
    Fwd::ImageFileLoaderNode other;
    FwdFX::Testing::Edit(node, "Attributes", "Filename", "other.png");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_fileName, "other.png");
    EXPECT_EQ(node->GetLoader().m_fileName, "C:\\Shows\\poster.png");
    node->Release();
}

TEST(FwdImageFileLoaderNode, ErrorTextNamesTheFileWhileThereIsNoImage)
{
    auto* node = static_cast<FwdFX::FwdImageFileLoaderNode*>(FwdFX::FwdNodeCatalogue(5, 597));
    std::string text;
    EXPECT_TRUE(node->GetErrorText(text));
    EXPECT_EQ(text, "The image -  - could not be loaded.") << "an empty name too";
    FwdFX::Testing::Edit(node, "Attributes", "Filename", "missing %s file.png");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_TRUE(node->GetErrorText(text));
    EXPECT_EQ(text, "The image - missing %s file.png - could not be loaded.");
    node->Release();
}

} // namespace ImageFileLoaderFrameworkTests
