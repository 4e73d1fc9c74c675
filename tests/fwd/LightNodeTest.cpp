// The renderer's light: which lights register in the view's light list, what the record
// takes from a multi-source controller, the point cache a light finds, and the list growing.
#include "fwd/LightNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "resource/ObjectNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace FwdLightNodeTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace OrvaneResource = Orvane::OrvaneResource;

// Every envelope at its default value, as a traversal at a time without keys leaves it.
void Evaluate(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* storage[256];
    Scenegraph::EnvelopeList list(storage, 256);
    node.GetEnvelopes(list);
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
        list.At(i)->m_value = list.At(i)->GetDefaultValue();
}

TEST(FwdLightNodeTest, RegistersWhenItsColourContributesOrItIsAShadowVolume)
{
    struct Case {
        const char* name;
        std::function<void(Fwd::LightNode&)> set;
        bool registered;
    };
    const Case cases[] = {
        {"spot with the defaults", [](auto&) {}, true},
        {"omni at brightness -1",
         [](auto& l) {
             l.m_lightType = 1;
             l.m_brightness.m_value = -1.0f;
         },
         false},
        {"omni, black", [](auto& l) { l.m_colourR.m_value = l.m_colourG.m_value = l.m_colourB.m_value = 0.0f; }, false},
        {"omni, colours cancelling",
         [](auto& l) {
             l.m_colourR.m_value = 1.0f;
             l.m_colourG.m_value = -1.0f;
             l.m_colourB.m_value = 0.0f;
         },
         false},
        {"omni at brightness 0.0002 (sum 0.0006)", [](auto& l) { l.m_brightness.m_value = 0.0002f; }, false},
        {"omni at brightness 0.001 (sum 0.003)", [](auto& l) { l.m_brightness.m_value = 0.001f; }, true},
        {"shadow volume at brightness 0",
         [](auto& l) {
             l.m_lightType = 10;
             l.m_brightness.m_value = 0.0f;
         },
         true},
        {"shadow volume at brightness -1",
         [](auto& l) {
             l.m_lightType = 10;
             l.m_brightness.m_value = -1.0f;
         },
         true},
        {"disabled", [](auto& l) { l.m_enabled = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::LightNode light;
        Evaluate(light);
        c.set(light);
        Fwd::RenderContext context;
        auto* layer = reinterpret_cast<Fwd::RenderLayer*>(&context); // any address stands for a layer
        context.m_lightLayer = layer;
        light.Render(context, nullptr);
        ASSERT_EQ(context.m_lights.GetCount(), c.registered ? 1u : 0u);
        if (!c.registered)
            continue;
        const Fwd::LightListEntry& entry = *context.m_lights.At(0);
        EXPECT_EQ(entry.m_lightLayer, layer);
        EXPECT_EQ(entry.m_record.m_node, &light);
        EXPECT_EQ(entry.m_record.m_owner, &light);
        EXPECT_EQ(entry.m_record.m_type, light.m_lightType);
        EXPECT_EQ(entry.m_record.m_slotIndex, -1);
    }
}

TEST(FwdLightNodeTest, RecordTakesTexturesShadowTypeAndDerivedVectors)
{
    Fwd::LightNode light;
    Evaluate(light);
    light.m_shadowMapType = 6;
    auto* ies = reinterpret_cast<Core::BaseTexture*>(&light); // stands for a texture, never read
    light.SetIESTexture(ies);
    light.SetProjectionTextureResource(ies);
    light.m_world = Core::Matrix4::Scaling(2, 2, 2);
    light.m_world.m[3][0] = 3.0f;
    light.m_meshLightData[0] = 9; // cleared by the base's fill
    Fwd::RenderContext context;
    Scenegraph::LightRecord record;
    light.GetLightData(context, record);
    EXPECT_EQ(record.m_shadowMapType, 6);
    EXPECT_EQ(record.m_iesTexture, ies);
    EXPECT_EQ(record.m_projectionTexture, ies);
    EXPECT_EQ(record.m_position, Core::Vector3(3, 0, 0));
    EXPECT_EQ(record.m_direction, Core::Vector3(0, 0, 1));
    EXPECT_EQ(record.m_lightMatrix.m[0][0], 1.0f);
    EXPECT_EQ(record.m_shadowView.m[3][0], -3.0f);
    EXPECT_EQ(record.m_meshLightData[0], 0u);
    EXPECT_EQ(light.GetMeshLightData()[0], 0u);
}

TEST(FwdLightNodeTest, MultiSourceControllerThatIsAnObjectPlacesTheLight)
{
    OrvaneResource::ObjectNode object;
    object.m_world = Core::Matrix4::Scaling(4, 4, 4);
    object.m_world.m[3][1] = 7.0f;
    object.m_fertilizerTime.m_value = 0.25f;
    object.m_fertilizerBackTime.m_value = 0.75f;
    Scenegraph::Node other;
    other.m_world.m[3][1] = 9.0f;

    struct Case {
        const char* name;
        int32_t type;
        Core::BaseNode* controller;
        float m00, y, grow, growBack;
    };
    const Case cases[] = {
        {"type 8 with an object", 8, &object, 4.0f, 7.0f, 0.25f, 0.75f},
        {"type 8 with a plain transform node", 8, &other, 1.0f, 0.0f, 0.0f, 0.0f},
        {"type 8 without a controller", 8, nullptr, 1.0f, 0.0f, 0.0f, 0.0f},
        {"a spot light with an object", 2, &object, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::LightNode light;
        Evaluate(light);
        light.m_lightType = c.type;
        if (c.controller)
            light.m_multiSourceController.Connect(c.controller);
        Fwd::RenderContext context;
        Scenegraph::LightRecord record;
        light.GetLightData(context, record);
        EXPECT_EQ(record.m_lightMatrix.m[0][0], c.m00);
        EXPECT_EQ(record.m_position.y, c.y);
        EXPECT_EQ(record.m_growTime, c.grow);
        EXPECT_EQ(record.m_growBackTime, c.growBack);
    }

    Fwd::LightNode light;
    EXPECT_TRUE(light.m_multiSourceController.AcceptsType(OrvaneResource::ObjectNode::kTypeId));
    EXPECT_TRUE(light.m_multiSourceController.AcceptsType(3 * 1663));
    EXPECT_FALSE(light.m_multiSourceController.AcceptsType(Scenegraph::Node::kTypeId));
}

TEST(FwdLightNodeTest, PointCacheIsTheLastActiveConnectionElseTheFramesList)
{
    Fwd::PointCacheNode first, second, listed;
    for (Fwd::PointCacheNode* cache : {&first, &second, &listed})
        cache->SetEndTime(10.0);
    Scenegraph::Node plain;
    plain.SetEndTime(10.0);
    Fwd::LightNode light;
    Fwd::RenderContext context;
    context.m_time = 5.0;
    EXPECT_EQ(light.FindPointCache(nullptr), nullptr);
    EXPECT_EQ(light.FindPointCache(&context), nullptr);

    context.m_pointCaches.PushBack(&listed);
    EXPECT_EQ(light.FindPointCache(&context), &listed);

    light.m_pointCache.Connect(&first);
    light.m_pointCache.Connect(&second);
    light.m_pointCache.Connect(&plain);
    EXPECT_EQ(light.FindPointCache(&context), &second);
    EXPECT_EQ(light.GetPointCacheNode(context), &second);

    // Disabled, or inactive at the context time less its offset: passed over.
    second.m_enabled = 0;
    EXPECT_EQ(light.FindPointCache(&context), &first);
    second.m_enabled = 1;
    second.m_timeOffset = 6.0f; // active at -1: before its start
    EXPECT_EQ(light.FindPointCache(&context), &first);
    second.m_timeOffset = -4.0f; // active at 9
    EXPECT_EQ(light.FindPointCache(&context), &second);
    second.m_timeOffset = -6.0f; // 11: past its end
    first.m_enabled = 0;
    EXPECT_EQ(light.FindPointCache(&context), &listed);
}

TEST(FwdLightNodeTest, LightListGrowsPastSixteen)
{
    std::vector<std::unique_ptr<Fwd::LightNode>> lights;
    Fwd::RenderContext context;
    for (int i = 0; i < 40; ++i) {
        lights.push_back(std::make_unique<Fwd::LightNode>());
        Evaluate(*lights.back());
        lights.back()->m_world.m[3][0] = static_cast<float>(i);
        lights.back()->Render(context, nullptr);
        if (i == 15)
            EXPECT_EQ(context.m_lights.GetCapacity(), 16u);
    }
    ASSERT_EQ(context.m_lights.GetCount(), 40u);
    EXPECT_EQ(context.m_lights.GetCapacity(), 64u);
    for (uint32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(context.m_lights.At(i)->m_record.m_node, lights[i].get());
        EXPECT_EQ(context.m_lights.At(i)->m_record.m_position.x, static_cast<float>(i));
    }
}

TEST(FwdLightNodeTest, EditorGizmoByTypeAndNothingWithTheConeHidden)
{
    using Draw = Fwd::LightNode::GizmoDraw;
    struct Case {
        const char* name;
        int32_t type;
        bool showCone;
        std::vector<Draw::Kind> kinds;
        std::vector<int32_t> layers; // of the model-layer draws
    };
    const Case cases[] = {
        {"directional", 0, true, {Draw::kModelLayer}, {25}},
        {"omni", 1, true, {Draw::kModelLayer, Draw::kRangeCircle}, {23}},
        {"spot", 2, true, {Draw::kConeLines, Draw::kModelLayer, Draw::kRangeCircle}, {21}},
        {"area", 3, true, {Draw::kGridSquare, Draw::kModelLayer, Draw::kRangeCircle}, {24}},
        {"ambient", 4, true, {}, {}},
        {"spot, Show Light Cone off", 2, false, {}, {}},
        {"omni, Show Light Cone off", 1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::LightNode light;
        Evaluate(light);
        light.m_lightType = c.type;
        light.m_showLightCone = c.showCone;
        light.m_colourG.m_value = 0.25f;
        light.m_world.m[3][0] = 6.0f;
        Fwd::RenderContext context;
        Draw draws[Fwd::LightNode::kMaxGizmoDraws];
        const uint32_t count = light.GetGizmoDraws(context, draws);
        std::vector<Draw::Kind> kinds;
        std::vector<int32_t> layers;
        for (uint32_t i = 0; i < count; ++i) {
            kinds.push_back(draws[i].m_kind);
            if (draws[i].m_kind == Draw::kModelLayer)
                layers.push_back(draws[i].m_layer);
            EXPECT_EQ(draws[i].m_colour[1], 0.25f);
            EXPECT_EQ(draws[i].m_colour[3], 0.5f);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(layers, c.layers);
        // Drawing without a device draws nothing and makes nothing.
        light.DrawEditorGizmo(context);
        EXPECT_EQ(light.m_editorRenderer, nullptr);
    }
}

TEST(FwdLightNodeTest, GizmoConeAndRangeCircleMatrices)
{
    Fwd::LightNode light;
    Evaluate(light);
    light.m_lightConeAngle.m_value = 90.0f;
    light.m_world.m[3][0] = 6.0f;
    Fwd::RenderContext context;
    // The camera turned 90 degrees about y and moved: the circle takes only its rotation.
    context.m_view = Core::Matrix4::Inverse(Core::Matrix4::RotationY(1.5707964f));
    context.m_view.m[3][2] = 40.0f;
    Fwd::LightNode::GizmoDraw draws[Fwd::LightNode::kMaxGizmoDraws];
    ASSERT_EQ(light.GetGizmoDraws(context, draws), 3u);
    EXPECT_NEAR(draws[0].m_matrix.m[0][0], 1.0f, 1e-6f); // tan 45 degrees
    EXPECT_EQ(draws[0].m_matrix.m[2][2], 1.0f);
    const Core::Matrix4& circle = draws[2].m_matrix;
    const Core::Matrix4 rotation = Core::Matrix4::RotationY(1.5707964f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(circle.m[r][c], 100.0f * rotation.m[r][c], 1e-4f);
    EXPECT_NEAR(circle.m[3][0], 6.0f, 1e-5f);
    EXPECT_NEAR(circle.m[3][2], 0.0f, 1e-5f);

    // Attenuation below the inner distance: the circle takes the inner one.
    light.m_attenuationDistance.m_value = 0.0f;
    light.m_innerAttenuationDistance.m_value = 50.0f;
    light.GetGizmoDraws(context, draws);
    EXPECT_NEAR(draws[2].m_matrix.m[1][1], 50.001f, 1e-3f);
}

} // namespace FwdLightNodeTests
