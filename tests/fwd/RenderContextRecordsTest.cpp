#include "Core/Renderer/BaseTexture.h"
#include "fwd/ClonerRenderJob.h"
#include "d3d11/Texture.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/LightList.h"
#include "fwd/LightNode.h"
#include "fwd/MaterialParameters.h"
#include "fwd/MultiViewSet.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/BaseNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Orvane;
using Core::Matrix4;

namespace {

Fwd::RenderLayer* Layer(uintptr_t n) { return reinterpret_cast<Fwd::RenderLayer*>(n); }

Fwd::RenderLayerTarget Target(uintptr_t n)
{
    Fwd::RenderLayerTarget target;
    target.m_layer = Layer(n);
    target.m_boundsMin[0] = static_cast<float>(n);
    target.m_clipPlane[3] = -static_cast<float>(n);
    target.m_flags = Fwd::RenderLayerTarget::kBoundsSet;
    target.m_mode = static_cast<int32_t>(n);
    return target;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Render-layer target list
// ---------------------------------------------------------------------------------------

TEST(RenderLayerTargetListTest, OverflowStartsAtFourAndDoubles)
{
    Fwd::RenderLayerTargetList list;
    for (uintptr_t i = 1; i <= 4; ++i)
        list.Add(Target(i));
    EXPECT_EQ(list.GetHeapCapacity(), 0u);
    list.Add(Target(5));
    EXPECT_EQ(list.GetHeapCapacity(), 4u);
    for (uintptr_t i = 6; i <= 8; ++i)
        list.Add(Target(i));
    EXPECT_EQ(list.GetHeapCapacity(), 4u);
    list.Add(Target(9));
    EXPECT_EQ(list.GetHeapCapacity(), 8u);
    ASSERT_EQ(list.GetCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        const Fwd::RenderLayerTarget& entry = list.At(i);
        EXPECT_EQ(entry.m_layer, Layer(i + 1));
        EXPECT_EQ(entry.m_boundsMin[0], static_cast<float>(i + 1));
        EXPECT_EQ(entry.m_clipPlane[3], -static_cast<float>(i + 1));
        EXPECT_EQ(entry.m_mode, static_cast<int32_t>(i + 1));
    }
    // Emptying keeps the overflow for the next frame.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetHeapCapacity(), 8u);
}

TEST(RenderLayerTargetListTest, RemoveAtShiftsTheRest)
{
    Fwd::RenderLayerTargetList list;
    for (uintptr_t i = 1; i <= 6; ++i)
        list.Add(Target(i));
    list.RemoveAt(2);
    ASSERT_EQ(list.GetCount(), 5u);
    const uintptr_t expected[] = {1, 2, 4, 5, 6};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list.At(i).m_layer, Layer(expected[i]));

    Fwd::RenderLayerTargetList single;
    single.Add(Target(7));
    single.RemoveAt(0);
    EXPECT_EQ(single.GetCount(), 0u);
    Fwd::RenderLayerTargetList empty;
    empty.RemoveAt(0);
    EXPECT_EQ(empty.GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// Material parameters
// ---------------------------------------------------------------------------------------

TEST(MaterialParametersTest, InitValues)
{
    Fwd::MaterialParameters parameters;
    parameters.Init();
    EXPECT_EQ(parameters.m_boundsMin[0], FLT_MAX);
    EXPECT_EQ(parameters.m_boundsMax[2], -FLT_MAX);
    EXPECT_EQ(parameters.m_colour[3], 1.0f);
    EXPECT_EQ(parameters.m_shadowCatcherColour[0], 0.0f);
    EXPECT_EQ(parameters.m_shadowCatcherColour[3], 1.0f);
    EXPECT_EQ(parameters.m_density, 1.0f);
    EXPECT_EQ(parameters.m_rimFalloff, 5.0f);
    EXPECT_EQ(parameters.m_initSwitch, 1);
    EXPECT_EQ(parameters.m_raytracedReflections, 1);
    EXPECT_FLOAT_EQ(parameters.m_indexOfRefraction, 1.5f);
    EXPECT_FLOAT_EQ(parameters.m_refractionAmount, 0.9f);
    EXPECT_EQ(parameters.m_rayDepths[0], 1);
    EXPECT_EQ(parameters.m_rayDepths[2], 5);
    EXPECT_EQ(parameters.m_useGlobalRayDepths, 1);
    EXPECT_EQ(parameters.m_colourTexture, nullptr);
    EXPECT_EQ(parameters.m_textureIndex, -1);
}

TEST(MaterialParametersTest, SetFromMaterialCopiesTheDescriptionAndKeepsBounds)
{
    OrvaneResource::MaterialDescription material;
    material.m_colour[1] = 0.5f;
    material.m_emissiveness = 2.0f;
    material.m_glowAmount = 0.3f;
    material.m_absorption = 0.4f;
    material.m_alphaMode = 3;
    material.m_backfaceCullMode = 2;
    material.m_flipPolygons = 1;
    material.m_maxGlossyDepth = 9;
    material.m_colourMapAsSpecular = 1;
    material.m_unseenByCamera = 1;
    auto* texture = reinterpret_cast<Core::BaseTexture*>(uintptr_t{0x1000});
    material.m_textures[OrvaneResource::MaterialDescription::kColourTexture].m_texture = texture;

    Fwd::MaterialParameters parameters;
    parameters.Init();
    parameters.m_boundsMin[0] = -3.0f;
    parameters.m_initSwitch = 7;
    parameters.m_textureIndex = 4;
    parameters.SetFromMaterial(material);
    EXPECT_EQ(parameters.m_colour[1], 0.5f);
    EXPECT_EQ(parameters.m_luminosity, 2.0f);
    EXPECT_FLOAT_EQ(parameters.m_glowiness, 0.3f);
    EXPECT_FLOAT_EQ(parameters.m_refractionAmount, 0.4f);
    EXPECT_FLOAT_EQ(parameters.m_roughness, 0.5f);
    EXPECT_EQ(parameters.m_blendMode, 3);
    EXPECT_EQ(parameters.m_cullMode, 2);
    EXPECT_EQ(parameters.m_flipCulling, 1);
    EXPECT_EQ(parameters.m_rayDepths[1], 9);
    EXPECT_EQ(parameters.m_albedoAsSpecularColour, 1);
    EXPECT_EQ(parameters.m_lastSwitch, 1);
    EXPECT_EQ(parameters.m_lit, 1);
    EXPECT_EQ(parameters.m_colourTexture, texture);
    EXPECT_EQ(parameters.m_textureIndex, -1);
    EXPECT_EQ(parameters.m_boundsMin[0], -3.0f);
    EXPECT_EQ(parameters.m_initSwitch, 7);
}

TEST(MaterialParametersTest, EqualsIgnoresTextureBoundsAndSpecularAlpha)
{
    Fwd::MaterialParameters a;
    a.Init();
    a.SetFromMaterial(OrvaneResource::MaterialDescription());
    Fwd::MaterialParameters b = a;
    b.m_colourTexture = reinterpret_cast<Core::BaseTexture*>(uintptr_t{0x2000});
    b.m_textureIndex = 3;
    b.m_boundsMin[1] = -50.0f;
    b.m_boundsMax[0] = 50.0f;
    b.m_specularColour[3] = 0.0f;
    b.m_roughness += 0.00009f;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.Equals(a));
}

TEST(MaterialParametersTest, EqualsComparesEveryOtherField)
{
    const std::vector<std::pair<std::string, std::function<void(Fwd::MaterialParameters&)>>> changes = {
        {"colour", [](Fwd::MaterialParameters& p) { p.m_colour[3] = 0.5f; }},
        {"specular red", [](Fwd::MaterialParameters& p) { p.m_specularColour[0] = 0.5f; }},
        {"shadow catcher colour", [](Fwd::MaterialParameters& p) { p.m_shadowCatcherColour[3] = 0.0f; }},
        {"metallicness 0 against 1e-4", [](Fwd::MaterialParameters& p) { p.m_metallicness = 1e-4f; }},
        {"refraction amount", [](Fwd::MaterialParameters& p) { p.m_refractionAmount = 0.5f; }},
        {"init switch", [](Fwd::MaterialParameters& p) { p.m_initSwitch = 0; }},
        {"blend mode", [](Fwd::MaterialParameters& p) { p.m_blendMode = 1; }},
        {"ray depth", [](Fwd::MaterialParameters& p) { p.m_rayDepths[2] = 6; }},
        {"last switch", [](Fwd::MaterialParameters& p) { p.m_lastSwitch = 1; }},
    };
    Fwd::MaterialParameters base;
    base.Init();
    base.SetFromMaterial(OrvaneResource::MaterialDescription());
    base.m_metallicness = 0.0f;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Fwd::MaterialParameters other = base;
        change(other);
        EXPECT_FALSE(base.Equals(other));
    }
}

// ---------------------------------------------------------------------------------------
// Multi-view set
// ---------------------------------------------------------------------------------------

TEST(MultiViewSetTest, ResetLeavesTheViewports)
{
    Fwd::MultiViewSet set;
    set.m_count = 6;
    set.m_cube = 1;
    set.m_viewWidth = 512;
    set.m_viewHeight = 256;
    set.m_cameras[4] = reinterpret_cast<Scenegraph::BaseCameraNode*>(uintptr_t{0x40});
    set.m_viewProjections[11].m[3][0] = 2.0f;
    set.m_previousProjections[0].m[0][0] = 3.0f;
    set.m_eyePositions[2][3] = 0.0f;
    set.m_viewWords[5] = 1;
    set.m_near[7] = 1.0f;
    set.m_far[7] = 2.0f;
    set.m_viewports[3] = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f, 1.0f};
    set.Reset();
    EXPECT_EQ(set.m_count, 0);
    EXPECT_EQ(set.m_cube, 0);
    EXPECT_EQ(set.m_viewWidth, 0);
    EXPECT_EQ(set.m_viewHeight, 0);
    EXPECT_EQ(set.m_cameras[4], nullptr);
    EXPECT_EQ(set.m_viewProjections[11], Matrix4());
    EXPECT_EQ(set.m_previousProjections[0], Matrix4());
    EXPECT_EQ(set.m_eyePositions[2][3], 1.0f);
    EXPECT_EQ(set.m_viewWords[5], 0);
    EXPECT_FLOAT_EQ(set.m_near[7], 0.01f);
    EXPECT_FLOAT_EQ(set.m_far[7], 200.0f);
    EXPECT_EQ(set.m_viewports[3].m_x, 10.0f);
    EXPECT_EQ(set.m_viewports[3].m_height, 40.0f);
    EXPECT_EQ(set.m_viewports[3].m_maxDepth, 1.0f);
}

TEST(MultiViewSetTest, SaveAndRestoreCopyTheWholeSet)
{
    Fwd::MultiViewSet source;
    source.m_count = 2;
    source.m_reserved = 5;
    source.m_viewWidth = 64;
    source.m_cameras[1] = reinterpret_cast<Scenegraph::BaseCameraNode*>(uintptr_t{0x80});
    source.m_inverseViewTransforms[1].m[3][1] = 4.0f;
    source.m_viewports[1] = {32.0f, 0.0f, 32.0f, 64.0f, 0.0f, 1.0f};
    source.m_eyePositions[1][0] = 0.5f;
    source.m_viewWords[1] = 1;
    source.m_far[1] = 20.0f;
    Fwd::MultiViewSet saved;
    Fwd::MultiViewSet::Save(saved, source);
    Fwd::MultiViewSet restored;
    restored.m_viewports[0].m_width = 99.0f;
    Fwd::MultiViewSet::Restore(restored, saved);
    const size_t bytes = offsetof(Fwd::MultiViewSet, m_viewHeight) + sizeof source.m_viewHeight;
    EXPECT_EQ(std::memcmp(&restored, &source, bytes), 0);
}

// ---------------------------------------------------------------------------------------
// Light list
// ---------------------------------------------------------------------------------------

TEST(LightListTest, ReserveSmallerKeepsTheFirstRecordsWithTheirLayers)
{
    Fwd::LightList lights;
    for (uint32_t i = 0; i < 5; ++i) {
        Fwd::LightListEntry entry;
        entry.m_record.m_intensity = static_cast<float>(i + 1);
        entry.m_record.m_lightMatrix.SetTranslation(static_cast<float>(i), 0.0f, 0.0f);
        entry.m_record.m_type = static_cast<int32_t>(i);
        entry.m_lightLayer = Layer(0x100 + i);
        lights.PushBack(entry);
    }
    lights.Reserve(3);
    ASSERT_EQ(lights.GetCount(), 3u);
    EXPECT_EQ(lights.GetCapacity(), 3u);
    EXPECT_TRUE(lights.IsOwned());
    for (uint32_t i = 0; i < 3; ++i) {
        const Fwd::LightListEntry& entry = *lights.At(i);
        EXPECT_EQ(entry.m_record.m_intensity, static_cast<float>(i + 1));
        EXPECT_EQ(entry.m_record.m_lightMatrix.m[3][0], static_cast<float>(i));
        EXPECT_EQ(entry.m_record.m_type, static_cast<int32_t>(i));
        EXPECT_EQ(entry.m_lightLayer, Layer(0x100 + i));
    }
    // Growing makes initialised records without a layer behind the kept ones.
    lights.Reserve(6);
    ASSERT_EQ(lights.GetCount(), 3u);
    EXPECT_EQ(lights.At(2)->m_lightLayer, Layer(0x102));
    EXPECT_EQ(lights.GetBuffer()[5].m_lightLayer, nullptr);
    EXPECT_EQ(lights.GetBuffer()[5].m_record.m_shadowMapSize, 1024u);
}

// ---------------------------------------------------------------------------------------
// Object deform context
// ---------------------------------------------------------------------------------------

namespace {

class LineNode : public Fwd::LineParameterSource {
public:
    float GetLineWidth() const override { return m_width; }
    float GetLineDepthBias() const override { return 0.02f; }
    float GetLineNormalDifferenceAngle() const override { return m_angle; }
    float GetLineNormalFadeSharpness() const override { return m_fade; }
    float GetLineSilhouetteFadeSharpness() const override { return m_silhouetteFade; }
    int32_t GetLineMode() const override { return 2; }
    int32_t GetLineUsesVertexColours() const override { return 1; }
    float GetLineWeight(uint32_t index) const override { return 0.25f * static_cast<float>(index); }

    float m_width = 2.0f;
    float m_angle = 60.0f;
    float m_fade = 3.0f;
    float m_silhouetteFade = 4.0f;
};

} // namespace

TEST(ObjectDeformContextTest, LineParameters)
{
    Fwd::ObjectDeformContext deform;
    LineNode node;
    deform.SetLineParameters(node);
    EXPECT_FLOAT_EQ(deform.m_lineThickness, 0.02f);
    EXPECT_FLOAT_EQ(deform.m_lineDepthBias, 0.02f);
    EXPECT_NEAR(deform.m_lineNormalDifference, 0.5f, 1e-6f);
    EXPECT_EQ(deform.m_lineNormalDifferenceFade, 3.0f);
    EXPECT_EQ(deform.m_lineSilhouetteFade, 4.0f);
    EXPECT_EQ(deform.m_lineMode, 2);
    EXPECT_EQ(deform.m_lineUsesVertexColours, 1);
    EXPECT_EQ(deform.m_lineWeights[3], 0.75f);

    node.m_angle = -10.0f;
    node.m_fade = -1.0f;
    node.m_silhouetteFade = -5.0f;
    deform.SetLineParameters(node);
    EXPECT_EQ(deform.m_lineNormalDifference, 1.0f);
    EXPECT_EQ(deform.m_lineNormalDifferenceFade, 0.0f);
    EXPECT_EQ(deform.m_lineSilhouetteFade, 0.0f);
}

TEST(ObjectDeformContextTest, InitEmptiesSlotsAndKeepsTheOverflow)
{
    Fwd::ObjectDeformContext deform;
    auto* buffer = reinterpret_cast<D3D11::StructuredBuffer*>(uintptr_t{0x10});
    deform.m_objectPositionBuffer = buffer;
    deform.m_indexedUVBuffers[3] = buffer;
    deform.m_wingedEdgeBuffer = buffer;
    deform.m_polygonCountBuffer = buffer;
    deform.m_numMaterials = 4;
    deform.m_triangleCountOverride = 12;
    deform.m_lineSilhouetteFade = 1.0f;
    for (int i = 0; i < 70; ++i)
        deform.AddMaterial(nullptr);
    EXPECT_EQ(deform.m_materials.GetHeapCapacity(), 64u);
    deform.Init();
    EXPECT_EQ(deform.m_objectPositionBuffer, nullptr);
    EXPECT_EQ(deform.m_indexedUVBuffers[3], nullptr);
    EXPECT_EQ(deform.m_wingedEdgeBuffer, nullptr);
    EXPECT_EQ(deform.m_polygonCountBuffer, nullptr);
    EXPECT_EQ(deform.m_numMaterials, 1u);
    EXPECT_EQ(deform.m_materialSlotValue, 1);
    EXPECT_EQ(deform.m_triangleCountOverride, -1);
    EXPECT_EQ(deform.m_maxTessellationFactor, 1.0f);
    EXPECT_EQ(deform.m_lineSilhouetteFade, 1000.0f);
    EXPECT_FLOAT_EQ(deform.m_lineDepthBias, 0.005f);
    EXPECT_EQ(deform.m_materials.GetCount(), 0u);
    EXPECT_EQ(deform.m_materials.GetHeapCapacity(), 64u);
}

// ---------------------------------------------------------------------------------------
// Light projection texture
// ---------------------------------------------------------------------------------------

namespace {

class FakeTexture : public D3D11::Texture {};

// An image-producing node whose texture the test chooses; it counts output refreshes.
class ImageNode : public Fwd::VideoProcessingBaseNode {
public:
    ImageNode() { SetEndTime(100.0); }
    D3D11::Texture* GetOutputTexture() const override { return m_texture; }
    bool CreateMipMappedOutput() override
    {
        ++m_refreshes;
        return false;
    }
    D3D11::Texture* m_texture = nullptr;
    int m_refreshes = 0;
};

class LightNodeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_first->Release();
        m_second->Release();
        m_default->Release();
    }
    FakeTexture* m_first = new FakeTexture();
    FakeTexture* m_second = new FakeTexture();
    FakeTexture* m_default = new FakeTexture();
    Fwd::RenderContext m_context;
};

} // namespace

TEST_F(LightNodeTest, ProjectionTextureIsTheLastConnectionThatYieldsOne)
{
    Fwd::LightNode light;
    light.SetProjectionTextureResource(m_default);
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_default);

    ImageNode a, b, c;
    a.m_texture = m_first;
    b.m_texture = m_second;
    Scenegraph::BaseNode plain;
    Fwd::ImageNodeInput& input = light.GetProjectionImageInput();
    input.Connect(&a);
    input.Connect(&b);
    input.Connect(&c);
    input.Connect(&plain);
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_second);
    EXPECT_EQ(a.m_refreshes, 1);
    EXPECT_EQ(c.m_refreshes, 1);

    // An inactive node and a node outside its time bars yield nothing.
    b.m_flags &= ~Core::BaseNode::kFlagActive;
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_first);
    EXPECT_EQ(b.m_refreshes, 1);
    b.m_flags |= Core::BaseNode::kFlagActive;
    b.AddTimeBar(5.0, 6.0);
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_first);
    m_context.m_time = 5.5;
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_second);

    a.m_texture = nullptr;
    b.m_texture = nullptr;
    EXPECT_EQ(light.GetProjectionTexture(m_context), m_default);
    input.DisconnectAll();
}

TEST_F(LightNodeTest, ProjectionImageIsListedFirstAndAcceptsImageNodes)
{
    Fwd::LightNode light;
    EXPECT_EQ(light.FindInput("Projection Image"), &light.GetProjectionImageInput());
    Core::NodeInput* buffer[16];
    Scenegraph::InputList inputs(buffer, 16);
    light.GetInputs(inputs);
    ASSERT_GT(inputs.GetStoredCount(), 1u);
    EXPECT_EQ(inputs.At(0), &light.GetProjectionImageInput());
    const Fwd::ImageNodeInput& input = light.GetProjectionImageInput();
    EXPECT_EQ(input.GetAcceptedTypes().GetCount(), 9u);
    EXPECT_TRUE(input.AcceptsType(2671));        // child selector
    EXPECT_TRUE(input.AcceptsType(3 * 1823 * 7)); // a generator's descendant
    EXPECT_FALSE(input.AcceptsType(3 * 431));     // a post effect
}

TEST(NodeInputTest, EvaluateTexturePastTheConnectionsIsNull)
{
    Fwd::ImageNodeInput input("Image", 1000);
    Fwd::RenderContext context;
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(input, 0, context), nullptr);
    ImageNode node;
    auto* texture = new FakeTexture();
    node.m_texture = texture;
    input.Connect(&node);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(input, 0, context), texture);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(input, 1, context), nullptr);
    input.DisconnectAll();
    texture->Release();
}

// ---------------------------------------------------------------------------------------
// Cloner job
// ---------------------------------------------------------------------------------------

TEST(ClonerRenderJobTest, SetInstancesCopiesTheRecordViewAndMatrix)
{
    Fwd::CloneInstanceData data;
    data.m_count = 40;
    data.m_cloneTransform.SetTranslation(1.0f, 2.0f, 3.0f);
    data.m_buffers[Fwd::CloneInstanceData::kColours] = reinterpret_cast<D3D11::StructuredBuffer*>(uintptr_t{0x20});
    Matrix4 matrix = Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    Fwd::ClonerRenderJob job;
    Fwd::ClonerRenderJob::SetInstances(job, data, 3, matrix);
    EXPECT_EQ(job.m_instanceData.m_count, 40u);
    EXPECT_EQ(job.m_instanceData.m_cloneTransform, data.m_cloneTransform);
    EXPECT_EQ(job.m_instanceData.GetBuffer(Fwd::CloneInstanceData::kColours), data.m_buffers[2]);
    EXPECT_EQ(job.m_viewIndex, 3);
    EXPECT_EQ(job.m_matrix, matrix);
    // The job keeps its own copy.
    data.m_count = 0;
    EXPECT_EQ(job.m_instanceData.m_count, 40u);
}
