// The material node types: what the registry makes of their rows, their shapes and names,
// binding into the engine material, the legacy reflection upgrade and the action hook.
#include "FXBase/Effect/MaterialNode.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwd/MaterialNode.h"
#include "fwdfx/FwdMaterialNode.h"
#include "fwdfx/FwdMaterialNodeActions.h"
#include "fwdfx/FwdTypedMaterialNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace FwdMaterialNodesTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace Res = Orvane::OrvaneResource;
using FwdFX::Testing::Edit;
using FwdFX::Testing::PlayerDocument;

struct Row {
    const char* classId;
    const char* name;
    const char* description;
    const char* displayName;
    const char* typeName;
};

constexpr Row kRows[] = {
    {"D0A86B47-E2F1-4714-B740-C088DCFE1AAE", "Material", "Material Node", "Material", "Material"},
    {"AEC4848A-A394-4691-B2D3-5CDC9E3B520D", "Metallic Material", "Metallic Material Node", "Metallic Material",
     "Material"},
    {"D4EFDB9D-094E-4010-B3E2-FD36CBB8F4EF", "Diffuse Material", "Diffuse Material Node", "Diffuse Material",
     "Material"},
    {"67C9D88B-44D0-43F1-9C5A-6CF7555A929E", "Emissive Material", "Emissive Material Node", "Emissive Material",
     "Material"},
    {"DD969A89-1497-44C1-867F-AC1ED050BC07", "Shadow Catcher Material", "Shadow Catcher Material Node",
     "Shadow Catcher Material", "Shadow Catcher Material"},
    {"C40212D3-FD9F-4FC5-8932-C6D50B7C8157", "Alpha Blend (Transparent) Material",
     "Alpha Blend (Transparent) Material Node", "Alpha Material", "Material"},
    {"9AA64A32-0D1A-4B4D-8EA3-8E37BA01787F", "Glass RT Material", "Glass RT Material Node", "GlassRT Material",
     "Material"},
    {"3E4282B4-02FD-4FB5-9E70-11666322A7D4", "Semi-Transparent RT Material", "Semi-Transparent RT Material Node",
     "SemiTransRT Material", "Material"},
};

// The engine material and type name of either shape of material node.
Fwd::MaterialNode* EngineOf(FXBase::Effect* node)
{
    if (auto* generic = dynamic_cast<FwdFX::FwdMaterialNode*>(node))
        return &generic->GetEngineMaterial();
    if (auto* typed = dynamic_cast<FwdFX::FwdTypedMaterialNode*>(node))
        return &typed->GetEngineMaterial();
    return nullptr;
}

const char* TypeNameOf(FXBase::Effect* node)
{
    if (auto* generic = dynamic_cast<FXBase::MaterialNode*>(node))
        return generic->GetTypeName();
    if (auto* typed = dynamic_cast<FwdFX::FwdTypedMaterialNode*>(node))
        return typed->GetTypeName();
    return nullptr;
}

FXBase::MaterialPropertyGroup* PropertiesOf(FXBase::Effect* node)
{
    if (auto* generic = dynamic_cast<FXBase::MaterialNode*>(node))
        return &generic->GetMaterialProperties();
    if (auto* typed = dynamic_cast<FwdFX::FwdTypedMaterialNode*>(node))
        return &typed->GetMaterialProperties();
    return nullptr;
}

TEST(FwdMaterialNodes, RegistryRowsMakeTheEightClassesWithTheirNamesShapeAndEngineMaterial)
{
    PlayerDocument document;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        auto* node = document.Create<FXBase::Effect>(row.classId);
        ASSERT_NE(node, nullptr);
        const FXBase::EffectClassInfo& info = node->GetClassInfo();
        EXPECT_EQ(info.m_classId, row.classId);
        EXPECT_EQ(info.m_name, row.name);
        EXPECT_EQ(info.m_description, row.description);
        EXPECT_EQ(info.m_category, "Materials");
        EXPECT_EQ(info.m_colour, 0x808080u);
        // The registry names the node it makes after its row.
        EXPECT_EQ(node->GetName(), row.name);
        EXPECT_EQ(node->GetShape(), 13);
        EXPECT_STREQ(TypeNameOf(node), row.typeName);
        EXPECT_FALSE(node->QueryFlagA());
        EXPECT_FALSE(node->CanDrawPreview() == false);
        Fwd::MaterialNode* engine = EngineOf(node);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(node->GetEngineNode(), engine);
        EXPECT_TRUE(engine->IsKindOf(Res::MaterialNode::kTypeId));
        // One group "Material" with the kind's properties.
        FXBase::MaterialPropertyGroup* properties = PropertiesOf(node);
        ASSERT_NE(properties, nullptr);
        ASSERT_NE(properties->GetGroup(), nullptr);
        EXPECT_EQ(properties->GetName(), "Material");
        // Only the generic node is a generic material node.
        EXPECT_EQ(dynamic_cast<FXBase::MaterialNode*>(node) != nullptr, std::string(row.displayName) == "Material");
        node->Release();
    }
}

TEST(FwdMaterialNodes, ConstructorsGiveTheDefaultDisplayNames)
{
    PlayerDocument document;
    const std::pair<FXBase::Effect*, const char*> made[] = {
        {new FwdFX::FwdMaterialNode(), "Material"},
        {new FwdFX::FwdMetallicMaterialNode(), "Metallic Material"},
        {new FwdFX::FwdDiffuseMaterialNode(), "Diffuse Material"},
        {new FwdFX::FwdEmissiveMaterialNode(), "Emissive Material"},
        {new FwdFX::FwdShadowCatcherMaterialNode(), "Shadow Catcher Material"},
        {new FwdFX::FwdAlphaMaterialNode(), "Alpha Material"},
        {new FwdFX::FwdGlassRTMaterialNode(), "GlassRT Material"},
        {new FwdFX::FwdSemiTransRTMaterialNode(), "SemiTransRT Material"},
    };
    for (const auto& [node, name] : made) {
        EXPECT_EQ(node->GetName(), name);
        EXPECT_EQ(node->GetShape(), 13) << name;
        node->Release();
    }
}

TEST(FwdMaterialNodes, EachTypeDeclaresItsKind)
{
    PlayerDocument document;
    const struct {
        const char* classId;
        int32_t kind;
    } kinds[] = {{kRows[0].classId, FXBase::MaterialPropertyGroup::kStandard},
                 {kRows[1].classId, FXBase::MaterialPropertyGroup::kMetallic},
                 {kRows[2].classId, FXBase::MaterialPropertyGroup::kDiffuse},
                 {kRows[3].classId, FXBase::MaterialPropertyGroup::kEmissive},
                 {kRows[4].classId, FXBase::MaterialPropertyGroup::kShadowCatcher},
                 {kRows[5].classId, FXBase::MaterialPropertyGroup::kAlpha},
                 {kRows[6].classId, FXBase::MaterialPropertyGroup::kGlassRT},
                 {kRows[7].classId, FXBase::MaterialPropertyGroup::kSemiTransRT}};
    for (const auto& k : kinds) {
        auto* node = document.Create<FXBase::Effect>(k.classId);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(PropertiesOf(node)->GetKind(), k.kind) << k.classId;
        node->Release();
    }
}

TEST(FwdMaterialNodes, OnlyTheGenericNodeUpgradesLegacyReflections)
{
    PlayerDocument document;
    for (const Row& row : kRows) {
        auto* node = document.Create<FXBase::Effect>(row.classId);
        ASSERT_NE(node, nullptr);
        FXBase::MaterialPropertyGroup* properties = PropertiesOf(node);
        properties->m_environmentMapping = 1;
        properties->m_reflections = 0;
        node->ApplyLegacyDefaults("9.21.0");
        const bool generic = std::string(row.displayName) == "Material";
        EXPECT_EQ(properties->m_reflections, generic ? 1 : 0) << row.name;
        node->Release();
    }
}

TEST(FwdMaterialNodes, EditsBindIntoTheEngineMaterialOfEitherShape)
{
    PlayerDocument document;
    for (const char* classId : {kRows[0].classId, kRows[1].classId}) {
        SCOPED_TRACE(classId);
        auto* node = document.Create<FXBase::Effect>(classId);
        ASSERT_NE(node, nullptr);
        Fwd::MaterialNode* engine = EngineOf(node);
        Edit(node, "Material", "Roughness", "0.25");
        Orvane::Core::Envelope* roughness = engine->FindEnvelope("Roughness");
        ASSERT_NE(roughness, nullptr);
        EXPECT_FLOAT_EQ(roughness->Evaluate(0.0f), 0.25f);
        // A null property changes nothing and does not fail.
        node->OnPropertyChanged(nullptr);
        node->Release();
    }
}

TEST(FwdMaterialNodes, GenericSyncWithoutEngineMaterialBindsNothing)
{
    struct Detached : FXBase::MaterialNode {
        Orvane::Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
        Res::MaterialNode* GetMaterialNode() override { return nullptr; }
    };
    PlayerDocument document;
    auto* node = new Detached();
    node->SyncEngineNode(nullptr);
    node->OnPropertyChanged(node->FindProperty("Material", "Roughness"));
    EXPECT_EQ(node->GetName(), "Material");
    node->Release();
}

TEST(FwdMaterialNodes, ActionsGoThroughTheSharedHookAndUnknownLabelsDoNothing)
{
    PlayerDocument document;
    for (const Row& row : kRows) {
        auto* node = document.Create<FXBase::Effect>(row.classId);
        ASSERT_NE(node, nullptr);
        std::vector<FXBase::NodeAction> mine, shared;
        node->GetActions(mine);
        FwdFX::FwdMaterialNodeActions::GetActions(shared);
        ASSERT_EQ(mine.size(), 3u);
        EXPECT_EQ(mine[0].m_label, "Cache Material");
        ASSERT_EQ(mine.size(), shared.size());
        for (size_t i = 0; i < mine.size(); ++i)
            EXPECT_EQ(mine[i].m_label, shared[i].m_label);
        node->ExecuteAction("cache material");
        node->Release();
    }
}

} // namespace FwdMaterialNodesTests
