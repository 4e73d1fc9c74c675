#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"

#include <gtest/gtest.h>

namespace Orvane::FwdFX {
namespace {

TEST(FwdNodeHierarchy, CatalogueRowBuildsTheRootNodeWithItsRenderSettings)
{
    auto* effect = static_cast<FXBase::Effect*>(FwdNodeCatalogue(5, 45));
    ASSERT_NE(effect, nullptr);
    auto* root = dynamic_cast<FwdNodeHierarchy*>(effect);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Root Node");
    EXPECT_EQ(root->GetClassInfo().m_classId, "D8716FA9-188C-4B31-BF77-BD48D6BF39B0");
    EXPECT_NE(root->GetEngineScene(), nullptr);

    struct Setting {
        const char* group;
        const char* name;
        int32_t kind;
        const char* value;
    };
    const Setting settings[] = {
        {"Attributes", "Deferred Rendering", FXBase::kPropertyNumber, "0"},
        {"Attributes", "Layer Alpha", FXBase::kPropertyNumber, "1"},
        {"Attributes", "Output Premultiplied Alpha", FXBase::kPropertyNumber, "1"},
        {"Raytracing", "Dynamic", FXBase::kPropertyNumber, "1"},
        {"Attributes", "Offscreen Render Target", FXBase::kPropertyResource, "0"},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        FXBase::Property* property = root->FindProperty(s.group, s.name);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetPropertyType(), s.kind);
        EXPECT_EQ(property->GetDefaultValueText(), s.value);
    }
    // Base properties stay declared ahead of the render settings.
    EXPECT_NE(root->FindProperty("Attributes", "Current Camera"), nullptr);
    EXPECT_TRUE(root->FindProperty("Raytracing", "Current Refinement Level")->IsOutput());
    EXPECT_FALSE(root->FindProperty("Raytracing", "Enabled")->IsOutput());

    FXBase::PropertyGroup* attributes = root->FindGroup("Attributes");
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->FindPropertyByAlias("Output Layers Side By Side"),
              root->FindProperty("Attributes", "Output Render Layers Side By Side"));
    effect->Release();
}

} // namespace
} // namespace Orvane::FwdFX
