// The engine light: its shadow matrices and the record it fills, checked as tables of
// settings and expected values; its inputs, envelope list and the envelopes a copy shares.
#include "scenegraph/LightNode.h"
#include "scenegraph/LightRecord.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ScenegraphLightNodeTests {

namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

constexpr double kDegrees = 0.017453292519943295;

// Output lists over a buffer of their own.
struct Envelopes : Scenegraph::EnvelopeList {
    Envelopes() : Scenegraph::EnvelopeList(m_storage, 256) {}
    Scenegraph::Envelope* m_storage[256] = {};
};
struct Inputs : Scenegraph::InputList {
    Inputs() : Scenegraph::InputList(m_storage, 256) {}
    Core::NodeInput* m_storage[256] = {};
};

// A light whose linear-space setting the test chooses.
class Light : public Scenegraph::LightNode {
public:
    bool m_linear = false;

protected:
    bool IsLinearSpaceLighting(Scenegraph::RenderContext&) override { return m_linear; }
};

Scenegraph::LightRecord Fill(Light& light)
{
    Scenegraph::RenderContext context;
    Scenegraph::LightRecord record;
    record.Init();
    light.GetLightData(context, record);
    return record;
}

TEST(ScenegraphLightRecordTest, InitResetsEveryFieldALightMayLeaveAlone)
{
    Scenegraph::LightRecord record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof(record));
    record.Init();
    EXPECT_EQ(record.m_intensity, 1.0f);
    EXPECT_EQ(record.m_falloffPower, 1.0f);
    EXPECT_EQ(record.m_shadowFar, 10.0f);
    EXPECT_EQ(record.m_type, 0);
    EXPECT_EQ(record.m_shadowMapSize, 1024u);
    EXPECT_EQ(record.m_shadowGridSize, 32);
    EXPECT_EQ(record.m_samplingGridSize, 2);
    EXPECT_EQ(record.m_raytracedShadowSamples, 2);
    EXPECT_EQ(record.m_slotIndex, -1);
    EXPECT_EQ(record.m_reserved0, 0);
    EXPECT_EQ(record.m_reserved1[0], 0);
    EXPECT_EQ(record.m_reserved1[1], 0);
    EXPECT_EQ(record.m_reserved2, 0);
    EXPECT_EQ(record.m_node, nullptr);
    EXPECT_EQ(record.m_owner, nullptr);
    EXPECT_EQ(record.m_projectionTexture, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.m_auxMatrix.Data()[i], 0.0f) << i;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.m_colour[i], 0.0f);
        EXPECT_EQ(record.m_ambientColour[i], 0.0f);
    }
}

TEST(ScenegraphLightRecordTest, UpdateDerivedFollowsTheLightMatrix)
{
    Scenegraph::LightRecord record;
    // Turned 90 degrees about y (z axis onto +x... scaled by 3) and placed at (1, 2, 3).
    record.m_lightMatrix = Core::Matrix4(0, 0, -1, 0, 0, 1, 0, 0, 3, 0, 0, 0, 1, 2, 3, 1);
    record.m_shadowProjection = Core::Matrix4::Scaling(2, 2, 2);
    record.UpdateDerived();
    EXPECT_EQ(record.m_position, Core::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(record.m_direction.x, 1.0f);
    EXPECT_FLOAT_EQ(record.m_direction.y, 0.0f);
    const Core::Matrix4 expected = Core::Matrix4::Inverse(record.m_lightMatrix) * record.m_shadowProjection;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(record.m_shadowViewProjection.Data()[i], expected.Data()[i], 1e-5f) << i;
    const Core::Matrix4 identity = record.m_lightMatrix * record.m_shadowView;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(identity.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST(ScenegraphLightNodeTest, ShadowProjectionFollowsTypeAndSettings)
{
    struct Case {
        const char* name;
        std::function<void(Light&)> set;
        float m00, m11, m22, m32, m23, m33;
        float halfWidth;
    };
    const float far120 = 120.0f, far1011 = 10.11f;
    const Case cases[] = {
        {"spot with the defaults, perspective", [](Light& l) { l.m_orthographicShadow = false; }, 1.0f, 1.0f,
         far120 / (far120 - 0.01f), -1.2f / 119.99f, 1.0f, 0.0f, 100.0f},
        {"attenuation 0: far 10.11, orthographic",
         [](Light& l) { l.m_attenuationDistance.m_value = 0.0f; }, 0.01f, 0.01f, 1.0f / (far1011 - 0.01f),
         -0.01f / (far1011 - 0.01f), 0.0f, 1.0f, 100.0f},
        {"area, scale 1: half extents 4", [](Light& l) { l.m_lightType = 3; }, 0.25f, 0.25f,
         1.0f / (far120 - 0.01f), -0.01f / (far120 - 0.01f), 0.0f, 1.0f, 4.0f},
        {"area, X scale 5: half extents 10",
         [](Light& l) {
             l.m_lightType = 3;
             l.m_world = Core::Matrix4::Scaling(5, 1, 1);
         },
         0.1f, 0.1f, 1.0f / (far120 - 0.01f), -0.01f / (far120 - 0.01f), 0.0f, 1.0f, 10.0f},
        {"area stays orthographic when the framework clears it",
         [](Light& l) {
             l.m_lightType = 3;
             l.m_orthographicShadow = false;
         },
         0.25f, 0.25f, 1.0f / (far120 - 0.01f), -0.01f / (far120 - 0.01f), 0.0f, 1.0f, 4.0f},
        {"directional keeps 100 whatever its scale",
         [](Light& l) {
             l.m_lightType = 0;
             l.m_world = Core::Matrix4::Scaling(7, 9, 1);
         },
         0.01f, 0.01f, 1.0f / (far120 - 0.01f), -0.01f / (far120 - 0.01f), 0.0f, 1.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light light;
        for (Scenegraph::Envelope* e : {&light.m_attenuationDistance, &light.m_lightConeAngle})
            e->m_value = e->GetDefaultValue();
        c.set(light);
        light.UpdateShadowMatrices();
        const Core::Matrix4& p = light.m_shadowProjection;
        EXPECT_NEAR(p.m[0][0], c.m00, 1e-5f);
        EXPECT_NEAR(p.m[1][1], c.m11, 1e-5f);
        EXPECT_NEAR(p.m[2][2], c.m22, 1e-6f);
        EXPECT_NEAR(p.m[3][2], c.m32, 1e-6f);
        EXPECT_EQ(p.m[2][3], c.m23);
        EXPECT_EQ(p.m[3][3], c.m33);
        EXPECT_EQ(p.m[0][1], 0.0f);
        EXPECT_EQ(p.m[3][0], 0.0f);
        EXPECT_FLOAT_EQ(light.m_orthoHalfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(light.m_orthoHalfHeight, c.halfWidth);
    }
}

TEST(ScenegraphLightNodeTest, ShadowViewIsTheInverseOfTheNormalisedWorld)
{
    Light light;
    light.m_world = Core::Matrix4::Scaling(2, 3, 4) * Core::Matrix4::RotationY(0.5f);
    light.m_world.m[3][0] = 5.0f;
    light.UpdateShadowMatrices();
    Core::Vector3 scale;
    const Core::Matrix4 normalised = Scenegraph::LightNode::GetNormalisedMatrix(light.m_world, scale);
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 4.0f, 1e-5f);
    EXPECT_EQ(normalised.m[3][0], 5.0f);
    const Core::Matrix4 product = normalised * light.m_shadowView;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);

    // Degenerate axes are held at 0.0001.
    Core::Matrix4 flat = Core::Matrix4::Scaling(0, 1, 1);
    Scenegraph::LightNode::GetNormalisedMatrix(flat, scale);
    EXPECT_FLOAT_EQ(scale.x, 0.0001f);
}

TEST(ScenegraphLightNodeTest, RecordLimitsAndConversions)
{
    struct Case {
        const char* name;
        std::function<void(Light&)> set;
        std::function<void(const Scenegraph::LightRecord&, const Light&)> check;
    };
    const Case cases[] = {
        {"attenuation 0", [](Light& l) { l.m_attenuationDistance.m_value = 0.0f; },
         [](const auto& r, const auto&) {
             EXPECT_FLOAT_EQ(r.m_attenuation, 0.1f);
             EXPECT_FLOAT_EQ(r.m_shadowFar, 10.11f);
             EXPECT_EQ(r.m_innerAttenuation, 0.0f);
         }},
        {"inner attenuation above 98 %", [](Light& l) { l.m_innerAttenuationDistance.m_value = 200.0f; },
         [](const auto& r, const auto&) { EXPECT_FLOAT_EQ(r.m_innerAttenuation, 98.0f); }},
        {"inner cone 170 with outer 90",
         [](Light& l) {
             l.m_lightConeInnerAngle.m_value = 170.0f;
             l.m_lightConeAngle.m_value = 90.0f;
         },
         [](const auto& r, const auto&) {
             EXPECT_FLOAT_EQ(r.m_outerConeAngle, static_cast<float>(90.0 * kDegrees));
             EXPECT_NEAR(r.m_innerConeAngle, 0.9 * 90.0 * kDegrees, 1e-6);
         }},
        {"cone defaults", [](Light&) {},
         [](const auto& r, const auto&) {
             EXPECT_FLOAT_EQ(r.m_innerConeAngle, static_cast<float>(20.0 * kDegrees));
             EXPECT_FLOAT_EQ(r.m_zBias, 0.01f);
             EXPECT_EQ(r.m_intensity, 1.0f);
             EXPECT_EQ(r.m_shadowMapSize, 2048u);
             EXPECT_EQ(r.m_type, 2);
             EXPECT_EQ(r.m_castsShadows, 0);
         }},
        {"falloff powers held at 0.001",
         [](Light& l) {
             l.m_falloffPower.m_value = 0.0f;
             l.m_penumbraFalloffPower.m_value = -3.0f;
         },
         [](const auto& r, const auto&) {
             EXPECT_FLOAT_EQ(r.m_falloffPower, 0.001f);
             EXPECT_FLOAT_EQ(r.m_penumbraFalloffPower, 0.001f);
         }},
        {"map size 100", [](Light& l) { l.m_shadowMapSize = 100; },
         [](const auto& r, const auto& l) {
             EXPECT_EQ(r.m_shadowMapSize, 128u);
             EXPECT_EQ(l.m_shadowMapSize, 128u);
         }},
        {"map size 10000", [](Light& l) { l.m_shadowMapSize = 10000; },
         [](const auto& r, const auto& l) {
             EXPECT_EQ(r.m_shadowMapSize, 8192u);
             EXPECT_EQ(l.m_shadowMapSize, 8192u);
         }},
        {"sharp shadow map 2048", [](Light& l) { l.m_shadowMapType = 3; },
         [](const auto& r, const auto& l) {
             EXPECT_EQ(r.m_shadowMapSize, 128u);
             EXPECT_EQ(l.m_shadowMapSize, 2048u);
         }},
        {"sharp shadow map 256",
         [](Light& l) {
             l.m_shadowMapType = 3;
             l.m_shadowMapSize = 256;
         },
         [](const auto& r, const auto&) { EXPECT_EQ(r.m_shadowMapSize, 64u); }},
        {"grid shadows, scale (0.5, 3)",
         [](Light& l) {
             l.m_castsShadows = true;
             l.m_shadowMapType = 5;
             l.m_samplingGridSize = 4;
             l.m_shadowGridSize = 16;
             l.m_world = Core::Matrix4::Scaling(0.5f, 3.0f, 1.0f);
         },
         [](const auto& r, const auto&) {
             EXPECT_EQ(r.m_castsShadows, 1);
             EXPECT_EQ(r.m_shadowMapSize, 64u); // min(64, 256)
             EXPECT_EQ(r.m_samplingGridSize, 4);
             EXPECT_EQ(r.m_shadowGridSize, 16);
         }},
        {"grid shadows, tiny scale", [](Light& l) {
             l.m_castsShadows = true;
             l.m_shadowMapType = 5;
             l.m_world = Core::Matrix4::Scaling(0.01f, 1.0f, 1.0f);
         },
         [](const auto& r, const auto&) { EXPECT_EQ(r.m_shadowMapSize, 8u); }},
        {"grid settings ignored without shadows",
         [](Light& l) {
             l.m_shadowMapType = 5;
             l.m_samplingGridSize = 4;
         },
         [](const auto& r, const auto&) {
             EXPECT_EQ(r.m_shadowMapSize, 2048u);
             EXPECT_EQ(r.m_samplingGridSize, 2);
         }},
        {"linear space, area light", [](Light& l) {
             l.m_linear = true;
             l.m_lightType = 3;
             l.m_colourR.m_value = 0.5f;
             l.m_colourG.m_value = -0.5f;
             l.m_brightness.m_value = 2.0f;
         },
         [](const auto& r, const auto&) {
             EXPECT_NEAR(r.m_colour[0], 0.2176f * 2.0f, 1e-4f);
             EXPECT_NEAR(r.m_colour[1], -0.2176f * 2.0f, 1e-4f);
             EXPECT_FLOAT_EQ(r.m_colour[2], 2.0f);
             EXPECT_EQ(r.m_colour[3], 1.0f);
         }},
        {"linear space, omni light", [](Light& l) {
             l.m_linear = true;
             l.m_lightType = 1;
             l.m_colourR.m_value = 0.5f;
             l.m_colourG.m_value = -0.5f;
             l.m_brightness.m_value = 0.5f;
         },
         [](const auto& r, const auto&) {
             EXPECT_NEAR(r.m_colour[0], std::pow(0.25f, 2.2f), 1e-5f);
             EXPECT_NEAR(r.m_colour[1], -std::pow(0.25f, 2.2f), 1e-5f);
             EXPECT_NEAR(r.m_colour[2], std::pow(0.5f, 2.2f), 1e-5f);
             EXPECT_EQ(r.m_ambientColour[0], 0.0f);
             EXPECT_EQ(r.m_ambientColour[3], 1.0f);
         }},
        {"shadow volume, black, brightness 2", [](Light& l) {
             l.m_lightType = 10;
             l.m_colourR.m_value = l.m_colourG.m_value = l.m_colourB.m_value = 0.0f;
             l.m_brightness.m_value = 2.0f;
             l.m_world = Core::Matrix4::Scaling(3, 4, 5);
         },
         [](const auto& r, const auto&) {
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(r.m_colour[i], -2.0f);
             EXPECT_EQ(r.m_colour[3], 1.0f);
             EXPECT_EQ(r.m_lightMatrix.m[0][0], 3.0f); // the raw world matrix
             EXPECT_EQ(r.m_lightMatrix.m[2][2], 5.0f);
             EXPECT_EQ(r.m_type, 10);
         }},
        {"ambient colour, negative brightness counts as 0", [](Light& l) {
             l.m_lightType = 4;
             l.m_colourR.m_value = 0.5f;
             l.m_brightness.m_value = -1.0f;
         },
         [](const auto& r, const auto&) {
             EXPECT_EQ(r.m_ambientColour[0], 0.0f);
             EXPECT_EQ(r.m_colour[0], -0.5f);
         }},
        {"ambient colour", [](Light& l) {
             l.m_lightType = 4;
             l.m_colourR.m_value = 0.5f;
             l.m_brightness.m_value = 3.0f;
         },
         [](const auto& r, const auto&) {
             EXPECT_FLOAT_EQ(r.m_ambientColour[0], 1.5f);
             EXPECT_FLOAT_EQ(r.m_ambientColour[1], 3.0f);
         }},
        {"flags and node", [](Light& l) {
             l.m_postFilter = true;
             l.m_singleSided = true;
             l.m_applySpecular = false;
             l.m_falloffMode = 1;
             l.m_meshLightData[0] = 7;
         },
         [](const auto& r, const auto& l) {
             EXPECT_EQ(r.m_postFilter, 1);
             EXPECT_EQ(r.m_singleSided, 1);
             EXPECT_EQ(r.m_applySpecular, 0);
             EXPECT_EQ(r.m_applyDiffuse, 1);
             EXPECT_EQ(r.m_falloffMode, 1);
             EXPECT_EQ(r.m_numShadowSplits, 3);
             EXPECT_EQ(r.m_node, &l);
             EXPECT_EQ(r.m_owner, &l);
             EXPECT_EQ(l.m_meshLightData[0], 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light light;
        // The values a traversal would have evaluated.
        Envelopes envelopes;
        light.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
            envelopes.At(i)->m_value = envelopes.At(i)->GetDefaultValue();
        c.set(light);
        const Scenegraph::LightRecord record = Fill(light);
        c.check(record, light);
    }
}

TEST(ScenegraphLightNodeTest, SpotProjectorMatrixMapsTheConeIntoTextureSpace)
{
    Light light;
    light.m_orthographicShadow = false;
    light.m_attenuationDistance.m_value = 100.0f;
    light.m_lightConeAngle.m_value = 90.0f;
    light.m_world.m[3][2] = -10.0f;
    light.UpdateShadowMatrices();
    const Core::Matrix4 projector = light.GetProjectorMatrix();
    // A point on the light's axis lands at the texture centre (after the divide by w).
    const float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            out[c] += p[k] * projector.m[k][c];
    EXPECT_NEAR(out[0] / out[3], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1] / out[3], 0.5f, 1e-5f);

    // Other types hand over the placing matrix; a connected node places it.
    light.m_lightType = 1;
    EXPECT_EQ(light.GetProjectorMatrix(), light.m_world);
    Scenegraph::Node placer;
    placer.m_world.m[3][0] = 4.0f;
    light.m_textureProjectionNode.Connect(&placer);
    EXPECT_EQ(light.GetProjectorMatrix(), placer.m_world);
}

std::vector<std::string> InputNames(Scenegraph::LightNode& light)
{
    Inputs list;
    const uint32_t count = light.GetInputs(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(list.At(i)->GetName());
    return names;
}

TEST(ScenegraphLightNodeTest, InputsEnvelopesAndKind)
{
    Scenegraph::LightNode light;
    EXPECT_EQ(light.GetTypeId(), 87u);
    EXPECT_TRUE(light.IsLight());
    const std::vector<std::string> spot = InputNames(light);
    ASSERT_GE(spot.size(), 7u);
    const std::vector<std::string> head(spot.begin(), spot.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"Affected Nodes", "Excluded Nodes", "Texture Projection Node",
                                              "Multi-Source Controller", "Transform Modifiers", "Target Node",
                                              "Local Transform Override"}));
    light.m_lightType = 10;
    const std::vector<std::string> volume = InputNames(light);
    EXPECT_EQ(volume.size() + 2, spot.size());
    const std::vector<std::string> volumeHead(volume.begin(), volume.begin() + 5);
    EXPECT_EQ(volumeHead, (std::vector<std::string>{"Affected Nodes", "Excluded Nodes", "Transform Modifiers",
                                                    "Target Node", "Local Transform Override"}));

    Envelopes envelopes;
    const uint32_t count = light.GetEnvelopes(envelopes);
    Envelopes transform;
    const uint32_t base = light.Scenegraph::Node::GetEnvelopes(transform);
    ASSERT_EQ(count, base + 15);
    std::vector<std::string> names;
    for (uint32_t i = base; i < count; ++i)
        names.emplace_back(envelopes.At(i)->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Brightness", "Colour R", "Colour G", "Colour B", "Colour",
                                               "Light Z Bias", "Inner Attenuation Distance", "Attenuation Distance",
                                               "Light Cone Angle", "Light Cone Inner Angle", "Shadow Softness",
                                               "Scattering Intensity", "Projection Map Amount", "Falloff Power",
                                               "Penumbra Falloff Power"}));
    EXPECT_TRUE(light.m_colour.IsColour());
    EXPECT_EQ(light.m_colour.m_channels[0], &light.m_colourR);
    EXPECT_EQ(light.m_colour.m_channels[2], &light.m_colourB);
}

TEST(ScenegraphLightNodeTest, CopyFromSharesExactlyTheListedEnvelopes)
{
    Scenegraph::LightNode source;
    Scenegraph::LightNode destination;
    source.m_lightType = 1;
    source.m_castsShadows = true;
    source.SetName("Key");
    Envelopes envelopes;
    source.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
        envelopes.At(i)->CreateKeyframe();
        envelopes.At(i)->SetDefaultValue(40.0f + static_cast<float>(i));
    }
    source.CopyFrom(&destination);
    EXPECT_EQ(destination.m_lightType, 1);
    EXPECT_FALSE(destination.m_castsShadows);
    EXPECT_EQ(destination.GetName(), "Key");
    const Scenegraph::Envelope* shared[] = {&destination.m_innerAttenuationDistance, &destination.m_attenuationDistance,
                                            &destination.m_lightConeAngle,           &destination.m_lightConeInnerAngle,
                                            &destination.m_falloffPower,             &destination.m_brightness,
                                            &destination.m_colourR,                  &destination.m_colourG,
                                            &destination.m_colourB};
    Envelopes theirs;
    destination.GetEnvelopes(theirs);
    ASSERT_EQ(theirs.GetCount(), envelopes.GetCount());
    uint32_t sharedCount = 0;
    for (uint32_t i = 0; i < theirs.GetCount(); ++i) {
        const Scenegraph::Envelope* e = theirs.At(i);
        const bool listed = std::find(std::begin(shared), std::end(shared), e) != std::end(shared);
        const bool transform = i < 9;
        SCOPED_TRACE(e->m_name);
        if (listed || transform) {
            EXPECT_EQ(e->GetKeyframe(), envelopes.At(i)->GetKeyframe());
            EXPECT_EQ(e->GetDefaultValue(), envelopes.At(i)->GetDefaultValue());
            sharedCount += listed ? 1 : 0;
        } else {
            EXPECT_NE(e->GetKeyframe(), envelopes.At(i)->GetKeyframe());
            EXPECT_NE(e->GetDefaultValue(), envelopes.At(i)->GetDefaultValue());
        }
    }
    EXPECT_EQ(sharedCount, 9u);
}

} // namespace ScenegraphLightNodeTests
