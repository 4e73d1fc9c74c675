// The render manager's effect drawcalls and the frame's material data: de-duplicated
// materials with their bounds and texture indices, the per-object values, the object-id
// mask and the uploaded buffers.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvmapEntry.h"
#include "fwd/LightList.h"
#include "fwd/MaterialGPUData.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/UVCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace RenderManagerDrawcallsTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
using Orvane::OrvaneResource::MaterialDescription;

Core::BaseTexture* FakeTexture(uintptr_t n)
{
    // Never dereferenced: materials and the texture list only compare the pointers.
    return reinterpret_cast<Core::BaseTexture*>(n * 64);
}

Fwd::BaseGeometry* Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    auto* geometry = new Fwd::BaseGeometry();
    const float minimum[3] = {x0, y0, z0};
    const float maximum[3] = {x1, y1, z1};
    std::memcpy(geometry->m_boundsMin, minimum, sizeof(minimum));
    std::memcpy(geometry->m_boundsMax, maximum, sizeof(maximum));
    return geometry;
}

std::vector<std::string>* g_warnings = nullptr;

bool CollectWarnings(int, const std::string&, int, const std::string&, const std::string& text)
{
    if (g_warnings)
        g_warnings->push_back(text);
    return true;
}

struct DrawcallsTest : testing::Test {
    DrawcallsTest()
    {
        context.m_renderManager = manager;
        manager->BeginFrame();
    }
    ~DrawcallsTest() override { manager->Release(); }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
};

TEST_F(DrawcallsTest, EqualMaterialsShareOneEntryWhoseBoundsEncloseBoth)
{
    Fwd::BaseGeometry* a = Box(0, 0, 0, 1, 1, 1);
    Fwd::BaseGeometry* b = Box(-3, 2, -1, -2, 5, 0);
    context.m_material.m_textures[MaterialDescription::kColourTexture].m_texture = FakeTexture(1);
    Fwd::EffectDrawcall* first = manager->AddEffectDrawcall(context, a, nullptr);
    // Differs only in its colour texture: the same entry.
    context.m_material.m_textures[MaterialDescription::kColourTexture].m_texture = FakeTexture(2);
    Fwd::EffectDrawcall* second = manager->AddEffectDrawcall(context, b, nullptr);
    // A different colour: an entry of its own, with the second texture.
    context.m_material.m_colour[0] += 0.5f;
    Fwd::EffectDrawcall* third = manager->AddUberShaderDrawcall(context, nullptr, nullptr);

    ASSERT_EQ(manager->m_materialParameters.GetCount(), 3u);
    EXPECT_EQ(first->m_drawState.m_materialIndex, 1);
    EXPECT_EQ(second->m_drawState.m_materialIndex, 1);
    EXPECT_EQ(third->m_drawState.m_materialIndex, 2);
    const Fwd::MaterialParameters& shared = *manager->m_materialParameters.At(1);
    const float expectedMin[3] = {-3, 0, -1};
    const float expectedMax[3] = {1, 5, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shared.m_boundsMin[i], expectedMin[i]);
        EXPECT_EQ(shared.m_boundsMax[i], expectedMax[i]);
    }
    EXPECT_EQ(first->m_insertionNumber, 0u);
    EXPECT_EQ(third->m_insertionNumber, 2u);

    // The shared entry keeps the first texture: slot 0 is the backdrop's null texture.
    manager->UploadMaterialParameters();
    ASSERT_EQ(manager->m_distinctTextures.GetCount(), 3u);
    EXPECT_EQ(*manager->m_distinctTextures.At(0), nullptr);
    EXPECT_EQ(*manager->m_distinctTextures.At(1), FakeTexture(1));
    EXPECT_EQ(*manager->m_distinctTextures.At(2), FakeTexture(2));
    EXPECT_EQ(manager->m_materialParameters.At(0)->m_textureIndex, 0);
    EXPECT_EQ(manager->m_materialParameters.At(1)->m_textureIndex, 1);
    EXPECT_EQ(manager->m_materialParameters.At(2)->m_textureIndex, 2);
    a->Release();
    b->Release();
}

TEST_F(DrawcallsTest, KindsStartWithTheirOwnDefaultsAndStorageIsReused)
{
    context.m_world = Core::Matrix4::Scaling(2.0f, 3.0f, 0.5f);
    context.m_objectIndex = 9;
    Fwd::EffectDrawcall* effect = manager->AddEffectDrawcall(context, nullptr, nullptr);
    EXPECT_EQ(effect->m_transparent, 1);
    EXPECT_EQ(effect->m_castsShadows, 1);
    EXPECT_EQ(effect->GetObjectIndex(), 9);
    EXPECT_EQ(effect->m_boundsTest, 1);
    EXPECT_EQ(effect->m_firstIndexOverride, -1);
    // Without geometry: (-1000, -1000, -10) to (1000, 1000, 10), transformed.
    EXPECT_EQ(effect->m_localBoundsMin[2], -10.0f);
    EXPECT_EQ(effect->m_worldBoundsMin[0], -2000.0f);
    EXPECT_EQ(effect->m_worldBoundsMax[1], 3000.0f);
    EXPECT_EQ(effect->m_worldBoundsMax[2], 5.0f);

    context.m_material.m_alphaMode = 2;
    manager->m_orderIndependentTransparency = 1;
    Fwd::EffectDrawcall* uber = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    EXPECT_EQ(uber->m_transparent, 0);
    EXPECT_EQ(uber->m_castsShadows, 0);
    EXPECT_EQ(uber->m_orderIndependent, 1);
    EXPECT_EQ(uber->m_alphaMode, 2);
    // Records never move when more are added.
    for (int i = 0; i < 40; ++i)
        manager->AddEffectDrawcall(context, nullptr, nullptr);
    EXPECT_EQ(manager->GetEffectDrawcallAt(0), effect);

    // The next frame reuses the records, every field set again.
    effect->SetFloat("A", 1.0f);
    effect->m_lit = 1;
    manager->BeginFrame();
    EXPECT_EQ(manager->GetEffectDrawcallCount(), 0u);
    Fwd::EffectDrawcall* again = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    EXPECT_EQ(again, effect);
    EXPECT_EQ(again->m_parameters.GetCount(), 0u);
    EXPECT_EQ(again->m_lit, 0);
    EXPECT_EQ(again->m_insertionNumber, 0u);
}

TEST_F(DrawcallsTest, ParametersAreKeptInOrderSoTheLaterValueWins)
{
    Fwd::EffectDrawcall* e = manager->AddEffectDrawcall(context, nullptr, nullptr);
    e->SetFloat("VALUE", 1.0f);
    e->SetFloat4("TINT", 1, 2, 3, 4);
    e->SetInt("COUNT", 7);
    e->SetFloat("VALUE", 2.0f);
    ASSERT_EQ(e->m_parameters.GetCount(), 4u);
    const Fwd::EffectDrawcallParameter& last = *e->m_parameters.At(3);
    EXPECT_EQ(last.m_name, "VALUE");
    EXPECT_EQ(last.m_kind, Fwd::EffectDrawcallParameter::kFloat);
    EXPECT_EQ(last.m_values[0], 2.0f);
    EXPECT_EQ(e->m_parameters.At(1)->m_kind, Fwd::EffectDrawcallParameter::kFloat4);
    EXPECT_EQ(e->m_parameters.At(1)->m_values[3], 4.0f);
    EXPECT_EQ(e->m_parameters.At(2)->m_kind, Fwd::EffectDrawcallParameter::kInt);
    EXPECT_EQ(e->m_parameters.At(2)->m_int, 7);
}

TEST_F(DrawcallsTest, ObjectValuesAndObjectIdMask)
{
    struct Case {
        int32_t objectIndex;
        float value;
        uint8_t lit;
    };
    const Case cases[] = {{3, 0.25f, 1}, {0, 5.0f, 1}, {70, 0.5f, 0}, {127, 2.0f, 1},
                          {128, 4.0f, 1}, {1023, 3.0f, 0}, {1024, 9.0f, 1}, {-1, 9.0f, 1}};
    for (const Case& c : cases) {
        context.m_objectIndex = c.objectIndex;
        context.m_drawState.m_objectValue = c.value;
        manager->AddEffectDrawcall(context, nullptr, nullptr)->m_lit = c.lit;
    }
    manager->UpdateObjectIdMask();
    manager->UploadMaterialParameters();
    const float* values = manager->GetObjectValues();
    for (uint32_t i = 0; i < Fwd::RenderManager::kObjectValueCount; ++i) {
        float expected = 1.0f;
        if (i == 3)
            expected = 0.25f;
        else if (i == 70)
            expected = 0.5f;
        else if (i == 127)
            expected = 2.0f;
        else if (i == 128)
            expected = 4.0f;
        else if (i == 1023)
            expected = 3.0f;
        else if (i == 0)
            expected = 0.0f; // element 0 is always 0
        EXPECT_EQ(values[i], expected) << i;
    }
    EXPECT_EQ(manager->m_objectIdMask[0], (1ull << 3) | 1ull);
    EXPECT_EQ(manager->m_objectIdMask[1], 1ull << 63);
}

TEST_F(DrawcallsTest, MaterialsPastTheBufferKeepTheirIndexAndAreReportedOnce)
{
    std::vector<std::string> warnings;
    g_warnings = &warnings;
    Core::AddLogListener(CollectWarnings);
    Fwd::EffectDrawcall* last = nullptr;
    for (int i = 0; i < 130; ++i) {
        context.m_material.m_colour[0] = 0.001f * static_cast<float>(i + 1);
        last = manager->AddEffectDrawcall(context, nullptr, nullptr);
    }
    EXPECT_EQ(last->m_drawState.m_materialIndex, 130);
    manager->UploadMaterialParameters();
    manager->UploadMaterialParameters();
    Core::RemoveLogListener(CollectWarnings);
    g_warnings = nullptr;
    size_t reports = 0;
    for (const std::string& text : warnings)
        reports += text.find("materials in one frame") != std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(manager->m_materialParameters.At(130)->m_textureIndex, -1); // not uploaded
}

using DrawcallsGpuTest = Orvane::Test::FwdGpuTest;

TEST_F(DrawcallsGpuTest, UploadPacksTheEntriesAndZeroesTheRest)
{
    auto* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    manager->BeginFrame();
    context.m_material.m_colour[0] = 0.75f;
    context.m_objectIndex = 5;
    context.m_drawState.m_objectValue = 0.125f;
    manager->AddEffectDrawcall(context, nullptr, nullptr);
    manager->PrepareDrawcalls(context);

    ASSERT_NE(manager->GetMaterialParametersBuffer(), nullptr);
    const std::vector<uint8_t> bytes = ReadBuffer(*manager->GetMaterialParametersBuffer());
    ASSERT_EQ(bytes.size(), 128u * 132u);
    for (uint32_t j = 0; j < 2; ++j) {
        Fwd::MaterialProperties expected;
        Fwd::PackMaterialGPUData(expected, *manager->m_materialParameters.At(j));
        EXPECT_EQ(std::memcmp(bytes.data() + j * 132, &expected, 132), 0) << j;
    }
    float colour = 0.0f;
    std::memcpy(&colour, bytes.data() + 132, sizeof(float));
    EXPECT_EQ(colour, 0.75f);
    for (size_t i = 2 * 132; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0u) << i;

    ASSERT_NE(manager->m_objectValueBuffer, nullptr);
    const std::vector<uint8_t> valueBytes = ReadBuffer(*manager->m_objectValueBuffer);
    ASSERT_EQ(valueBytes.size(), 1024u * 4u);
    std::vector<float> values(1024);
    std::memcpy(values.data(), valueBytes.data(), valueBytes.size());
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[5], 0.125f);
    EXPECT_EQ(values[6], 1.0f);
    manager->Release();
}

} // namespace RenderManagerDrawcallsTests

namespace RenderManagerLightsTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

struct ForwardLightsTest : testing::Test {
    ForwardLightsTest()
    {
        context.m_renderManager = manager;
        manager->BeginFrame();
    }
    ~ForwardLightsTest() override { manager->Release(); }

    Scenegraph::LightRecord& AddLight(int32_t type, Scenegraph::LightNode* node = nullptr)
    {
        Fwd::LightListEntry entry;
        entry.m_record.Init();
        entry.m_record.m_type = type;
        entry.m_record.m_node = node;
        context.m_lights.PushBack(entry);
        return context.m_lights.At(context.m_lights.GetCount() - 1)->m_record;
    }
    // An effect drawcall of the object index recorded by the node.
    void Record(Scenegraph::Node* owner, int32_t objectIndex)
    {
        context.m_currentNode = owner;
        context.m_objectIndex = objectIndex;
        manager->AddEffectDrawcall(context, nullptr, nullptr);
    }
    const Fwd::ForwardLightingConstantBufferStruct& Fill()
    {
        manager->UpdateForwardLights(context);
        return manager->GetForwardLights();
    }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
};

TEST_F(ForwardLightsTest, LightsPastTheLimitsAreDropped)
{
    for (int i = 0; i < 5; ++i)
        AddLight(0).m_colour[0] = static_cast<float>(i);
    for (int i = 0; i < 17; ++i)
        AddLight(i % 2 ? 1 : 10).m_colour[1] = static_cast<float>(i);
    AddLight(7); // unknown kinds are ignored
    const Fwd::ForwardLightingConstantBufferStruct& b = Fill();
    EXPECT_EQ(b.m_numDirectionalLights, 4u);
    EXPECT_EQ(b.m_directionalLights[3].m_colour[0], 3.0f);
    EXPECT_EQ(b.m_numPointLights, 16u);
    EXPECT_EQ(b.m_pointLights[15].m_colour[1], 15.0f);
    EXPECT_EQ(b.m_pointLights[0].m_flags & Fwd::kLightFlagShadowVolume, Fwd::kLightFlagShadowVolume);
    EXPECT_EQ(b.m_pointLights[1].m_flags & Fwd::kLightFlagShadowVolume, 0u);
    EXPECT_EQ(b.m_directionalLights[0].m_affectedObjectsMask[3], ~0u); // no light node: every object
}

TEST_F(ForwardLightsTest, SpotShadowTransformAndSlices)
{
    Scenegraph::LightNode kindOne;
    kindOne.m_shadowKind = 1;
    Scenegraph::LightNode kindZero;
    struct Spot {
        Scenegraph::LightNode* node;
        int32_t castsShadows;
    };
    const Spot spots[] = {{&kindOne, 1}, {&kindZero, 1}, {&kindOne, 0}, {&kindOne, 1}};
    for (const Spot& s : spots) {
        Scenegraph::LightRecord& light = AddLight(2, s.node);
        light.m_castsShadows = s.castsShadows;
        light.m_zBias = 3.0f;
        light.m_innerConeAngle = 1.0f;
    }
    const Fwd::ForwardLightingConstantBufferStruct& forward = Fill();
    ASSERT_EQ(forward.m_numSpotLights, 4u);
    // Identity view and projection: the transform is B transposed, its bias row a column.
    const float* t = forward.m_spotLights[0].m_shadowMapTransform;
    EXPECT_EQ(t[0], 0.5f);
    EXPECT_EQ(t[5], -0.5f);
    EXPECT_EQ(t[3], 0.50097656f);
    EXPECT_EQ(t[7], 0.49902344f);
    EXPECT_FLOAT_EQ(t[11], -0.00003f);
    EXPECT_EQ(t[12], 0.0f);
    EXPECT_FLOAT_EQ(forward.m_spotLights[0].m_spotAngleInner, std::cos(0.5f));
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(forward.m_spotLights[i].m_shadowMapIndex, Fwd::kForwardNoShadowMap) << "forward shading";

    manager->m_deferredShading = 1;
    const Fwd::ForwardLightingConstantBufferStruct& deferred = Fill();
    const uint32_t expected[] = {0u, Fwd::kForwardNoShadowMap, Fwd::kForwardNoShadowMap, 1u};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(deferred.m_spotLights[i].m_shadowMapIndex, expected[i]) << i;
    EXPECT_EQ(context.m_lights.At(3)->m_record.m_slotIndex, 1);
    EXPECT_EQ(context.m_lights.At(1)->m_record.m_slotIndex, -1);
}

TEST_F(ForwardLightsTest, AffectedAndExcludedNodesMaskTheObjects)
{
    Scenegraph::Node a;
    Scenegraph::Node b;
    Record(&a, 3);
    Record(&a, 40);
    Record(&b, 100);
    Record(&b, 200); // beyond the mask

    Scenegraph::LightNode unmasked;
    Scenegraph::LightNode onlyB;
    onlyB.m_affectedNodesInput.Connect(&b);
    Scenegraph::LightNode cancelled;
    cancelled.m_affectedNodesInput.Connect(&a);
    cancelled.m_excludedNodesInput.Connect(&a);
    manager->PrepareDrawcalls(context); // the all-elements list

    uint32_t mask[4];
    manager->GetLightObjectMask(&unmasked, mask);
    EXPECT_EQ(mask[0] & mask[1] & mask[2] & mask[3], ~0u);
    manager->GetLightObjectMask(&onlyB, mask);
    EXPECT_EQ(mask[0], 0u);
    EXPECT_EQ(mask[3], 1u << (100 - 96));
    manager->GetLightObjectMask(&cancelled, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], 0u);

    // An unmasked ambient light adds to the ambient colour; a masked one takes an entry.
    Scenegraph::LightRecord& ambient = AddLight(4, &unmasked);
    ambient.m_colour[0] = 0.25f;
    ambient.m_colour[3] = 1.0f;
    AddLight(4).m_colour[0] = 0.5f;
    AddLight(4, &onlyB).m_colour[2] = 0.75f;
    const Fwd::ForwardLightingConstantBufferStruct& forward = Fill();
    EXPECT_EQ(forward.m_ambientColour[0], 0.75f);
    EXPECT_EQ(forward.m_ambientColour[3], 1.0f + context.m_lights.At(1)->m_record.m_colour[3]);
    ASSERT_EQ(forward.m_numAmbientLights, 1u);
    EXPECT_EQ(forward.m_ambientLights[0].m_colour[2], 0.75f);
    EXPECT_EQ(forward.m_ambientLights[0].m_affectedObjectsMask[3], 1u << 4);
}

TEST_F(ForwardLightsTest, EnvironmentMapsTakeTheFirstFour)
{
    Fwd::EnvmapEntry entries[5];
    for (int i = 0; i < 5; ++i) {
        entries[i].m_brightness = static_cast<float>(i + 1);
        entries[i].m_mode = i;
        context.m_envmaps.PushBack(&entries[i]);
    }
    entries[2].m_world.m[3][1] = 7.0f;
    const Fwd::ForwardLightingConstantBufferStruct& b = Fill();
    EXPECT_EQ(b.m_numEnvmaps, 4u);
    EXPECT_EQ(b.m_envmaps[3].m_brightness, 4.0f);
    EXPECT_EQ(b.m_envmaps[3].m_mode, 3u);
    EXPECT_EQ(b.m_envmaps[2].m_cubemapIndex, 2u);
    EXPECT_EQ(b.m_envmaps[2].m_world[13], 7.0f); // copied as stored, not transposed
}

} // namespace RenderManagerLightsTests

namespace RenderElementFilterTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;

struct FilterTest : testing::Test {
    FilterTest()
    {
        context.m_renderManager = manager;
        manager->BeginFrame();
    }
    ~FilterTest() override { manager->Release(); }

    // Whether the element enters the buffered list of the pass.
    bool In(int32_t passId, const Fwd::RenderElement* element)
    {
        manager->BuildBufferedDrawcallList(context, passId);
        for (uint32_t i = 0; i < manager->m_bufferedDrawcalls.GetCount(); ++i)
            if (*manager->m_bufferedDrawcalls.At(i) == element)
                return true;
        return false;
    }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
};

TEST_F(FilterTest, PassTable)
{
    Fwd::RenderLayer current;
    Fwd::RenderLayer other;
    Fwd::EffectDrawcall* noShadows = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    Fwd::EffectDrawcall* oit = manager->AddEffectDrawcall(context, nullptr, nullptr);
    oit->m_orderIndependent = 1;
    Fwd::EffectDrawcall* blended = manager->AddEffectDrawcall(context, nullptr, nullptr);
    Fwd::EffectDrawcall* limited = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    limited->m_passTechniques[0].m_passId = -5;
    limited->m_passTechniqueCount = 1;
    Fwd::EffectDrawcall* hidden = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    hidden->m_visible = 0;
    Fwd::EffectDrawcall* hiddenTransparent = manager->AddEffectDrawcall(context, nullptr, nullptr);
    hiddenTransparent->m_visible = 0;
    Fwd::RenderLayerTarget target;
    target.m_layer = &other;
    context.m_renderLayerTargets.Add(target);
    Fwd::EffectDrawcall* elsewhere = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    context.m_renderLayerTargets.Clear();

    // The mesh kind: an object inside the view, recorded by `owner`.
    Scenegraph::Node owner;
    context.m_currentNode = &owner;
    Fwd::BaseGeometry* mesh = new Fwd::BaseGeometry();
    mesh->m_vertexCount = 3;
    Fwd::ObjectGeometryDescription geometry;
    geometry.m_mesh = mesh;
    Fwd::ObjectRenderRecord object;
    object.m_geometry[0] = &geometry;
    const float objectMin[3] = {-1, -1, 0.25f};
    const float objectMax[3] = {1, 1, 0.75f};
    std::memcpy(object.m_boundsMin, objectMin, sizeof(objectMin));
    std::memcpy(object.m_boundsMax, objectMax, sizeof(objectMax));
    geometry.m_castsShadows = 0;
    Fwd::MeshRenderElement* meshNoShadows = manager->AddMeshDrawcall(context, object);
    geometry.m_castsShadows = 1;
    geometry.m_alphaMode = 2;
    manager->m_orderIndependentTransparency = 1;
    Fwd::MeshRenderElement* meshOit = manager->AddMeshDrawcall(context, object);
    manager->m_orderIndependentTransparency = 0;
    Fwd::MeshRenderElement* meshBlended = manager->AddMeshDrawcall(context, object);
    geometry.m_alphaMode = 0;
    context.m_visibleSwitch = 0;
    Fwd::MeshRenderElement* meshHidden = manager->AddMeshDrawcall(context, object);
    context.m_visibleSwitch = 1;
    context.m_renderLayerTargets.Add(target);
    Fwd::MeshRenderElement* meshElsewhere = manager->AddMeshDrawcall(context, object);
    context.m_renderLayerTargets.Clear();
    context.m_currentNode = nullptr;

    manager->PrepareDrawcalls(context);
    context.m_currentRenderLayer = &current;

    struct Case {
        const Fwd::RenderElement* element;
        int32_t pass;
        bool expected;
        bool includeAll;
    };
    const Case cases[] = {
        {noShadows, 0, true, false},   {noShadows, 3, false, false},      {oit, -23, true, false},
        {oit, 1, false, false},        {blended, 1, true, false},         {blended, -23, false, false},
        {blended, 3, true, false},     {limited, -5, true, false},        {limited, 0, false, false},
        {elsewhere, 0, false, false},  {hidden, 0, false, false},         {hidden, 0, true, true},
        {hidden, -5, true, true},      {hidden, 3, false, true},          {hidden, -22, false, true},
        {hidden, -7, false, true},     {hiddenTransparent, 1, true, true}, {hiddenTransparent, 3, false, true},
        {noShadows, -9, false, false}, {noShadows, 99, false, false},
        {meshNoShadows, 0, true, false},  {meshNoShadows, 3, false, false}, {meshOit, -23, true, false},
        {meshOit, 1, false, false},       {meshBlended, 1, true, false},    {meshBlended, -23, false, false},
        {meshBlended, 3, true, false},    {meshElsewhere, 0, false, false}, {meshHidden, 0, false, false},
        {meshHidden, 0, true, true},      {meshHidden, -5, true, true},     {meshHidden, 3, false, true},
        {meshHidden, -22, false, true},   {meshHidden, -7, false, true},    {meshBlended, 1, true, true},
        {meshBlended, 3, true, true},
    };
    for (const Case& c : cases) {
        manager->m_includeAll = c.includeAll ? 1 : 0;
        EXPECT_EQ(In(c.pass, c.element), c.expected) << "element " << c.element->m_insertionNumber << " pass " << c.pass
                                                     << " include-all " << c.includeAll;
    }
    // A capture render takes every element into every pass it is offered.
    manager->m_includeAll = 0;
    context.m_captureFlag = 1;
    EXPECT_TRUE(In(0, hidden));
    EXPECT_TRUE(In(0, limited));
    EXPECT_TRUE(In(0, meshHidden));
    context.m_captureFlag = 0;

    // A UV camera that renders other objects keeps the elements out of its colour and
    // G-buffer passes, not out of the shadow passes; once it names the owner they are in.
    Scenegraph::UVCameraNode uvCamera;
    Scenegraph::Node someoneElse;
    uvCamera.m_objectNodes.Connect(&someoneElse);
    context.m_cameraNode = &uvCamera;
    EXPECT_FALSE(In(0, meshNoShadows));
    EXPECT_FALSE(In(-5, meshNoShadows));
    EXPECT_FALSE(In(1, meshBlended));
    EXPECT_TRUE(In(3, meshBlended));
    EXPECT_FALSE(In(0, noShadows));
    uvCamera.m_objectNodes.Connect(&owner);
    EXPECT_TRUE(In(0, meshNoShadows));
    EXPECT_TRUE(In(-5, meshNoShadows));
    context.m_cameraNode = nullptr;
    mesh->Release();
}

TEST_F(FilterTest, SortOffsetsAndTransparentOrder)
{
    // Equal distances: the later insertion sorts nearer unless its offset pushes it back.
    Fwd::EffectDrawcall* first = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    Fwd::EffectDrawcall* second = manager->AddUberShaderDrawcall(context, nullptr, nullptr);
    second->m_sortOffset = 1.0f;
    const float near[3] = {-1, -1, 5};
    const float nearMax[3] = {1, 1, 6};
    const float far[3] = {-1, -1, 50};
    const float farMax[3] = {1, 1, 60};
    Fwd::EffectDrawcall* a = manager->AddEffectDrawcall(context, nullptr, nullptr);
    a->SetLocalBounds(near, nearMax, context.m_world);
    Fwd::EffectDrawcall* b = manager->AddEffectDrawcall(context, nullptr, nullptr);
    b->SetLocalBounds(far, farMax, context.m_world);
    // Only the order is looked at here: no frustum test of the bounds.
    a->m_boundsTest = 0;
    b->m_boundsTest = 0;
    manager->PrepareDrawcalls(context);
    ASSERT_EQ(manager->m_opaqueElements.GetCount(), 2u);
    EXPECT_EQ(*manager->m_opaqueElements.At(0), first);
    EXPECT_EQ(*manager->m_opaqueElements.At(1), second);
    EXPECT_LT(first->m_sortDepth, second->m_sortDepth);
    // Far to near.
    ASSERT_EQ(manager->m_transparentElements.GetCount(), 2u);
    EXPECT_EQ(*manager->m_transparentElements.At(0), b);
    EXPECT_EQ(*manager->m_transparentElements.At(1), a);
    // Pass 1 sorts again with the view of the pass.
    context.m_view = Core::Matrix4::Scaling(1.0f, 1.0f, -1.0f);
    context.m_view.SetTranslation(0.0f, 0.0f, 100.0f);
    ASSERT_EQ(manager->BuildBufferedDrawcallList(context, 1), 2u);
    EXPECT_EQ(*manager->m_bufferedDrawcalls.At(0), a);
    EXPECT_EQ(*manager->m_bufferedDrawcalls.At(1), b);
}

} // namespace RenderElementFilterTests

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

namespace EffectDrawcallGpuTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

const char* const kValueEffect = R"(
float Value : VALUE;
float4 FullVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}
float4 ValuePS() : SV_Target { return float4(Value, 0.0, 0.0, 1.0); }
technique11 Fill { pass P0 { SetVertexShader(CompileShader(vs_5_0, FullVS())); SetPixelShader(CompileShader(ps_5_0, ValuePS())); } }
)";

struct CallbackData {
    Fwd::BaseShader* effect = nullptr;
    D3D11::RenderDevice* device = nullptr;
    int calls = 0;
};

// Draws one triangle over the target with the element's effect as its parameters left it.
void DrawFullTarget(Fwd::RenderContext&, void* data)
{
    auto* d = static_cast<CallbackData*>(data);
    ++d->calls;
    Gpu::Context* ctx = d->device->GetDeviceContext();
    ctx->IASetInputLayout(nullptr);
    ctx->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    d->effect->SelectTechnique(d->effect->GetTechniqueByName("Fill"));
    d->effect->ApplyPass(0);
    ctx->Draw(3, 0);
}

using EffectDrawcallGpuTest = Orvane::Test::FwdGpuTest;

TEST_F(EffectDrawcallGpuTest, AGeometryLessDrawcallDrawsThroughItsCallbackWithTheLastValue)
{
    auto* manager = new Fwd::RenderManager();
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("value.fx", kValueEffect, std::strlen(kValueEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    const float black[4] = {0, 0, 0, 0};
    m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);

    Fwd::RenderContext context;
    context.m_renderManager = manager;
    manager->BeginFrame();
    CallbackData data;
    data.effect = effect;
    data.device = m_device.get();
    Fwd::EffectDrawcall* e = manager->AddEffectDrawcall(context, nullptr, effect);
    e->m_techniqueName = "Fill";
    e->m_callback = DrawFullTarget;
    e->m_callbackData = &data;
    e->SetFloat("VALUE", 0.25f);
    e->SetFloat("MISSING", 0.5f); // skipped: the effect has no such parameter
    e->SetFloat("VALUE", 0.75f);
    manager->PrepareDrawcalls(context);

    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewport(0, 64, 64);
    // An effect drawcall is transparent: the direct drawing of pass 1 draws it.
    EXPECT_EQ(manager->RenderDrawcallsForRenderPass(context, 1), 1u);
    m_device->PopRenderTargets();
    EXPECT_EQ(data.calls, 1);

    const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
    ASSERT_EQ(pixels.size(), 64u * 64u * 4u);
    EXPECT_NEAR(pixels[(32 * 64 + 32) * 4], 191, 1);
    EXPECT_EQ(pixels[(32 * 64 + 32) * 4 + 1], 0);

    target->Release();
    effect->Release();
    manager->Release();
}

} // namespace EffectDrawcallGpuTests

#include "fwd/GPUParticleRenderElement.h"
#include "fwd/ParticleRenderNode.h"

namespace ParticleDrawcallTests {

namespace Fwd = Orvane::Fwd;

struct RecordingParticles : Fwd::ParticleRenderNode {
    bool UsesPass(int32_t passId, Fwd::RenderContext&) override { return passId == 1 || passId == -5; }
    void Draw(Fwd::RenderContext& context, int32_t passId) override
    {
        m_draws.push_back(passId);
        m_materialIndices.push_back(context.m_drawState.m_materialIndex);
        m_objectIndices.push_back(context.m_objectIndex);
    }
    bool GetMaterialBounds(float boundsMin[3], float boundsMax[3]) const override
    {
        for (int i = 0; i < 3; ++i) {
            boundsMin[i] = -2.0f;
            boundsMax[i] = 3.0f;
        }
        return true;
    }
    std::vector<int32_t> m_draws;
    std::vector<int32_t> m_materialIndices;
    std::vector<int32_t> m_objectIndices;
};

TEST(ParticleDrawcall, DrawsThroughItsNodeAsATransparentElement)
{
    auto* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    context.m_renderManager = manager;
    manager->BeginFrame();
    RecordingParticles particles;
    particles.m_sortOffset = 0.5f;
    EXPECT_EQ(manager->AddParticleDrawcall(context, nullptr), nullptr);
    context.m_objectIndex = 12;
    Fwd::GPUParticleRenderElement* e = manager->AddParticleDrawcall(context, &particles);
    ASSERT_NE(e, nullptr);
    context.m_objectIndex = 1;
    manager->PrepareDrawcalls(context);
    EXPECT_TRUE(e->IsTransparent());
    EXPECT_EQ(e->GetObjectIndex(), -1);
    EXPECT_EQ(e->m_sortDepth, 500.0f);
    ASSERT_EQ(manager->m_transparentElements.GetCount(), 1u);

    EXPECT_EQ(manager->RenderDrawcallsForRenderPass(context, 1), 1u);
    EXPECT_EQ(manager->RenderDrawcallsForRenderPass(context, 0), 0u);
    // The G-buffer pass assigns the material again, its entry growing by the node's bounds.
    e->Render(context, *manager, -5);
    ASSERT_EQ(particles.m_draws, (std::vector<int32_t>{1, -5}));
    EXPECT_EQ(particles.m_objectIndices[0], 12);
    EXPECT_EQ(particles.m_materialIndices[1], 1);
    EXPECT_EQ(manager->m_materialParameters.At(1)->m_boundsMax[0], 3.0f);
    manager->Release();
}

} // namespace ParticleDrawcallTests
