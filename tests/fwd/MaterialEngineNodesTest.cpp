// The engine material node and the nodes around it: kinds, the shading code taken from
// shading children, the shading nodes' settings, the 3D primitive's tessellation and
// bounds and the multi-material node's choice of materials.
#include "fwd/KinectMeshNode.h"
#include "fwd/MaterialNode.h"
#include "fwd/MultiMaterialSelectNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/ShadingBaseNode.h"
#include "resource/ObjectNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace MaterialEngineNodesTests {

namespace Fwd = Orvane::Fwd;
namespace Res = Orvane::OrvaneResource;
namespace Core = Orvane::Core;

// A shading node whose code is a text the test sets, counting the builds.
struct ScriptedShading : Fwd::ShadingBaseNode {
    std::string BuildShaderCode() override
    {
        ++m_builds;
        return m_code;
    }
    std::string m_code;
    int m_builds = 0;
};

TEST(MaterialEngineNodes, KindsMatchTheMaterialInputsAndThePrimeTable)
{
    Fwd::MaterialNode material;
    EXPECT_TRUE(material.IsKindOf(Res::MaterialNode::kTypeId));
    EXPECT_EQ(material.GetTypeId(), 1667u);
    Fwd::MultiMaterialSelectNode select;
    EXPECT_EQ(select.GetTypeId(), Res::ObjectNode::kMultiMaterialSelectTypeId);
    Fwd::GridShadingNode grid;
    EXPECT_EQ(grid.GetTypeId(), 3407u);
    EXPECT_FALSE(grid.IsKindOf(Res::MaterialNode::kTypeId));
    EXPECT_TRUE(Fwd::Primitive3DNode().IsKindOf(Orvane::Scenegraph::Node::kTypeId));
    EXPECT_EQ(Fwd::KinectMeshNode().GetTypeId(), 3u * 1627u);
}

TEST(MaterialEngineNodes, ShadingCodeComesFromTheFirstEnabledShadingChildAndOnlyOnChange)
{
    Fwd::MaterialNode material;
    Fwd::Primitive3DNode notShading;
    ScriptedShading disabled, root, other;
    ScriptedShading beneath;
    disabled.m_enabled = 0;
    disabled.m_code = "disabled";
    disabled.m_codeChanged = true;
    root.m_code = "root";
    other.m_code = "other";
    other.m_codeChanged = true;
    material.AddChild(&notShading);
    material.AddChild(&disabled);
    material.AddChild(&root);
    material.AddChild(&other);
    root.AddChild(&beneath);

    EXPECT_EQ(material.GetShadingRoot(), &root);
    // Nothing beneath the root changed: no build, although a later sibling did change.
    material.UpdateShadingNodes();
    EXPECT_EQ(root.m_builds, 0);
    EXPECT_EQ(material.m_shadingCode, "");

    // A change deep beneath the root rebuilds and clears every flag of the tree.
    beneath.m_codeChanged = true;
    material.UpdateShadingNodes();
    EXPECT_EQ(root.m_builds, 1);
    EXPECT_EQ(material.m_shadingCode, "root");
    EXPECT_FALSE(beneath.m_codeChanged);
    material.UpdateShadingNodes();
    EXPECT_EQ(root.m_builds, 1);

    root.m_code = "root2";
    root.m_codeChanged = true;
    material.UpdateShadingNodes();
    EXPECT_EQ(material.m_shadingCode, "root2");
    material.RemoveAllChildren();
    root.RemoveAllChildren();
}

TEST(MaterialEngineNodes, ShadingNodesHaveTheirDefaultsAndUniqueParameterNames)
{
    Fwd::NoiseShadingNode first;
    Fwd::NoiseShadingNode second;
    EXPECT_EQ(first.m_blendMode, 0);
    EXPECT_EQ(first.m_outputChannel, 0);
    EXPECT_EQ(first.m_shaderStage, 2);
    EXPECT_FALSE(first.m_codeChanged);
    EXPECT_EQ(second.GetParameterIndex(), first.GetParameterIndex() + 1);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "BlendAmount%x", second.GetParameterIndex());
    EXPECT_EQ(second.MakeParameterName("BlendAmount"), expected);
    EXPECT_NE(first.MakeParameterName("BlendAmount"), second.MakeParameterName("BlendAmount"));
    EXPECT_NE(second.FindEnvelope("Blend Amount"), nullptr);
    EXPECT_NE(second.FindEnvelope("Noise Scale"), nullptr);

    Fwd::FractalNoiseShadingNode fractal;
    EXPECT_EQ(fractal.GetOctaves(), 4);
    for (auto [stored, used] : {std::pair{0, 1}, {-3, 1}, {16, 16}, {40, 16}, {7, 7}}) {
        fractal.m_octaves = stored;
        EXPECT_EQ(fractal.GetOctaves(), used) << stored;
    }
    Fwd::GridShadingNode grid;
    for (const char* name : {"Line Width", "Contrast", "Hardness"})
        EXPECT_NE(grid.FindEnvelope(name), nullptr) << name;
    Fwd::TextureShadingNode texture;
    EXPECT_NE(texture.FindInput("Texture"), nullptr);
    EXPECT_EQ(texture.GetTexture(), nullptr);
    Fwd::ProceduralShadingNode procedural;
    EXPECT_NE(procedural.FindInput("Procedural Root"), nullptr);
}

TEST(MaterialEngineNodes, PrimitiveTessellationIsClampedAndBoundsAreHeld)
{
    Fwd::Primitive3DNode primitive;
    EXPECT_EQ(primitive.m_shape, Fwd::Primitive3DNode::kShapeSphere);
    primitive.m_subdivisionsX.Evaluate(0.0f);
    primitive.m_subdivisionsY.Evaluate(0.0f);
    EXPECT_EQ(primitive.GetTessellationX(), 20u);
    EXPECT_EQ(primitive.GetTessellationY(), 20u);
    for (auto [value, used] : {std::pair{60.0f, 60u}, {1.0f, 2u}, {-5.0f, 2u}, {5000.0f, 1024u}, {7.9f, 7u}}) {
        primitive.m_subdivisionsX.SetDefaultValue(value);
        primitive.m_subdivisionsX.Evaluate(0.0f);
        EXPECT_EQ(primitive.GetTessellationX(), used) << value;
    }
    EXPECT_EQ(primitive.FindInput("Material"), &primitive.m_materialInput);
    EXPECT_TRUE(primitive.m_materialInput.AcceptsType(Res::MaterialNode::kTypeId));

    Core::BoundingBox bounds;
    primitive.GetLocalBounds(bounds);
    EXPECT_FALSE(primitive.HasBounds());
    const Core::BoundingBox sphere(Core::Vector3(-1, -1, -1), Core::Vector3(1, 1, 1));
    primitive.SetBounds(sphere);
    primitive.GetLocalBounds(bounds);
    EXPECT_EQ(bounds, sphere);
    primitive.ClearBounds();
    primitive.GetLocalBounds(bounds);
    EXPECT_NE(bounds, sphere);

    Fwd::KinectMeshNode kinect;
    kinect.SetBounds(sphere);
    kinect.GetLocalBounds(bounds);
    EXPECT_EQ(bounds, sphere);
}

TEST(MaterialEngineNodes, MultiMaterialBlendsTheFirstTwoEnabledMaterials)
{
    Fwd::MultiMaterialSelectNode select;
    EXPECT_FLOAT_EQ(select.m_selectThreshold.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(select.m_blendSharpness.GetDefaultValue(), 10.0f);
    EXPECT_FLOAT_EQ(select.m_falloffPower.GetDefaultValue(), 1.0f);
    for (const char* name : {"Materials", "Select Texture", "Falloff Node"})
        EXPECT_NE(select.FindInput(name), nullptr) << name;

    Fwd::RenderContext context;
    Fwd::MaterialNode a, b, c, off, later;
    for (Fwd::MaterialNode* m : {&a, &b, &c, &off, &later})
        m->SetEndTime(10.0);
    off.m_enabled = 0;
    later.SetStartTime(5.0); // not yet active at time 0
    Res::MaterialNode* chosen[2];
    EXPECT_EQ(select.GetBlendMaterials(context, chosen), 0u);
    select.m_materialsInput.Connect(&off);
    select.m_materialsInput.Connect(&later);
    select.m_materialsInput.Connect(&a);
    EXPECT_EQ(select.GetBlendMaterials(context, chosen), 1u);
    EXPECT_EQ(chosen[0], &a);
    EXPECT_EQ(chosen[1], nullptr);
    select.m_materialsInput.Connect(&b);
    select.m_materialsInput.Connect(&c);
    EXPECT_EQ(select.GetBlendMaterials(context, chosen), 2u);
    EXPECT_EQ(chosen[0], &a);
    EXPECT_EQ(chosen[1], &b);
    select.m_materialsInput.DisconnectAll();
}

} // namespace MaterialEngineNodesTests
