// Mesh drawcalls: what they record and the material entries they share, the scene-triangle
// offsets, sort depths and views, and drawing through the object uber-shader into 64 x 64
// targets (forward colour and G-buffer), once, per instance and per view.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "Core/Renderer/BaseTexture.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "d3d11/Texture.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "fwd/MaterialParameters.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/NodeInput.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/RayShadeBuffers.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/ShadingNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace MeshDrawcallTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;
namespace D3D11 = Orvane::D3D11;
using Orvane::OrvaneResource::MaterialDescription;

Core::Matrix4 Translated(float x, float y, float z)
{
    Core::Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

Core::BaseTexture* FakeTexture(uintptr_t n)
{
    // Never dereferenced: materials and the texture list only compare the pointers.
    return reinterpret_cast<Core::BaseTexture*>(n * 64);
}

// An object whose geometry draws `triangles` triangles, with local bounds.
struct Object {
    Object(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t triangles = 2)
    {
        mesh->m_vertexCount = triangles * 3;
        mesh->m_primitiveCount = triangles;
        geometry.m_mesh = mesh;
        data.m_geometry[0] = &geometry;
        const float minimum[3] = {x0, y0, z0};
        const float maximum[3] = {x1, y1, z1};
        std::memcpy(data.m_boundsMin, minimum, sizeof(minimum));
        std::memcpy(data.m_boundsMax, maximum, sizeof(maximum));
    }
    ~Object() { mesh->Release(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Fwd::BaseGeometry* mesh = new Fwd::BaseGeometry();
    Fwd::ObjectGeometryDescription geometry;
    Fwd::ObjectRenderRecord data;
};

struct MeshDrawcallTest : testing::Test {
    MeshDrawcallTest()
    {
        context.m_renderManager = manager;
        manager->BeginFrame();
    }
    ~MeshDrawcallTest() override { manager->Release(); }

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
};

TEST_F(MeshDrawcallTest, RecordsTheObjectAndTheContextState)
{
    Object empty(0, 0, 0, 1, 1, 1);
    empty.data.m_geometry[0] = nullptr;
    EXPECT_EQ(manager->AddMeshDrawcall(context, empty.data), nullptr);
    EXPECT_EQ(manager->GetMeshDrawcallCount(), 0u);

    // The second slot stands in for a missing first one.
    Object object(-1, -1, -1, 1, 1, 1, 4);
    object.data.m_geometry[0] = nullptr;
    object.data.m_geometry[1] = &object.geometry;
    object.geometry.m_alphaMode = 2;
    object.geometry.m_normalMapKind = 1;
    object.geometry.m_castsShadows = 0;
    MaterialDescription second;
    second.m_colour[1] = 0.25f;
    object.geometry.m_secondMaterial = &second;
    object.geometry.m_materialBlend[19] = 3.0f;
    Scenegraph::Node owner;
    context.m_currentNode = &owner;
    context.m_world = Translated(10.0f, 0.0f, 0.0f);
    context.m_objectIndex = 7;
    context.m_drawState.m_objectValue = 0.5f;
    context.m_objectDeformContext.m_tessellation = 1;
    context.m_visibleSwitch = 0;
    manager->m_orderIndependentTransparency = 1;
    Fwd::MeshRenderElement* e = manager->AddMeshDrawcall(context, object.data);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_ownerNode, &owner);
    EXPECT_EQ(e->m_geometry, &object.geometry);
    EXPECT_EQ(e->m_triangleCount, 4u);
    EXPECT_EQ(e->GetObjectIndex(), 7);
    EXPECT_EQ(e->m_worldBoundsMin[0], 9.0f);
    EXPECT_EQ(e->m_worldBoundsMax[0], 11.0f);
    EXPECT_TRUE(e->IsTransparent());
    EXPECT_TRUE(e->UsesOrderIndependentTransparency());
    EXPECT_EQ(e->m_normalMapKind, 1);
    EXPECT_EQ(e->m_castsShadows, 0);
    EXPECT_EQ(e->m_lit, 1);
    EXPECT_EQ(e->m_visible, 0);
    EXPECT_EQ(e->m_deformContext.m_tessellation, 1);
    EXPECT_EQ(e->m_hasSecondMaterial, 1);
    EXPECT_EQ(e->m_materialBlend[19], 3.0f);
    EXPECT_EQ(e->m_drawState.m_switches[Fwd::DrawStateSwitch::kSecondMaterial], 1);
    // The geometry's two materials: entries 1 and 2 after the backdrop's.
    EXPECT_EQ(e->m_drawState.m_materialIndex, 1);
    EXPECT_EQ(e->m_drawState.m_secondMaterialIndex, 2);
    EXPECT_EQ(manager->m_materialParameters.GetCount(), 3u);
    EXPECT_EQ(manager->m_materialParameters.At(2)->m_boundsMax[0], 11.0f);

    // The per-object value and (lit) the object-id bit of the mesh's object index.
    manager->PrepareDrawcalls(context);
    EXPECT_EQ(manager->GetObjectValues()[7], 0.5f);
    EXPECT_EQ(manager->m_objectIdMask[0], 1ull << 7);

    // The records are reused by the next frame and never move while more are added.
    for (int i = 0; i < 40; ++i)
        manager->AddMeshDrawcall(context, object.data);
    EXPECT_EQ(manager->GetMeshDrawcallAt(0), e);
    manager->BeginFrame();
    EXPECT_EQ(manager->GetMeshDrawcallCount(), 0u);
    EXPECT_EQ(manager->AddMeshDrawcall(context, object.data), e);
    EXPECT_EQ(e->m_insertionNumber, 0u);
}

TEST_F(MeshDrawcallTest, EqualMaterialsShareOneEntryWhoseBoundsEncloseBoth)
{
    Object a(0, 0, 0, 1, 1, 1);
    Object b(0, 0, 0, 1, 1, 1);
    Object c(0, 0, 0, 1, 1, 1);
    a.geometry.m_material.m_textures[MaterialDescription::kColourTexture].m_texture = FakeTexture(1);
    b.geometry.m_material.m_textures[MaterialDescription::kColourTexture].m_texture = FakeTexture(2);
    c.geometry.m_material.m_colour[2] = 0.125f;
    Fwd::MeshRenderElement* first = manager->AddMeshDrawcall(context, a.data);
    context.m_world = Translated(-4.0f, 3.0f, 0.0f);
    Fwd::MeshRenderElement* second = manager->AddMeshDrawcall(context, b.data);
    Fwd::MeshRenderElement* third = manager->AddMeshDrawcall(context, c.data);
    EXPECT_EQ(first->m_drawState.m_materialIndex, 1);
    EXPECT_EQ(second->m_drawState.m_materialIndex, 1);
    EXPECT_EQ(third->m_drawState.m_materialIndex, 2);
    const Fwd::MaterialParameters& shared = *manager->m_materialParameters.At(1);
    const float expectedMin[3] = {-4, 0, 0};
    const float expectedMax[3] = {1, 4, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shared.m_boundsMin[i], expectedMin[i]) << i;
        EXPECT_EQ(shared.m_boundsMax[i], expectedMax[i]) << i;
    }
    // The shared entry keeps the first drawcall's texture.
    manager->UploadMaterialParameters();
    ASSERT_GE(manager->m_distinctTextures.GetCount(), 2u);
    EXPECT_EQ(*manager->m_distinctTextures.At(static_cast<uint32_t>(shared.m_textureIndex)), FakeTexture(1));
    EXPECT_EQ(shared.m_textureIndex, 1);
}

TEST_F(MeshDrawcallTest, MaterialIndicesClampAt255AndTheShadowCatcherNeedsLight)
{
    Object object(0, 0, 0, 1, 1, 1);
    Fwd::MeshRenderElement* e = nullptr;
    for (int i = 0; i < 300; ++i) {
        object.geometry.m_material.m_colour[0] = 0.001f * static_cast<float>(i + 1);
        e = manager->AddMeshDrawcall(context, object.data);
        const int32_t expected = i + 1 < 255 ? i + 1 : 255;
        if (e->m_drawState.m_materialIndex != expected) {
            ADD_FAILURE() << "drawcall " << i << " index " << e->m_drawState.m_materialIndex;
            break;
        }
    }
    EXPECT_EQ(manager->m_materialParameters.GetCount(), 301u);

    // An unlit drawcall's material loses its shadow catcher; a lit one keeps it.
    manager->BeginFrame();
    object.geometry.m_material.m_shadowCatcher = 1;
    object.geometry.m_lit = 0;
    manager->AddMeshDrawcall(context, object.data);
    object.geometry.m_lit = 1;
    manager->AddMeshDrawcall(context, object.data);
    ASSERT_EQ(manager->m_materialParameters.GetCount(), 3u);
    EXPECT_EQ(manager->m_materialParameters.At(1)->m_shadowCatcher, 0);
    EXPECT_EQ(manager->m_materialParameters.At(2)->m_shadowCatcher, 1);
}

TEST_F(MeshDrawcallTest, OpaqueMeshesTakeTriangleOffsetsInRecordingOrder)
{
    Object a(0, 0, 5, 1, 1, 6, 2);
    Object blended(0, 0, 5, 1, 1, 6, 7);
    blended.geometry.m_alphaMode = 2;
    Object b(0, 0, 1, 1, 1, 2, 3);
    Object c(0, 0, 9, 1, 1, 9, 5);
    Scenegraph::Node owner;
    Fwd::MeshRenderElement* first = manager->AddMeshDrawcall(context, a.data);
    Fwd::MeshRenderElement* transparent = manager->AddMeshDrawcall(context, blended.data);
    context.m_currentNode = &owner;
    Fwd::MeshRenderElement* second = manager->AddMeshDrawcall(context, b.data);
    Fwd::MeshRenderElement* third = manager->AddMeshDrawcall(context, c.data);
    manager->PrepareDrawcalls(context);
    EXPECT_EQ(first->m_sceneTriangleOffset, 0u);
    EXPECT_EQ(second->m_sceneTriangleOffset, 2u);
    EXPECT_EQ(third->m_sceneTriangleOffset, 5u);
    EXPECT_EQ(transparent->m_sceneTriangleOffset, 0u);
    EXPECT_EQ(manager->m_sceneTriangleCount, 10u);
    // Sorted near to far after the offsets were given.
    ASSERT_EQ(manager->m_opaqueElements.GetCount(), 3u);
    EXPECT_EQ(*manager->m_opaqueElements.At(0), second);
    EXPECT_EQ(*manager->m_opaqueElements.At(2), third);

    Core::DynamicArray<Fwd::RenderElement*> found;
    manager->CollectMeshElements(found, &owner);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(*found.At(0), second);
    EXPECT_EQ(*found.At(1), third);
}

TEST_F(MeshDrawcallTest, ANodeRenderingOnBehalfOfAnotherCountsAsThatNode)
{
    Object object(0, 0, 0, 1, 1, 1);
    Scenegraph::Node owner;
    Scenegraph::Node helper;
    helper.m_sourceNodeLink = &owner;
    context.m_currentNode = &helper;
    context.m_objectIndex = 5;
    Fwd::MeshRenderElement* e = manager->AddMeshDrawcall(context, object.data);
    context.m_currentNode = &owner;
    context.m_objectIndex = 6;
    manager->AddMeshDrawcall(context, object.data);
    manager->PrepareDrawcalls(context);
    EXPECT_TRUE(e->IsRecordedBy(&owner));
    EXPECT_TRUE(e->IsRecordedBy(&helper));
    EXPECT_FALSE(e->IsRecordedBy(nullptr));

    Core::DynamicArray<Fwd::RenderElement*> found;
    manager->CollectMeshElements(found, &owner);
    EXPECT_EQ(found.GetCount(), 2u);
    Scenegraph::LightNode light;
    light.m_affectedNodesInput.Connect(&owner);
    uint32_t mask[4];
    manager->GetLightObjectMask(&light, mask);
    EXPECT_EQ(mask[0], (1u << 5) | (1u << 6));
}

TEST_F(MeshDrawcallTest, SortDepths)
{
    Object ahead(-1, -1, 4, 1, 1, 5);
    Object around(-1, -1, -2, 1, 1, 3);
    Object biased(-1, -1, 4, 1, 1, 5);
    Fwd::MeshRenderElement* a = manager->AddMeshDrawcall(context, ahead.data);
    Fwd::MeshRenderElement* b = manager->AddMeshDrawcall(context, around.data);
    context.m_material.m_alphaSortBias = 2.5f;
    Fwd::MeshRenderElement* c = manager->AddMeshDrawcall(context, biased.data);
    context.m_material.m_alphaSortBias = 0.0f;
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kDepthOnly] = 1;
    Fwd::MeshRenderElement* depthOnly = manager->AddMeshDrawcall(context, around.data);
    manager->PrepareDrawcalls(context);
    EXPECT_FLOAT_EQ(a->m_sortDepth, std::sqrt(18.0f)); // the nearest corner (1, 1, 4)
    EXPECT_EQ(b->m_sortDepth, 3.0f);                   // the eye inside: the largest z
    EXPECT_FLOAT_EQ(c->m_sortDepth, std::sqrt(18.0f) + 2.5f);
    EXPECT_EQ(depthOnly->m_sortDepth, -FLT_MAX);
    EXPECT_EQ(*manager->m_allElements.At(0), depthOnly);
}

TEST_F(MeshDrawcallTest, VisibleViewsTestTheWorldBoundsAgainstEachFrustum)
{
    Object inside(-0.5f, -0.5f, 0.2f, 0.5f, 0.5f, 0.8f);
    Object outside(2.0f, -0.5f, 0.2f, 3.0f, 0.5f, 0.8f);
    Fwd::MeshRenderElement* in = manager->AddMeshDrawcall(context, inside.data);
    Fwd::MeshRenderElement* out = manager->AddMeshDrawcall(context, outside.data);
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kFrustumCull] = 0;
    Fwd::MeshRenderElement* unculled = manager->AddMeshDrawcall(context, outside.data);
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kFrustumCull] = 1;
    context.m_objectDeformContext.m_hasDeformers = 1;
    Fwd::MeshRenderElement* deformed = manager->AddMeshDrawcall(context, outside.data);
    manager->PrepareDrawcalls(context);

    EXPECT_EQ(in->GetVisibleViews(context, 0), 1u);
    EXPECT_EQ(out->GetVisibleViews(context, 0), 0u);
    EXPECT_EQ(unculled->GetVisibleViews(context, 0), 1u);
    EXPECT_EQ(deformed->GetVisibleViews(context, 0), 1u);
    // Pass 0 leaves the outsider out of its list.
    EXPECT_EQ(manager->BuildBufferedDrawcallList(context, 0), 3u);
    // A camera's culling inflation grows the bounds first.
    Scenegraph::CameraNode camera;
    camera.m_cullingInflation = -1.5f;
    context.m_cameraNode = &camera;
    EXPECT_EQ(out->GetVisibleViews(context, 0), 1u);
    camera.m_cullingInflation = 0.5f;
    EXPECT_EQ(out->GetVisibleViews(context, 0), 0u);
    context.m_cameraNode = nullptr;

    // Two views; the second one looks two units to the right.
    Fwd::MultiViewSet& views = context.m_activeMultiViewSet;
    views.m_count = 2;
    views.m_viewProjections[1] = Translated(-2.5f, 0.0f, 0.0f);
    EXPECT_EQ(in->GetVisibleViews(context, 0), 1u);
    EXPECT_EQ(out->GetVisibleViews(context, 0), 2u);
    EXPECT_EQ(unculled->GetVisibleViews(context, 0), 3u);
}

TEST_F(MeshDrawcallTest, PassRulesOfTheMeshKind)
{
    Object object(-1, -1, 0.2f, 1, 1, 0.8f);
    Fwd::MeshRenderElement* e = manager->AddMeshDrawcall(context, object.data);
    object.geometry.m_castsShadows = 0;
    Fwd::MeshRenderElement* noShadows = manager->AddMeshDrawcall(context, object.data);
    object.geometry.m_castsShadows = 1;
    object.data.m_startTime = 5.0;
    Fwd::MeshRenderElement* later = manager->AddMeshDrawcall(context, object.data);
    object.data.m_startTime = 0.0;
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kShadowOnly] = 1;
    Fwd::MeshRenderElement* shadowOnly = manager->AddMeshDrawcall(context, object.data);
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kShadowOnly] = 0;
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kDepthOnly] = 1;
    Fwd::MeshRenderElement* depthOnly = manager->AddMeshDrawcall(context, object.data);
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kDepthOnly] = 0;
    context.m_material.m_alphaMode = 2;
    Fwd::MeshRenderElement* blendedMaterial = manager->AddMeshDrawcall(context, object.data);

    struct Case {
        Fwd::MeshRenderElement* element;
        int32_t pass;
        bool expected;
    };
    const Case cases[] = {
        {e, 0, true},           {e, 3, true},          {e, 1, false},         {e, -7, false},
        {e, -15, true},         {noShadows, 0, true},  {noShadows, 3, false}, {later, 0, false},
        {later, -15, true},     {shadowOnly, 3, true}, {shadowOnly, 0, false}, {depthOnly, 0, true},
        {depthOnly, -27, false}, {blendedMaterial, -7, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.element->UsesPass(c.pass, context), c.expected)
            << "element " << c.element->m_insertionNumber << " pass " << c.pass;
    context.m_captureFlag = 1;
    EXPECT_TRUE(later->UsesPass(0, context));
}


TEST_F(MeshDrawcallTest, EffectBoundsTestTheViewsAndTheLayerWithTheirOwnSwitches)
{
    Object outside(2.0f, -0.5f, 0.2f, 3.0f, 0.5f, 0.8f);
    std::memcpy(outside.mesh->m_boundsMin, outside.data.m_boundsMin, sizeof(outside.data.m_boundsMin));
    std::memcpy(outside.mesh->m_boundsMax, outside.data.m_boundsMax, sizeof(outside.data.m_boundsMax));
    const auto add = [&]() {
        Fwd::EffectDrawcall* e = manager->AddEffectDrawcall(context, outside.mesh, nullptr);
        return e;
    };
    Fwd::EffectDrawcall* tested = add();
    Fwd::EffectDrawcall* untested = add();
    untested->m_boundsTest = 0;
    context.m_objectDeformContext.m_hasDeformers = 1;
    Fwd::EffectDrawcall* deformed = add();
    context.m_objectDeformContext.m_hasDeformers = 0;
    outside.mesh->m_boundsMin[0] = -0.5f;
    outside.mesh->m_boundsMax[0] = 0.5f;
    Fwd::EffectDrawcall* inside = add();
    EXPECT_EQ(tested->GetVisibleViews(context, 0), 0u);
    EXPECT_EQ(untested->GetVisibleViews(context, 0), 1u);
    EXPECT_EQ(deformed->GetVisibleViews(context, 0), 1u);
    EXPECT_EQ(inside->GetVisibleViews(context, 0), 1u);
    // The shadow passes skip the camera test, not the frustum.
    EXPECT_EQ(tested->GetVisibleViews(context, 3), 0u);

    // A target entry of the current layer whose cull box misses the bounds keeps the
    // element out; without the frustum-cull switch the box is not tested.
    Fwd::RenderLayer layer;
    Fwd::RenderLayerTarget entry;
    entry.m_layer = &layer;
    entry.m_flags = Fwd::RenderLayerTarget::kBoundsSet;
    entry.m_boundsMin[0] = 10.0f;
    entry.m_boundsMax[0] = 11.0f;
    context.m_renderLayerTargets.Add(entry);
    Fwd::EffectDrawcall* boxed = add();
    context.m_drawState.m_switches[Fwd::DrawStateSwitch::kFrustumCull] = 0;
    Fwd::EffectDrawcall* unboxed = add();
    context.m_currentRenderLayer = &layer;
    EXPECT_EQ(boxed->GetVisibleViews(context, 0), 0u);
    EXPECT_EQ(unboxed->GetVisibleViews(context, 0), 1u);
}

TEST(ObjectDeformContextAssign, CopiesEverySlotCountAndMaterial)
{
    Fwd::ObjectDeformContext source;
    Fwd::ObjectDeformContext destination;
    auto* buffer = reinterpret_cast<Fwd::ObjectDeformContext::Buffer*>(uintptr_t{0x100});
    source.m_objectPositionBuffer = buffer;
    source.m_indexedUVBuffers[3] = buffer;
    source.m_polygonCountBuffer = buffer;
    source.m_tessellation = 2;
    source.m_lineWeights[3] = 0.5f;
    source.m_useIndexCountBuffer = 1;
    for (uintptr_t i = 1; i <= 70; ++i)
        source.AddMaterial(reinterpret_cast<Orvane::OrvaneResource::Material*>(i * 8));
    destination.AddMaterial(nullptr);
    Fwd::ObjectDeformContext::Assign(destination, source);
    EXPECT_EQ(destination.m_objectPositionBuffer, buffer);
    EXPECT_EQ(destination.m_indexedUVBuffers[3], buffer);
    EXPECT_EQ(destination.m_polygonCountBuffer, buffer);
    EXPECT_EQ(destination.m_tessellation, 2);
    EXPECT_EQ(destination.m_lineWeights[3], 0.5f);
    EXPECT_EQ(destination.m_useIndexCountBuffer, 1);
    ASSERT_EQ(destination.m_materials.GetCount(), 70u);
    EXPECT_EQ(destination.m_materials.At(69), reinterpret_cast<Orvane::OrvaneResource::Material*>(uintptr_t{560}));
    Fwd::ObjectDeformContext::Assign(destination, destination);
    EXPECT_EQ(destination.m_materials.GetCount(), 70u);
}

class StubTexture : public D3D11::Texture {};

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

TEST(RefreshMaterialTextures, EachSlotTakesTheLastTextureOfItsInputs)
{
    Fwd::RenderContext context;
    MaterialDescription material;
    StubTexture* first = new StubTexture();
    StubTexture* second = new StubTexture();
    ImageNode a, b, empty;
    a.m_texture = first;
    b.m_texture = second;
    Fwd::ImageNodeInput colourInput("Colour", 0);
    colourInput.Connect(&a);
    colourInput.Connect(&b);
    colourInput.Connect(&empty);
    Fwd::ImageNodeInput remapInput("Remap", 0);
    remapInput.Connect(&a);
    Fwd::ImageNodeInput nothingInput("Normal", 0);
    nothingInput.Connect(&empty);
    material.m_textures[MaterialDescription::kColourTexture].m_input = &colourInput;
    material.m_textures[MaterialDescription::kUVRemapTexture].m_input = &remapInput;
    material.m_textures[MaterialDescription::kNormalMap].m_input = &nothingInput;
    material.m_textures[MaterialDescription::kNormalMap].m_texture = first;

    Fwd::RefreshMaterialTextures(material, false, context);
    EXPECT_EQ(material.m_textures[MaterialDescription::kColourTexture].m_texture, second);
    EXPECT_EQ(material.m_textures[MaterialDescription::kUVRemapTexture].m_texture, first);
    EXPECT_EQ(material.m_textures[MaterialDescription::kNormalMap].m_texture, first); // kept
    EXPECT_EQ(a.m_refreshes, 0);

    // With the update flag the nodes refresh first, except through the UV-remap slot.
    b.m_flags &= ~Core::BaseNode::kFlagActive;
    Fwd::RefreshMaterialTextures(material, true, context);
    EXPECT_EQ(material.m_textures[MaterialDescription::kColourTexture].m_texture, first);
    EXPECT_EQ(a.m_refreshes, 1);
    EXPECT_EQ(b.m_refreshes, 0);
    first->Release();
    second->Release();
}

} // namespace MeshDrawcallTests

namespace MeshDrawcallGpuTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

using MeshDrawcallTests::Translated;

constexpr uint32_t kSize = 64;
constexpr uint32_t kFormatRGBA32F = 2;

// Records the techniques the uber-shader variants select.
struct TechniqueLog : Fwd::ShaderTestHook {
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            names.emplace_back(event.m_key);
    }
    std::vector<std::string> names;
};

class MeshDrawGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        ASSERT_NE(source, nullptr);
        m_shader = new Fwd::Shader(source, length);
        m_shader->SetUseCache(1);
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
        Quad(1.0f);
        m_mesh->m_vertexCount = 6;
        m_mesh->m_primitiveCount = 2;
        m_geometry.m_mesh = m_mesh;
        m_geometry.m_uberShader = m_shader;
        m_object.m_geometry[0] = &m_geometry;
        for (int i = 0; i < 3; ++i) {
            m_object.m_boundsMin[i] = i < 2 ? -1.0f : 0.5f;
            m_object.m_boundsMax[i] = i < 2 ? 1.0f : 0.5f;
        }
        const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        std::memcpy(m_context.m_material.m_colour, colour, sizeof colour);
        std::memcpy(m_geometry.m_material.m_colour, colour, sizeof colour);
        m_context.m_material.m_blendMode = 0;
        m_context.m_material.m_emissiveness = 0.0f; // unlit colour + colour x emissiveness
    }

    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        // The context holds the last draw's input layout, which the variants own.
        m_device->GetDeviceContext()->ClearState();
        m_manager->Release();
        m_mesh->Release();
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_shader->Release();
        // A culled count buffer's counter copy is a device object of its own.
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    // Two clockwise triangles of half-size `s` at depth 0.5 facing the camera, in the
    // deform context's buffers, which the shader reads by vertex id.
    void Quad(float s)
    {
        const float positions[6][4] = {{-s, s, 0.5f, 1}, {s, s, 0.5f, 1},   {-s, -s, 0.5f, 1},
                                       {s, s, 0.5f, 1},  {s, -s, 0.5f, 1}, {-s, -s, 0.5f, 1}};
        std::vector<float> normals(6 * 4, 0.0f), uvs(6 * 2, 0.0f);
        for (int i = 0; i < 6; ++i)
            normals[i * 4 + 2] = -1.0f;
        Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
        deform.m_objectPositionBuffer = Buffer(6, 16, positions);
        deform.m_indexedNormalBuffer = Buffer(6, 16, normals.data());
        deform.m_indexedUVBuffers[0] = Buffer(6, 8, uvs.data());
    }

    D3D11::RenderTarget* Target(uint32_t format)
    {
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kSize, kSize, format, 1));
        target->Clear(0);
        m_targets.push_back(target);
        return target;
    }

    // Draws the frame's elements of the pass into the targets.
    uint32_t DrawPass(int32_t passId, D3D11::RenderTarget* const* targets, uint32_t count)
    {
        EXPECT_TRUE(m_device->SetRenderTargets(targets, count, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        const uint32_t drawn = m_manager->RenderDrawcallsForRenderPass(m_context, passId);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        return drawn;
    }

    std::vector<float> Texel(D3D11::RenderTarget* target, uint32_t x, uint32_t y)
    {
        const std::vector<float> floats = ReadFloats(target->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        if (floats.size() < at + 4)
            return {0, 0, 0, 0};
        return {floats.begin() + at, floats.begin() + at + 4};
    }

    Fwd::Shader* m_shader = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::BaseGeometry* m_mesh = new Fwd::BaseGeometry();
    Fwd::ObjectGeometryDescription m_geometry;
    Fwd::ObjectRenderRecord m_object;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(MeshDrawGpuTest, ForwardAndGBufferPasses)
{
    Fwd::MeshRenderElement* e = m_manager->AddMeshDrawcall(m_context, m_object);
    ASSERT_NE(e, nullptr);
    // The recorded state is what draws: the context changes afterwards do not matter.
    m_context.m_objectDeformContext.Init();
    m_context.m_material.m_colour[0] = 1.0f;
    m_manager->PrepareDrawcalls(m_context);

    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    const std::vector<float> texel = Texel(colour, kSize / 2, kSize / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(texel[c], e->m_material.m_colour[c], 1e-5f) << "channel " << c;
    // The context is left as it was found: no deform buffers, no instances.
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);

    D3D11::RenderTarget* gbuffer[Fwd::kGBufferTargetCount];
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t)
        gbuffer[t] = Target(Fwd::kGBufferFormats[t]);
    EXPECT_EQ(DrawPass(-5, gbuffer, Fwd::kGBufferTargetCount), 1u);
    const size_t pixel = static_cast<size_t>(kSize / 2) * kSize + kSize / 2;
    const std::vector<uint8_t> albedo = ReadBack(gbuffer[Fwd::kGBufferColour]->GetTexture()->GetTexture2D());
    const std::vector<uint8_t> normalBytes = ReadBack(gbuffer[Fwd::kGBufferNormal]->GetTexture()->GetTexture2D());
    ASSERT_EQ(normalBytes.size(), kSize * kSize * 8u);
    float normal[4];
    for (int c = 0; c < 4; ++c) {
        uint16_t half = 0;
        std::memcpy(&half, &normalBytes[pixel * 8 + c * 2], 2);
        normal[c] = Core::HalfToFloat(half);
    }
    EXPECT_TRUE(Fwd::GBufferHasSurface(normal));
    EXPECT_EQ(Fwd::DecodeGBufferMaterialIndex(normal), 1u); // the mesh's material entry
    EXPECT_NEAR(normal[2], -1.0f, 1e-3f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(albedo[pixel * 4 + c] / 255.0f, e->m_material.m_colour[c], 0.5f / 255.0f + 1e-6f) << c;
}

TEST_F(MeshDrawGpuTest, DepthOnlyDrawsTheMainPassesWithTheZPrePass)
{
    m_context.m_drawState.m_switches[Fwd::DrawStateSwitch::kDepthOnly] = 1;
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_manager->PrepareDrawcalls(m_context);
    TechniqueLog log;
    Fwd::BaseShader::SetTestHook(&log);
    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    EXPECT_EQ(DrawPass(-5, &colour, 1), 1u);
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(log.names, (std::vector<std::string>{"ForwardZPrePass", "ForwardZPrePass"}));
}

TEST_F(MeshDrawGpuTest, InstancedMeshDrawsEveryInstance)
{
    m_context.m_objectDeformContext.Init();
    Quad(0.25f);
    // Instances half the view to the left and to the right (translation in the last
    // column of the memory rows: shaders read buffer matrices by columns).
    Core::Matrix4 transforms[2];
    transforms[0].m[0][3] = -0.5f;
    transforms[1].m[0][3] = 0.5f;
    const uint32_t counts[4] = {2, 0, 0, 0};
    Fwd::CloneInstanceData& clone = m_context.m_cloneInstanceData;
    clone.m_buffers[Fwd::CloneInstanceData::kTransforms] = Buffer(2, 64, transforms);
    clone.m_buffers[Fwd::CloneInstanceData::kInverseTransposeTransforms] = Buffer(2, 64, transforms);
    const float uvs[2][4] = {};
    clone.m_buffers[Fwd::CloneInstanceData::kUVs] = Buffer(2, 16, uvs);
    clone.m_buffers[Fwd::CloneInstanceData::kCounts] = Buffer(4, 4, counts);
    for (int i = 0; i < 2; ++i) {
        m_object.m_boundsMin[i] = -0.25f;
        m_object.m_boundsMax[i] = 0.25f;
    }
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_context.m_cloneInstanceData.Reset();
    m_manager->PrepareDrawcalls(m_context);
    m_manager->m_instanceCulling = 1; // culled per view: both instances lie inside

    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    EXPECT_NEAR(Texel(colour, kSize / 4, kSize / 2)[1], 0.5f, 1e-5f);
    EXPECT_NEAR(Texel(colour, 3 * kSize / 4, kSize / 2)[1], 0.5f, 1e-5f);
    EXPECT_EQ(Texel(colour, kSize / 2, kSize / 2)[1], 0.0f);
}

TEST_F(MeshDrawGpuTest, EachVisibleViewDrawsIntoItsViewport)
{
    Fwd::MultiViewSet& views = m_context.m_activeMultiViewSet;
    views.m_count = 2;
    for (int v = 0; v < 2; ++v) {
        views.m_viewports[v].m_x = v * kSize / 2.0f;
        views.m_viewports[v].m_width = kSize / 2.0f;
        views.m_viewports[v].m_height = static_cast<float>(kSize);
        views.m_viewports[v].m_maxDepth = 1.0f;
    }
    for (int i = 0; i < 2; ++i) {
        m_object.m_boundsMin[i] = -0.5f;
        m_object.m_boundsMax[i] = 0.5f;
    }
    m_context.m_objectDeformContext.Init();
    Quad(0.5f);
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_manager->PrepareDrawcalls(m_context);

    // Both views see the quad: the middle of each half is drawn.
    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    EXPECT_NEAR(Texel(colour, kSize / 4, kSize / 2)[2], 0.75f, 1e-5f);
    EXPECT_NEAR(Texel(colour, 3 * kSize / 4, kSize / 2)[2], 0.75f, 1e-5f);
    EXPECT_EQ(Texel(colour, kSize / 2, 2)[2], 0.0f);

    // The second view looks away: only the first half is drawn.
    views.m_viewProjections[1] = Translated(5.0f, 0.0f, 0.0f);
    colour->Clear(0);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    EXPECT_NEAR(Texel(colour, kSize / 4, kSize / 2)[2], 0.75f, 1e-5f);
    EXPECT_EQ(Texel(colour, 3 * kSize / 4, kSize / 2)[2], 0.0f);
    EXPECT_EQ(m_context.m_currentMultiViewIndex, 0);

    // An uber-shader effect drawcall of the same geometry draws per view the same way.
    m_manager->BeginFrame();
    Quad(0.5f);
    for (int i = 0; i < 3; ++i) {
        m_mesh->m_boundsMin[i] = m_object.m_boundsMin[i];
        m_mesh->m_boundsMax[i] = m_object.m_boundsMax[i];
    }
    m_manager->AddUberShaderDrawcall(m_context, m_mesh, m_shader);
    m_manager->PrepareDrawcalls(m_context);
    colour->Clear(0);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    EXPECT_NEAR(Texel(colour, kSize / 4, kSize / 2)[2], 0.75f, 1e-5f);
    EXPECT_EQ(Texel(colour, 3 * kSize / 4, kSize / 2)[2], 0.0f);
}


TEST_F(MeshDrawGpuTest, UberShaderEffectDrawcallDrawsWithTheVariantOfThePass)
{
    Fwd::EffectDrawcall* e = m_manager->AddUberShaderDrawcall(m_context, m_mesh, m_shader);
    ASSERT_NE(e, nullptr);
    // The geometry's bounds are the quad's, in the view.
    for (int i = 0; i < 3; ++i) {
        m_mesh->m_boundsMin[i] = m_object.m_boundsMin[i];
        m_mesh->m_boundsMax[i] = m_object.m_boundsMax[i];
    }
    e->SetLocalBounds(m_mesh->m_boundsMin, m_mesh->m_boundsMax, m_context.m_world);
    m_context.m_objectDeformContext.Init();
    m_manager->PrepareDrawcalls(m_context);

    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    const std::vector<float> texel = Texel(colour, kSize / 2, kSize / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(texel[c], e->m_material.m_colour[c], 1e-5f) << "channel " << c;

    // An index-count override draws the first triangle only (the upper left half), and
    // so does a GPU-held count of three; the geometry is left as it was.
    const uint32_t three[4] = {3, 0, 0, 0};
    for (int counted = 0; counted < 2; ++counted) {
        SCOPED_TRACE(counted ? "count buffer" : "override");
        e->m_indexCountOverride = counted ? -1 : 3;
        e->m_elementCountBuffer = counted ? Buffer(4, 4, three) : nullptr;
        colour->Clear(0);
        EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
        EXPECT_NE(Texel(colour, 2, 2)[1], 0.0f);
        EXPECT_EQ(Texel(colour, kSize - 3, kSize - 3)[1], 0.0f);
        EXPECT_EQ(m_mesh->m_vertexCount, 6u);
    }
    e->m_elementCountBuffer = nullptr;
    e->m_indexCountOverride = -1;

    // A technique name picks that technique of the variant.
    TechniqueLog log;
    Fwd::BaseShader::SetTestHook(&log);
    e->m_techniqueName = "PickingMain";
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(log.names, (std::vector<std::string>{"PickingMain"}));
}

TEST_F(MeshDrawGpuTest, TheDeformContextsIndexBufferDrawsItsTriangles)
{
    // Four corners and the six indices of two triangles; a third triangle's indices lie
    // beyond the override of two triangles.
    const float corners[4][4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};
    const uint32_t indices[9] = {0, 1, 3, 1, 2, 3, 0, 0, 0};
    std::vector<float> normals(4 * 4, 0.0f), uvs(4 * 2, 0.0f);
    for (int i = 0; i < 4; ++i)
        normals[i * 4 + 2] = -1.0f;
    Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    deform.m_objectPositionBuffer = Buffer(4, 16, corners);
    deform.m_indexedNormalBuffer = Buffer(4, 16, normals.data());
    deform.m_indexedUVBuffers[0] = Buffer(4, 8, uvs.data());
    deform.m_indexBuffer = Buffer(9, 4, indices);
    deform.m_triangleCountOverride = 2;
    m_mesh->m_vertexCount = 0; // the mesh itself would draw nothing
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_manager->PrepareDrawcalls(m_context);

    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    for (uint32_t y : {2u, kSize / 2, kSize - 3})
        for (uint32_t x : {2u, kSize / 2, kSize - 3})
            EXPECT_NEAR(Texel(colour, x, y)[1], 0.5f, 1e-5f) << x << ", " << y;
}

const char* const kShadeEffect = R"(
RWStructuredBuffer<uint> Output : RWRAYSHADEBUFFER;
StructuredBuffer<uint> Counts : SHADECOUNTBUFFER;
uint ElementIndex : SHADEELEMENTINDEX;
[numthreads(1, 1, 1)] void ShadeCS(uint3 id : SV_DispatchThreadID) { Output[id.x] = ElementIndex * 100 + Counts[id.x]; }
technique11 Shade { pass P0 { SetComputeShader(CompileShader(cs_5_0, ShadeCS())); } }
)";

TEST_F(MeshDrawGpuTest, ShadeRayResultsBindsTheRayBuffersAndDispatchesIndirectly)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("shade.fx", kShadeEffect, std::strlen(kShadeEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    Fwd::EffectDrawcall* e = m_manager->AddEffectDrawcall(m_context, nullptr, effect);
    e->m_passTechniques[0].m_passId = -30;
    e->m_passTechniques[0].m_technique = effect->GetTechniqueByName("Shade");
    e->m_passTechniqueCount = 1;

    const uint32_t zeros[3] = {0, 0, 0};
    const uint32_t counts[3] = {7, 8, 9};
    auto* output = new D3D11::StructuredBuffer();
    ASSERT_TRUE(output->Create(3, 4, false, true, zeros));
    m_buffers.push_back(output);
    Fwd::RayShadeBuffers buffers;
    buffers.m_shadeOutput = output;
    buffers.m_shadeCounts = Buffer(3, 4, counts);
    const uint32_t groups[4] = {2, 1, 1, 0};
    auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, groups));

    e->ShadeRayResults(m_context, *m_manager, buffers, arguments, 4, false);
    // Without arguments nothing runs; alpha asks for pass -32, which the element lacks.
    e->ShadeRayResults(m_context, *m_manager, buffers, nullptr, 5, false);
    e->ShadeRayResults(m_context, *m_manager, buffers, arguments, 6, true);
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    uint32_t words[3];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(words[0], 407u);
    EXPECT_EQ(words[1], 408u);
    EXPECT_EQ(words[2], 0u); // two groups only
    arguments->Release();
    m_device->GetDeviceContext()->ClearState();
    effect->Release();
}


// A shading-node graph that counts its bindings.
struct CountingShading : Orvane::OrvaneResource::ShadingNode {
    void BindParameters(Orvane::Scenegraph::RenderContext&, D3D11::Shader&) override { ++m_binds; }
    int m_binds = 0;
};

TEST_F(MeshDrawGpuTest, DrawStatesFollowTheMaterialAndTheMirrorSwitches)
{
    // The quad's triangles are clockwise: the front faces. Cull mode 1 culls them; an odd
    // number of the mirror switch, the material's flip and the context's flip culling
    // culls the back faces instead.
    struct Case {
        int32_t cullMode;
        int32_t flipPolygons;
        uint8_t mirror;
        int32_t flipCulling;
        bool drawn;
    };
    const Case cases[] = {{0, 0, 0, 0, true}, {1, 0, 0, 0, false}, {1, 1, 0, 0, true},
                          {1, 1, 1, 0, false}, {1, 1, 1, 1, true}, {2, 0, 0, 0, true}};
    CountingShading shading;
    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << c.cullMode << " flip " << c.flipPolygons << " mirror "
                                        << int(c.mirror) << " flip culling " << c.flipCulling);
        m_manager->BeginFrame();
        Quad(1.0f);
        m_context.m_material.m_backfaceCullMode = c.cullMode;
        m_context.m_material.m_flipPolygons = c.flipPolygons;
        m_context.m_material.m_shadingNode = &shading;
        m_context.m_drawState.m_switches[Fwd::DrawStateSwitch::kMirror] = c.mirror;
        m_context.m_flipCulling = c.flipCulling;
        m_manager->AddMeshDrawcall(m_context, m_object);
        m_manager->PrepareDrawcalls(m_context);
        colour->Clear(0);
        EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
        EXPECT_EQ(Texel(colour, kSize / 2, kSize / 2)[1] != 0.0f, c.drawn);
    }
    EXPECT_EQ(shading.m_binds, 6);
    m_context.m_material.m_shadingNode = nullptr;
}

TEST_F(MeshDrawGpuTest, TheMaterialsBlendModeBlendsTheColourPass)
{
    // Blend mode 2 adds the colour times its alpha to what the target holds; mode 0
    // replaces it.
    m_context.m_material.m_blendMode = 2;
    m_context.m_material.m_colour[3] = 0.5f;
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_manager->PrepareDrawcalls(m_context);
    D3D11::RenderTarget* colour = Target(kFormatRGBA32F);
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    m_device->GetDeviceContext()->ClearRenderTargetView(colour->GetView(), grey);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    std::vector<float> texel = Texel(colour, kSize / 2, kSize / 2);
    EXPECT_NEAR(texel[0], 0.25f + 0.25f * 0.5f, 1e-5f);
    EXPECT_NEAR(texel[2], 0.25f + 0.75f * 0.5f, 1e-5f);

    m_manager->BeginFrame();
    Quad(1.0f);
    m_context.m_material.m_blendMode = 0;
    m_manager->AddMeshDrawcall(m_context, m_object);
    m_manager->PrepareDrawcalls(m_context);
    m_device->GetDeviceContext()->ClearRenderTargetView(colour->GetView(), grey);
    EXPECT_EQ(DrawPass(0, &colour, 1), 1u);
    texel = Texel(colour, kSize / 2, kSize / 2);
    EXPECT_NEAR(texel[0], 0.25f, 1e-5f);
    EXPECT_NEAR(texel[2], 0.75f, 1e-5f);
}

const char* const kOctreeEffect = R"(
RWStructuredBuffer<uint> Counts : RWCOUNTS;
uint NumTriangles : NUMTRIANGLES;
[numthreads(64, 1, 1)] void CopyCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < NumTriangles)
        InterlockedAdd(Counts[0], 1);
    InterlockedAdd(Counts[1], 1);
}
technique11 Copy { pass P0 { SetComputeShader(CompileShader(cs_5_0, CopyCS())); } }
)";

TEST_F(MeshDrawGpuTest, TheTriangleOctreePassDispatchesOneThreadPerTriangle)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("copy.fx", kOctreeEffect, std::strlen(kOctreeEffect), nullptr, nullptr, 0))
        << effect->GetErrorText();
    const uint32_t zeros[2] = {0, 0};
    auto* counts = new D3D11::StructuredBuffer();
    ASSERT_TRUE(counts->Create(2, 4, false, true, zeros));
    m_buffers.push_back(counts);
    effect->SetBySemantic("RWCOUNTS", counts->GetUAV());
    m_mesh->m_vertexCount = 390; // 130 triangles
    m_mesh->m_primitiveCount = 130;
    Fwd::EffectDrawcall* e = m_manager->AddEffectDrawcall(m_context, m_mesh, effect);
    e->m_passTechniques[0].m_passId = -15;
    e->m_passTechniques[0].m_technique = effect->GetTechniqueByName("Copy");
    e->m_passTechniqueCount = 1;
    m_context.m_sceneTriangleIndexOffset = 10;
    e->Render(m_context, *m_manager, -15);
    EXPECT_EQ(m_context.m_sceneTriangleIndexOffset, 140u);
    const std::vector<uint8_t> bytes = ReadBuffer(*counts);
    uint32_t words[2];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(words[0], 130u);
    EXPECT_EQ(words[1], 192u); // three groups of 64
    m_device->GetDeviceContext()->ClearState();
    effect->Release();
}

} // namespace MeshDrawcallGpuTests
