// The point-cache playback node: its kind, its inputs and envelopes, the weight transform
// that its falloff gives the cache, and what a copy carries.
#include "resource/MDDNode.h"
#include "resource/SplineDeformerNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MDDNodeTests {

namespace Core = Orvane::Core;
namespace SG = Orvane::Scenegraph;
namespace Res = Orvane::OrvaneResource;

// The point p (w = 1) through the matrix, row-vector convention.
Core::Vector3 Transform(const Core::Matrix4& m, float x, float y, float z)
{
    const float p[4] = {x, y, z, 1.0f};
    float r[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            r[c] += p[k] * m.m[k][c];
    return Core::Vector3(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}

float Length(const Core::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(MDDNode, KindInputsAndEnvelopes)
{
    Res::MDDNode node;
    EXPECT_TRUE(node.IsKindOf(SG::Node::kTypeId));
    EXPECT_TRUE(node.IsKindOf(227));
    EXPECT_FALSE(node.IsKindOf(Res::SplineDeformerNode::kTypeId));
    Core::NodeInput* inputs[16];
    SG::InputList inputList(inputs, 16);
    node.GetInputs(inputList);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Falloff Node");
    EXPECT_NE(node.FindEnvelope("Falloff"), nullptr);
    Res::SplineDeformerNode deformer;
    EXPECT_TRUE(deformer.IsKindOf(1429));
}

TEST(MDDNode, WeightTransformFromTheFalloffCentreAndRadius)
{
    Res::MDDNode node;
    // Without falloff every point goes to the origin: the cache applies in full.
    EXPECT_FLOAT_EQ(Length(Transform(node.GetWeightTransform(), 5.0f, -3.0f, 8.0f)), 0.0f);

    // With it, points at the radius from the node's position reach the unit sphere.
    node.m_falloffEnabled = 1;
    node.m_falloff.SetDefaultValue(2.0f);
    node.m_falloff.Evaluate(0.0f);
    node.m_world.SetTranslation(10.0f, 0.0f, 0.0f);
    EXPECT_NEAR(Length(Transform(node.GetWeightTransform(), 10.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(Transform(node.GetWeightTransform(), 12.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);

    // The node connected to "Falloff Node" is the centre instead.
    SG::Node centre;
    centre.m_world.SetTranslation(0.0f, 4.0f, 0.0f);
    node.m_falloffNodeInput.Connect(&centre);
    EXPECT_NEAR(Length(Transform(node.GetWeightTransform(), 0.0f, 4.0f, 1.0f)), 0.5f, 1e-5f);
}

TEST(MDDNode, CopyCarriesFileBlendAndFalloff)
{
    Res::MDDNode node;
    node.SetName("Wave");
    node.SetFilePath("D:\\Caches\\wave.mdd");
    node.m_blendMode = Res::MDDNode::kBlendIntoDestination;
    node.m_falloffEnabled = 1;
    node.m_falloff.SetDefaultValue(4.0f);
    Res::MDDNode copy;
    node.CopyTo(&copy);
    EXPECT_EQ(copy.GetName(), "Wave");
    EXPECT_EQ(copy.GetFilePath(), "D:\\Caches\\wave.mdd");
    EXPECT_EQ(copy.m_blendMode, Res::MDDNode::kBlendIntoDestination);
    EXPECT_EQ(copy.m_falloffEnabled, 1);
    EXPECT_FLOAT_EQ(copy.m_falloff.GetDefaultValue(), 4.0f);
}

} // namespace MDDNodeTests
