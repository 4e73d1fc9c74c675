// The "Global Material List" node type: made from its catalogue row, and the resource
// classes its shared material properties accept.
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdGlobalMaterialNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GlobalMaterialFrameworkTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;

TEST(FwdGlobalMaterialNode, RowMakesTheNodeAndResourcePropertiesNameTheirClasses)
{
    auto* node = dynamic_cast<FwdFX::FwdGlobalMaterialNode*>(static_cast<FXBase::Effect*>(FwdFX::FwdNodeCatalogue(5, 93)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassId(), "02AF7B89-95E3-4f09-96A1-480D3A6F689F");
    EXPECT_EQ(node->GetClassInfo().m_name, "Global Material List");
    EXPECT_EQ(node->GetClassInfo().m_category, "Test");
    EXPECT_EQ(node->GetClassInfo().m_colour, 0x808080u);
    EXPECT_EQ(node->GetName(), "Global Material Node");
    EXPECT_STREQ(node->GetTypeName(), "Global Material Node");
    EXPECT_EQ(node->GetEngineNode(), nullptr);

    float member = 0.0f;
    struct Case {
        const char* name;
        std::vector<std::string> classes;
    };
    const Case cases[] = {
        {"Shader", {"E7D95F1F-F293-4266-B369-EC3C5865317C"}},
        {"Line Shader", {"E7D95F1F-F293-4266-B369-EC3C5865317C"}},
        {"Colour Texture", {"D0A4CD06-9DB6-4a28-BF94-810233742698"}},
        {"Normal Map", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::PropertyInfoRequest request(FXBase::kInfoResourceTypes,
                                            node->AddPropertyFloat("Metal", c.name, "0", &member));
        node->GetPropertyInfo(request);
        std::vector<std::string> classes;
        for (uint32_t i = 0; i < request.m_resourceClassIds.GetCount(); ++i)
            classes.emplace_back(*request.m_resourceClassIds.At(i));
        EXPECT_EQ(classes, c.classes);
    }
    // The framework node's answers still hold.
    node->AddPropertyFloat("Metal", "Lit", "0", &member);
    FXBase::PropertyInfoRequest lit(FXBase::kInfoWidget, node->FindProperty("Metal", "Lit"));
    EXPECT_TRUE(node->GetPropertyInfo(lit));
    EXPECT_EQ(lit.m_widget, FXBase::kWidgetCheckBox);
    node->Release();
}

} // namespace GlobalMaterialFrameworkTests
