// The editor object renderer on the GPU: its shared resources, line lists in batches, the
// checkerboard, and lines tested against the scene's depth while solid shapes are not.
#include "FwdGpuTest.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/ObjectLayer.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/Object.h"
#include "platform/fx/Effect.h"
#include "platform/fx/EffectReflection.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace EditorObjectRendererGpuTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;

// Counts the vertices of every draw.
class DrawCounter : public Fwd::ShaderTestHook {
public:
    DrawCounter() { Fwd::BaseShader::SetTestHook(this); }
    ~DrawCounter() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            m_counts.push_back(event.m_values[0]);
    }
    std::vector<uint32_t> m_counts;
};

class EditorObjectRendererGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 128;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_target = new Orvane::D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_viewportRect = m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.UpdateViewProjectionMatrices();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_target->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // Binds the cleared target (and the depth buffer, when given) over the whole target.
    void Begin(Orvane::D3D11::DepthStencil* depth = nullptr)
    {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_target->GetView(), black);
        Orvane::D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, depth, false));
        Orvane::Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        viewport.MaxDepth = 1.0f;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
    }
    std::vector<uint8_t> End()
    {
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(m_target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        return pixels;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }

    Orvane::D3D11::RenderTarget* m_target = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

TEST_F(EditorObjectRendererGpuTest, RenderersShareTheirResourcesAndTheLastReleaseClearsThem)
{
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedResourceCount(), 0u);
    const uint32_t created = Fwd::EditorObjectRenderer::GetSharedCreationCount();
    auto* first = new Fwd::EditorObjectRenderer();
    auto* second = new Fwd::EditorObjectRenderer();
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedResourceCount(), 13u);
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedCreationCount(), created + 13);
    ASSERT_NE(first->GetEffect(), nullptr);
    EXPECT_EQ(first->GetEffect(), second->GetEffect());
    ASSERT_NE(first->GetGizmoShader(), nullptr);
    ASSERT_NE(first->GetGizmoModel(), nullptr);
    EXPECT_EQ(first->GetGizmoShader(), second->GetGizmoShader());
    EXPECT_EQ(first->GetGizmoModel(), second->GetGizmoModel());
    for (const char* technique :
         {"RenderLines", "RenderSolid", "RenderGridPlane", "RenderSolidSoftZ", "Render2DCheckerboard"})
        EXPECT_NE(first->GetEffect()->GetTechniqueByName(technique), nullptr) << technique;
    for (const char* semantic : {"WORLD", "WORLDVIEW", "VIEWPROJECTION", "WORLDVIEWPROJECTION", "VIEWINVERSE",
                                 "INVVIEWPORTSIZE", "INVERSEPROJECTIONSCALE", "CONECOLOUR", "COLOUR2", "CHECKERSIZE",
                                 "MVOFFSET", "MVSCALE", "DEPTHBUFFERMS"})
        EXPECT_NE(first->GetEffect()->GetParameterBySemantic(semantic), nullptr) << semantic;
    first->Release();
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedResourceCount(), 13u);
    second->Release();
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedResourceCount(), 0u);

    auto* third = new Fwd::EditorObjectRenderer();
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedResourceCount(), 13u);
    EXPECT_EQ(Fwd::EditorObjectRenderer::GetSharedCreationCount(), created + 26);
    third->Release();
}

TEST_F(EditorObjectRendererGpuTest, GlobalsSitAtTheirOffsetsInThreeHundredEightyFourBytes)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    ASSERT_NE(renderer->GetEffect(), nullptr);
    struct Expect {
        const char* semantic;
        uint32_t offset;
    };
    const Expect expected[] = {{"WORLD", 0},          {"WORLDVIEW", 64},  {"VIEWPROJECTION", 128},
                               {"WORLDVIEWPROJECTION", 192}, {"VIEWINVERSE", 256}, {"INVVIEWPORTSIZE", 320},
                               {"INVERSEPROJECTIONSCALE", 328}, {"CONECOLOUR", 336}, {"COLOUR2", 352},
                               {"CHECKERSIZE", 368}, {"MVOFFSET", 372}, {"MVSCALE", 376}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.semantic);
        Orvane::D3D11::ShaderParam* param = renderer->GetEffect()->GetParameterBySemantic(e.semantic);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetDesc().BufferOffset, e.offset);
    }
    // The last parameter, a float2, ends the buffer at 384 bytes.
    Orvane::D3D11::ShaderParam* last = renderer->GetEffect()->GetParameterBySemantic("MVSCALE");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetDesc().BufferOffset + last->GetVariable()->GetTypeDesc().hlslSize, 384u);
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, LineListsDrawInBatchesOfTwoThousandFortyEight)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    struct Case {
        uint32_t lines;
        std::vector<uint32_t> vertices;
    };
    const Case cases[] = {{2048, {4096}}, {5000, {4096, 4096, 1808}}, {0, {}}, {1, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::vector<float> positions(c.lines * 6, 0.0f);
        const std::vector<float> colours(c.lines * 8, 1.0f);
        DrawCounter counter;
        Begin();
        renderer->DrawLines(&m_context, Core::Matrix4::Identity(), positions.data(), colours.data(), c.lines);
        End();
        EXPECT_EQ(counter.m_counts, c.vertices);
    }
    // The buffers hold 4,096 line ends: 49,152 bytes of positions and 65,536 of colours.
    ASSERT_NE(renderer->GetLineGeometry(), nullptr);
    EXPECT_EQ(renderer->GetLineGeometry()->m_streams.size(), 2u);
    EXPECT_EQ(renderer->GetLineGeometry()->m_streams[0].m_buffer->GetByteSize(), 49152u);
    EXPECT_EQ(renderer->GetLineGeometry()->m_streams[1].m_buffer->GetByteSize(), 65536u);
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, CheckerboardSquaresStartWithTheFirstColourAtTheTopLeft)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Begin();
    renderer->Draw2DCheckerboard(&m_context, 32u, Core::Colour(1, 0, 0, 1), Core::Colour(0, 1, 0, 1));
    const std::vector<uint8_t> pixels = End();
    struct Expect {
        uint32_t x, y;
        bool first;
    };
    for (const Expect& e : {Expect{0, 0, true}, Expect{32, 32, true}, Expect{32, 0, false}, Expect{0, 32, false},
                            Expect{31, 31, true}, Expect{127, 127, true}}) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y);
        const uint8_t* p = Pixel(pixels, e.x, e.y);
        EXPECT_EQ(p[0], e.first ? 255 : 0);
        EXPECT_EQ(p[1], e.first ? 0 : 255);
    }
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, LinesAreHiddenBehindTheSceneSolidShapesAreNot)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Orvane::D3D11::DepthStencil* depth = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 1);
    ASSERT_NE(depth, nullptr);
    // One horizontal line across the middle at depth 0.5, in white.
    const float positions[6] = {-1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    const float colours[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Core::Matrix4 quad = Core::Matrix4::Scaling(0.25f, 0.25f, 1.0f);
    quad.SetTranslation(0.0f, 0.0f, 0.5f);
    for (const float scene : {1.0f, 0.25f}) {
        SCOPED_TRACE(scene);
        m_device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), 1, scene, 0);
        Begin(depth);
        renderer->DrawLines(&m_context, Core::Matrix4::Identity(), positions, colours, 1);
        const std::vector<uint8_t> lines = End();
        const bool visible = scene == 1.0f;
        // The line covers one row next to the middle.
        const uint8_t brightest = std::max(Pixel(lines, 10, 63)[0], Pixel(lines, 10, 64)[0]);
        EXPECT_EQ(brightest, visible ? 255 : 0);

        m_device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), 1, scene, 0);
        Begin(depth);
        renderer->DrawQuad(&m_context, quad, Core::Colour(0, 0, 1, 1), false);
        const std::vector<uint8_t> solid = End();
        EXPECT_EQ(Pixel(solid, 64, 64)[2], 255);
        EXPECT_EQ(Pixel(solid, 4, 4)[2], 0);
    }
    Cache()->UnlockDepthStencil(depth);
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, TheSoftQuadIsHiddenBehindTheScenesMultisampledDepth)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Fwd::RenderLayer layer;
    m_manager->AddUsedRenderLayer(&layer);
    layer.m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 4);
    ASSERT_NE(layer.m_depthStencil, nullptr);
    Core::Matrix4 quad = Core::Matrix4::Scaling(0.25f, 0.25f, 1.0f);
    quad.SetTranslation(0.0f, 0.0f, 0.5f);
    for (const float scene : {1.0f, 0.25f}) {
        SCOPED_TRACE(scene);
        m_device->GetDeviceContext()->ClearDepthStencilView(layer.m_depthStencil->GetView(), 1, scene, 0);
        Begin();
        renderer->DrawQuad(&m_context, quad, Core::Colour(0, 0, 1, 1), true);
        const std::vector<uint8_t> pixels = End();
        EXPECT_EQ(Pixel(pixels, 64, 64)[2], scene == 1.0f ? 255 : 0);
    }
    Cache()->UnlockDepthStencil(layer.m_depthStencil);
    layer.m_depthStencil = nullptr;
    m_manager->BeginFrame();
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, TheGridPlaneLeavesPixelsBehindTheCameraUntouched)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    m_context.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 1.0f, 0.1f, 100.0f);
    m_context.UpdateViewProjectionMatrices();
    for (const float z : {5.0f, -5.0f}) {
        SCOPED_TRACE(z);
        Core::Matrix4 plane = Core::Matrix4::Identity();
        plane.SetTranslation(0.0f, 0.0f, z);
        Begin();
        renderer->DrawGridPlane(&m_context, plane, Core::Colour(1, 1, 1, 1));
        const std::vector<uint8_t> pixels = End();
        uint32_t touched = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            touched += pixels[i] != 0 ? 1u : 0u;
        if (z > 0) {
            EXPECT_GT(touched, kSize * 4u);       // grid lines cross the view
            EXPECT_LT(touched, kSize * kSize / 2u); // between them it stays clear
        } else {
            EXPECT_EQ(touched, 0u);
        }
    }
    renderer->Release();
}

// Records the viewport of every draw.
class ViewportRecorder : public Fwd::ShaderTestHook {
public:
    ViewportRecorder() { Fwd::BaseShader::SetTestHook(this); }
    ~ViewportRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind != Fwd::ShaderEvent::kDraw)
            return;
        uint32_t count = 1;
        Orvane::Gpu::Viewport viewport;
        Orvane::D3D11::RenderDevice::CurrentContext()->RSGetViewports(&count, &viewport);
        m_viewports.push_back(viewport);
    }
    std::vector<Orvane::Gpu::Viewport> m_viewports;
};

TEST_F(EditorObjectRendererGpuTest, SideBySideViewsDrawOncePerViewAndRestoreViewportAndProjection)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
    views.m_count = 3;
    for (int i = 0; i < 3; ++i) {
        views.m_viewports[i] = {i * 42.0f, 0.0f, 42.0f, 128.0f, 0.0f, 1.0f};
        views.m_viewTransforms[i] = Core::Matrix4::Identity();
        views.m_projections[i] = Core::Matrix4::Scaling(1.0f + i, 1.0f, 1.0f);
    }
    const Core::Matrix4 projection = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    m_context.m_projection = projection;
    m_context.UpdateViewProjectionMatrices();
    {
        ViewportRecorder recorder;
        Begin();
        renderer->DrawBox(&m_context, Core::Matrix4::Identity(), Core::Colour(1, 0, 0, 1));
        uint32_t count = 1;
        Orvane::Gpu::Viewport after;
        m_device->GetDeviceContext()->RSGetViewports(&count, &after);
        EXPECT_EQ(after.Width, static_cast<float>(kSize));
        EXPECT_EQ(after.TopLeftX, 0.0f);
        End();
        ASSERT_EQ(recorder.m_viewports.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(recorder.m_viewports[i].TopLeftX, i * 42.0f);
            EXPECT_EQ(recorder.m_viewports[i].Width, 42.0f);
        }
    }
    EXPECT_TRUE(m_context.m_projection == projection);
    views.m_count = 0;
    renderer->Release();
}

// ---- the gizmo model and its uber-shader ---------------------------------------------------

TEST_F(EditorObjectRendererGpuTest, TheGizmoModelCarriesEveryLayerTheCallersDrawByNumber)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    const Orvane::OrvaneResource::Object* model = renderer->GetGizmoModel();
    ASSERT_NE(model, nullptr);
    for (int number = 0; number <= 51; ++number) {
        if (number == 39)
            continue;
        SCOPED_TRACE(number);
        const Orvane::OrvaneResource::ObjectLayer* layer = model->FindLayer(number);
        ASSERT_NE(layer, nullptr);
        const Orvane::OrvaneResource::PolygonContainer& polygons = layer->m_polygons;
        EXPECT_GT(polygons.GetPolygonCount(), 0u);
        // The renderer's layers, so they can be drawn: a triangle per point past the second,
        // the parts one after the other along the triangle list.
        auto* drawn = dynamic_cast<Fwd::ObjectLayer*>(const_cast<Orvane::OrvaneResource::ObjectLayer*>(layer));
        ASSERT_NE(drawn, nullptr);
        drawn->EnsureGPUData();
        ASSERT_TRUE(drawn->HasGPUData());
        uint32_t triangles = 0;
        for (uint32_t p = 0; p < polygons.GetPolygonCount(); ++p) {
            const uint32_t n = polygons.GetPolygon(p).m_numVertices;
            triangles += n >= 3 ? n - 2 : 0;
        }
        EXPECT_EQ(drawn->GetTriangleCount(), triangles);
        uint32_t partTriangles = 0;
        for (const Orvane::OrvaneResource::Mesh* mesh : layer->m_meshes) {
            EXPECT_EQ(mesh->m_meshGeometry->m_firstTriangle, partTriangles);
            partTriangles += mesh->m_meshGeometry->m_numTriangles;
        }
        EXPECT_EQ(partTriangles, triangles);
    }
    std::vector<std::string> names;
    for (const Orvane::OrvaneResource::ObjectSurface& surface : model->GetSurfaces())
        names.push_back(surface.m_name);
    // Surfaces are named after the file, here the name of objects loaded from memory.
    std::vector<std::string> expected;
    for (const char* name : {"DkBlu", "White", "BLUE", "BLUE 2", "GREEN", "GREEN 2D", "RED", "WHITE", "YELLOW", "grey",
                             "range"})
        expected.push_back(std::string("LoadedFromMemory.") + name);
    EXPECT_EQ(names, expected);
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, TheGizmoShaderCompilesWithAndWithoutTheDepthSwitch)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    Fwd::Shader* shader = renderer->GetGizmoShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetCompileSwitchMask("USE_DEPTH"), 1u);
    EXPECT_EQ(shader->GetCompileSwitchMask("USE_DEPTHS"), 0u);
    EXPECT_EQ(shader->GetCompileSwitchMask(""), 0u);
    for (const uint32_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        Fwd::ShaderVariantKey key;
        key.m_extraDefineMask = extra;
        Fwd::ShaderVariant* variant = shader->FindOrCreateVariant(key);
        ASSERT_NE(variant, nullptr);
        ASSERT_NE(variant->m_effect, nullptr);
        Fwd::BaseShader& effect = *variant->m_effect;
        ASSERT_NE(variant->m_techniques[0], nullptr);
        ASSERT_NE(variant->m_techniques[1], nullptr);
        EXPECT_EQ(variant->m_techniques[0]->m_passes.GetCount(), 2u); // ColorNormal
        EXPECT_EQ(variant->m_techniques[1]->m_passes.GetCount(), 1u); // Alpha
        for (const char* semantic :
             {"DEFORMEDVERTEXBUFFER", "DEFORMEDNORMALBUFFER", "DEFORMEDUVBUFFER", "OBJECTINDEXBUFFER", "VERTEXINDEX0",
              "VERTEXINDEX0BUFFER", "VERTEXINDEX0BUFFERINDEX", "MATERIALCOLOUR", "UVSCALE", "UVOFFSET", "WORLD", "VIEW",
              "PROJECTION", "NORMALSMOOTHING", "EYEPOSITION", "DEPTHBUFFERMS", "MVSCALE"})
            EXPECT_NE(effect.GetParameterBySemantic(semantic), nullptr) << semantic;
    }
    renderer->Release();
}

// Compile-switch lists in either annotation form.
TEST(EditorGizmoShaderSwitches, AreReadFromEitherAnnotationForm)
{
    struct Case {
        const char* source;
        std::vector<std::string> switches;
    };
    const Case cases[] = {
        {"string CompileSwitches < string Switch0 = \"USE_DEPTH\"; string Switch1 = \"B\"; > = \"\";", {"USE_DEPTH", "B"}},
        {"float4 C <string CompileSwitches = \"Switch1=HQ;Switch0=FAST\";> = 0;", {"FAST", "HQ"}},
        {"// nothing here\nfloat4 C;", {}},
        {"int MyCompileSwitches < string Switch0 = \"NO\"; >;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Fwd::Shader::ParseCompileSwitches(c.source), c.switches);
    }
}

// An orthographic-like view straight down +z with the eye far behind, so a face towards the
// eye is lit at full strength.
void FrontView(Fwd::RenderContext& context)
{
    context.m_view = Core::Matrix4::Identity();
    context.m_projection = Core::Matrix4::Identity();
    context.m_eyePosition = Core::Vector3(0.0f, 0.0f, -1000.0f);
    context.UpdateViewProjectionMatrices();
}

// The X arrow (layer 3) stretched across the middle of the target: its shaft runs from x 0.15
// to 0.8 and, scaled by 20 across, covers rows 45 to 83.
Core::Matrix4 ArrowWorld()
{
    Core::Matrix4 world = Core::Matrix4::Scaling(1.0f, 20.0f, 1.0f);
    world.SetTranslation(0.0f, 0.0f, 0.5f);
    return world;
}

TEST_F(EditorObjectRendererGpuTest, AGizmoLayerShowsItsSurfaceColourAndTheHighlightLastsOneCall)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    FrontView(m_context);
    struct Step {
        bool highlight;
        uint8_t r, g, b;
    };
    // RED is (1, 0.1, 0.1); the highlight (1, 1, 0.8).
    for (const Step& step : {Step{false, 255, 26, 26}, Step{true, 255, 255, 204}, Step{false, 255, 26, 26}}) {
        SCOPED_TRACE(step.highlight);
        Begin();
        renderer->DrawGizmoModel(&m_context, ArrowWorld(), 3, step.highlight, false);
        const std::vector<uint8_t> pixels = End();
        const uint8_t* shaft = Pixel(pixels, 96, 64);
        EXPECT_NEAR(shaft[0], step.r, 1);
        EXPECT_NEAR(shaft[1], step.g, 1);
        EXPECT_NEAR(shaft[2], step.b, 1);
        // Left of the origin and above the shaft nothing is drawn.
        EXPECT_EQ(Pixel(pixels, 20, 64)[0], 0);
        EXPECT_EQ(Pixel(pixels, 96, 10)[0], 0);
    }
    // With no normal smoothing the face normal comes from the derivatives of the position; a
    // face towards the eye is still lit at full strength.
    for (Orvane::OrvaneResource::ObjectSurface& surface : renderer->GetGizmoModel()->GetSurfaces())
        surface.m_loadedMaterial.m_normalSmoothness = 0.0f;
    Begin();
    renderer->DrawGizmoModel(&m_context, ArrowWorld(), 3, false, false);
    const std::vector<uint8_t> flat = End();
    EXPECT_NEAR(Pixel(flat, 96, 64)[0], 255, 1);
    EXPECT_NEAR(Pixel(flat, 96, 64)[1], 26, 1);
    for (Orvane::OrvaneResource::ObjectSurface& surface : renderer->GetGizmoModel()->GetSurfaces())
        surface.m_loadedMaterial.m_normalSmoothness = 1.0f;
    // The model keeps its loaded colour; only the working copy changed.
    for (const Orvane::OrvaneResource::ObjectSurface& surface : renderer->GetGizmoModel()->GetSurfaces()) {
        if (surface.m_name == "RED") {
            EXPECT_EQ(surface.m_material.m_colour[1], surface.m_loadedMaterial.m_colour[1]);
        }
    }
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, AGizmoLayerIsHiddenBehindTheScenesDepthUnlessDepthIsIgnored)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    FrontView(m_context);
    Fwd::RenderLayer layer;
    m_manager->AddUsedRenderLayer(&layer);
    layer.m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 4);
    ASSERT_NE(layer.m_depthStencil, nullptr);
    struct Case {
        float scene;
        bool ignoreDepth;
        bool solid; // else only the faint copy shows
    };
    for (const Case& c : {Case{1.0f, false, true}, Case{0.25f, false, false}, Case{0.25f, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.scene << " " << c.ignoreDepth);
        m_device->GetDeviceContext()->ClearDepthStencilView(layer.m_depthStencil->GetView(), 1, c.scene, 0);
        Begin();
        renderer->DrawGizmoModel(&m_context, ArrowWorld(), 3, false, c.ignoreDepth);
        const std::vector<uint8_t> pixels = End();
        const uint8_t red = Pixel(pixels, 96, 64)[0];
        if (c.solid) {
            EXPECT_EQ(red, 255);
        } else {
            // The faint pass at alpha 0.15 is pulled in front of the scene.
            EXPECT_NEAR(red, 38, 2);
        }
    }
    Cache()->UnlockDepthStencil(layer.m_depthStencil);
    layer.m_depthStencil = nullptr;
    m_manager->BeginFrame();
    renderer->Release();
}

// Records the viewport and "MVOFFSET" of every draw.
class GizmoDrawRecorder : public Fwd::ShaderTestHook {
public:
    GizmoDrawRecorder() { Fwd::BaseShader::SetTestHook(this); }
    ~GizmoDrawRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind != Fwd::ShaderEvent::kDraw)
            return;
        uint32_t count = 1;
        Orvane::Gpu::Viewport viewport;
        Orvane::D3D11::RenderDevice::CurrentContext()->RSGetViewports(&count, &viewport);
        m_viewports.push_back(viewport);
        int32_t offset = -1;
        if (Orvane::D3D11::ShaderParam* param = event.m_shader->GetParameterBySemantic("MVOFFSET"))
            param->GetVariable()->AsScalar()->GetInt(&offset);
        m_offsets.push_back(offset);
    }
    std::vector<Orvane::Gpu::Viewport> m_viewports;
    std::vector<int32_t> m_offsets;
};

TEST_F(EditorObjectRendererGpuTest, ThreeViewsDrawTheGizmoIntoThirdsAndRestoreTheContext)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    FrontView(m_context);
    Fwd::RenderLayer layer;
    m_manager->AddUsedRenderLayer(&layer);
    layer.m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 1);
    ASSERT_NE(layer.m_depthStencil, nullptr);
    Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
    views.m_count = 3;
    for (int i = 0; i < 3; ++i) {
        views.m_viewports[i] = {i * 42.0f, 0.0f, 42.0f, 128.0f, 0.0f, 1.0f};
        views.m_viewTransforms[i] = Core::Matrix4::Identity();
        views.m_projections[i] = Core::Matrix4::Identity();
    }
    const Core::Matrix4 view = m_context.m_view;
    const Core::Matrix4 projection = m_context.m_projection;
    {
        GizmoDrawRecorder recorder;
        Begin();
        renderer->DrawGizmoModel(&m_context, ArrowWorld(), 3, false, false);
        uint32_t count = 1;
        Orvane::Gpu::Viewport after;
        m_device->GetDeviceContext()->RSGetViewports(&count, &after);
        EXPECT_EQ(after.Width, static_cast<float>(kSize));
        EXPECT_EQ(after.TopLeftX, 0.0f);
        End();
        // One surface, two passes, per view.
        ASSERT_EQ(recorder.m_viewports.size(), 6u);
        for (size_t d = 0; d < 6; ++d) {
            const size_t i = d / 2;
            EXPECT_FLOAT_EQ(recorder.m_viewports[d].TopLeftX, i * kSize / 3.0f);
            EXPECT_FLOAT_EQ(recorder.m_viewports[d].Width, kSize / 3.0f);
            EXPECT_EQ(recorder.m_offsets[d], static_cast<int32_t>(i) * 42);
        }
    }
    EXPECT_TRUE(m_context.m_view == view);
    EXPECT_TRUE(m_context.m_projection == projection);
    views.m_count = 0;
    Cache()->UnlockDepthStencil(layer.m_depthStencil);
    layer.m_depthStencil = nullptr;
    m_manager->BeginFrame();
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, AMissingGizmoLayerDrawsNothingAndLeavesTheContext)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    FrontView(m_context);
    const Core::Matrix4 world = m_context.m_world;
    DrawCounter counter;
    Begin();
    renderer->DrawGizmoModel(&m_context, ArrowWorld(), 39, true, false);
    renderer->DrawGizmoModel(&m_context, ArrowWorld(), 1000, false, false);
    End();
    EXPECT_TRUE(counter.m_counts.empty());
    EXPECT_TRUE(m_context.m_world == world);
    for (const Orvane::OrvaneResource::ObjectSurface& surface : renderer->GetGizmoModel()->GetSurfaces())
        EXPECT_NE(surface.m_material.m_colour[2], 0.8f) << surface.m_name;
    renderer->Release();
}

TEST_F(EditorObjectRendererGpuTest, HitTestsFindPointsOnOrNearTheProjectedPolygons)
{
    auto* renderer = new Fwd::EditorObjectRenderer();
    FrontView(m_context);
    // Layer 24 (area light) is the square of corners (+-1, +-1); halved it reaches 0.5.
    const Core::Matrix4 world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    struct Case {
        float x, y;
        int32_t layer;
        bool hit;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 24, true},   {0.52f, 0.0f, 24, true}, {0.54f, 0.0f, 24, false}, {0.0f, -0.52f, 24, true},
        {0.0f, -0.54f, 24, false}, {0.0f, 0.0f, 39, false}, {0.0f, 0.0f, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " layer " << c.layer);
        EXPECT_EQ(renderer->HitTestGizmoModel(&m_context, c.x, c.y, world, c.layer), c.hit);
    }
    // Polygons of fewer than three points never hit.
    auto* layer = renderer->GetGizmoModel()->FindLayer(24);
    ASSERT_NE(layer, nullptr);
    const Orvane::OrvaneResource::PolygonContainer polygons = layer->m_polygons;
    Orvane::OrvaneResource::PolygonContainer lines;
    for (uint32_t p = 0; p < polygons.GetPolygonCount(); ++p) {
        const uint32_t line = lines.AddPolygon(2, polygons.GetPolygon(p).m_material);
        std::copy_n(polygons.GetIndices(p), 2, lines.GetIndices(line));
    }
    layer->m_polygons = lines;
    EXPECT_FALSE(renderer->HitTestGizmoModel(&m_context, 0.0f, 0.0f, world, 24));
    EXPECT_FALSE(renderer->HitTestGizmoModel(&m_context, 0.5f, 0.5f, world, 24));
    layer->m_polygons = polygons;
    renderer->Release();
}

} // namespace EditorObjectRendererGpuTests
