// The box drawer: its eleven shared objects, the technique chosen by the frame's depth, the
// side-by-side views, pixels drawn, and the bounding-box node's gizmo.
#include "FwdGpuTest.h"

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/BoundingBoxNode.h"
#include "fwd/EditorGizmoRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BoundingBoxDrawerTests {

using Orvane::Fwd::BoundingBoxDrawer;

// Records the techniques selected, whether the depth was set, and the viewport and
// projection at every draw.
class DrawRecorder : public Orvane::Fwd::ShaderTestHook {
public:
    explicit DrawRecorder(Orvane::Fwd::RenderContext& context) : m_context(context)
    {
        Orvane::Fwd::BaseShader::SetTestHook(this);
    }
    ~DrawRecorder() override { Orvane::Fwd::BaseShader::SetTestHook(nullptr); }

    void OnShaderEvent(const Orvane::Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Orvane::Fwd::ShaderEvent::kSelectTechnique)
            m_techniques.emplace_back(event.m_key);
        if (event.m_kind == Orvane::Fwd::ShaderEvent::kDraw) {
            uint32_t count = 1;
            Orvane::Gpu::Viewport viewport;
            Orvane::D3D11::RenderDevice::CurrentContext()->RSGetViewports(&count, &viewport);
            m_viewports.push_back(viewport);
            m_projections.push_back(m_context.m_projection);
            m_counts.push_back(event.m_values[0]);
        }
    }

    Orvane::Fwd::RenderContext& m_context;
    std::vector<std::string> m_techniques;
    std::vector<Orvane::Gpu::Viewport> m_viewports;
    std::vector<Orvane::Core::Matrix4> m_projections;
    std::vector<uint32_t> m_counts;
};

class BoundingBoxDrawerTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_target = new Orvane::D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_target->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // Binds the cleared target with a viewport of the width.
    void Begin(float width = kSize)
    {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_target->GetView(), black);
        Orvane::D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Orvane::Gpu::Viewport viewport;
        viewport.Width = width;
        viewport.Height = kSize;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
    }
    std::vector<uint8_t> End()
    {
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(m_target->GetTexture()->GetTexture2D());
        // Unbind the geometry's buffers so that the drawers' releases are the last.
        m_device->GetDeviceContext()->ClearState();
        return pixels;
    }

    Orvane::D3D11::RenderTarget* m_target = nullptr;
};

// A world matrix that puts the unit box at x, y in -0.5 .. 0.5 and z in 0 .. 1 of clip space.
Orvane::Core::Matrix4 HalfBox()
{
    Orvane::Core::Matrix4 world = Orvane::Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    world.SetTranslation(0.0f, 0.0f, 0.5f);
    return world;
}

TEST_F(BoundingBoxDrawerTest, DrawersShareElevenObjects)
{
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 0u);
    auto* first = new BoundingBoxDrawer();
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 11u);
    ASSERT_NE(first->m_effect, nullptr);
    EXPECT_NE(first->m_effect->GetTechniqueByName("ColorNormal"), nullptr);
    EXPECT_NE(first->m_effect->GetTechniqueByName("ColorNormalSoftZ"), nullptr);
    for (const char* semantic : {"BOXCOLOUR", "DEPTHBUFFERMS", "MVSCALE", "MVOFFSET", "WORLDVIEWPROJECTION"})
        EXPECT_NE(first->m_effect->GetParameterBySemantic(semantic), nullptr) << semantic;
    EXPECT_NE(first->m_box, first->m_secondBox);
    EXPECT_EQ(first->m_box->m_vertexCount, 8u);
    EXPECT_EQ(first->m_sphereLines->m_vertexCount, 64u * 3);
    EXPECT_EQ(first->m_cylinderLines->m_vertexCount, 32u);
    EXPECT_EQ(first->m_gridLines->m_primitiveCount, 4u);
    EXPECT_EQ(first->m_disc->m_vertexCount, 17u);
    EXPECT_EQ(first->m_circleLines->m_vertexCount, 256u);
    EXPECT_EQ(first->m_cylinder->m_vertexCount, 10u);
    EXPECT_EQ(first->m_coneLines->m_vertexCount, 18u);
    EXPECT_EQ(first->m_boxLines->m_primitiveCount, 12u);

    auto* second = new BoundingBoxDrawer();
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 11u);
    EXPECT_EQ(second->m_effect, first->m_effect);
    EXPECT_EQ(second->m_cylinder, first->m_cylinder);
    EXPECT_EQ(first->m_box->GetRefCount(), 2u);
    delete first;
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 11u);
    EXPECT_EQ(second->m_box->GetRefCount(), 1u);
    delete second;
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 0u);

    BoundingBoxDrawer third;
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 11u);
}

TEST_F(BoundingBoxDrawerTest, WithoutAUsedLayerTheBoxDrawsFlatOverTheScene)
{
    BoundingBoxDrawer drawer;
    Orvane::Fwd::RenderContext context;
    auto* manager = new Orvane::Fwd::RenderManager();
    context.m_renderManager = manager;
    const float red[4] = {1, 0, 0, 1};
    {
        DrawRecorder recorder(context);
        Begin();
        drawer.Draw(context, drawer.m_box, HalfBox(), red);
        const std::vector<uint8_t> pixels = End();
        EXPECT_EQ(recorder.m_techniques, (std::vector<std::string>{"ColorNormal"}));
        EXPECT_EQ(recorder.m_counts, (std::vector<uint32_t>{36}));
        ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
        const size_t centre = ((kSize / 2) * kSize + kSize / 2) * 4;
        EXPECT_EQ(pixels[centre], 255);
        EXPECT_EQ(pixels[centre + 1], 0);
        EXPECT_EQ(pixels[0], 0); // the corner stays clear
    }
    // The world matrix went into the context.
    EXPECT_EQ(context.m_world.m[0][0], 0.5f);
    manager->Release();
}

TEST_F(BoundingBoxDrawerTest, AMultisampledFrameDepthSelectsTheSoftTechnique)
{
    BoundingBoxDrawer drawer;
    Orvane::Fwd::RenderContext context;
    auto* manager = new Orvane::Fwd::RenderManager();
    context.m_renderManager = manager;
    Orvane::Fwd::RenderLayer layer;
    manager->AddUsedRenderLayer(&layer);
    const float red[4] = {1, 0, 0, 1};

    // A used layer without depth, then one with single-sampled depth: still the flat technique.
    layer.m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 1);
    {
        DrawRecorder recorder(context);
        Begin();
        drawer.Draw(context, drawer.m_box, HalfBox(), red);
        End();
        EXPECT_EQ(recorder.m_techniques, (std::vector<std::string>{"ColorNormal"}));
    }
    Cache()->UnlockDepthStencil(layer.m_depthStencil);

    // Multisampled depth: the soft technique reads it. The box's two faces over the centre lie
    // at depths 0.25 and 0.75: in front of a depth of 1 they draw fully; behind a depth of 0
    // each keeps a quarter of its opacity (1 - 0.75^2 of red after both).
    layer.m_depthStencil = Cache()->LockDepthStencil(kSize, kSize, Orvane::Gpu::FORMAT_D32_FLOAT, 4);
    ASSERT_NE(layer.m_depthStencil, nullptr);
    ASSERT_GT(layer.m_depthStencil->GetTexture()->GetDesc().SampleDesc.Count, 1u);
    Orvane::Core::Matrix4 world = Orvane::Core::Matrix4::Scaling(0.5f, 0.5f, 0.25f);
    world.SetTranslation(0.0f, 0.0f, 0.5f);
    const size_t centre = ((kSize / 2) * kSize + kSize / 2) * 4;
    for (const float depth : {1.0f, 0.0f}) {
        m_device->GetDeviceContext()->ClearDepthStencilView(layer.m_depthStencil->GetView(), 1, depth, 0);
        DrawRecorder recorder(context);
        Begin();
        drawer.Draw(context, drawer.m_box, world, red);
        const std::vector<uint8_t> pixels = End();
        EXPECT_EQ(recorder.m_techniques, (std::vector<std::string>{"ColorNormalSoftZ"}));
        ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
        EXPECT_NEAR(pixels[centre], depth == 1.0f ? 255 : 112, 2) << depth;
    }
    Cache()->UnlockDepthStencil(layer.m_depthStencil);
    layer.m_depthStencil = nullptr;
    manager->BeginFrame();
    manager->Release();
}

TEST_F(BoundingBoxDrawerTest, SideBySideViewsDrawIntoTheirShareOfTheViewport)
{
    BoundingBoxDrawer drawer;
    Orvane::Fwd::RenderContext context;
    auto* manager = new Orvane::Fwd::RenderManager();
    context.m_renderManager = manager;
    const Orvane::Core::Matrix4 projection = Orvane::Core::Matrix4::Scaling(2.0f, 3.0f, 1.0f);
    context.m_projection = projection;
    context.UpdateViewProjectionMatrices();
    Orvane::Fwd::MultiViewSet& views = context.m_viewMultiViewSet;
    views.m_count = 4;
    for (int i = 0; i < 4; ++i) {
        views.m_viewports[i].m_width = 64.0f;
        views.m_projections[i] = Orvane::Core::Matrix4::Scaling(1.0f, 1.0f, 1.0f);
        views.m_viewTransforms[i] = Orvane::Core::Matrix4::Identity();
        views.m_viewTransforms[i].SetTranslation(static_cast<float>(i), 0.0f, 0.0f);
    }
    const float white[4] = {1, 1, 1, 1};
    DrawRecorder recorder(context);
    Begin(256.0f);
    drawer.Draw(context, drawer.m_boxLines, HalfBox(), white);
    ASSERT_EQ(recorder.m_viewports.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.m_viewports[i].TopLeftX, 64.0f * i) << i;
        EXPECT_EQ(recorder.m_viewports[i].Width, 64.0f) << i;
        EXPECT_EQ(recorder.m_viewports[i].Height, 64.0f) << i;
        EXPECT_EQ(recorder.m_projections[i].m[3][0], static_cast<float>(i)) << i;
    }
    EXPECT_EQ(recorder.m_counts, (std::vector<uint32_t>(4, 24)));
    uint32_t count = 1;
    Orvane::Gpu::Viewport restored;
    m_device->GetDeviceContext()->RSGetViewports(&count, &restored);
    EXPECT_EQ(restored.TopLeftX, 0.0f);
    EXPECT_EQ(restored.Width, 256.0f);
    EXPECT_EQ(context.m_projection.m[0][0], 2.0f);
    EXPECT_EQ(context.m_projection.m[1][1], 3.0f);
    EXPECT_EQ(context.m_projection.m[3][0], 0.0f);
    End();
    manager->Release();
}

// A renderer that records the box-line calls.
class RecordingGizmoRenderer : public Orvane::Scenegraph::EditorObjectRenderer {
public:
    void DrawBoxLines(Orvane::Scenegraph::RenderContext* context, const Orvane::Core::Matrix4& world,
                      const Orvane::Core::Colour& colour) override
    {
        m_contexts.push_back(context);
        m_worlds.push_back(world);
        m_colours.push_back(colour);
    }
    void DrawCone(Orvane::Scenegraph::RenderContext*, const Orvane::Core::Matrix4&, const Orvane::Core::Colour&) override {}
    void DrawBox(Orvane::Scenegraph::RenderContext*, const Orvane::Core::Matrix4&, const Orvane::Core::Colour&) override {}
    void DrawLines(Orvane::Scenegraph::RenderContext*, const Orvane::Core::Matrix4&, const float*, const float*,
                   uint32_t) override
    {
    }
    std::vector<Orvane::Scenegraph::RenderContext*> m_contexts;
    std::vector<Orvane::Core::Matrix4> m_worlds;
    std::vector<Orvane::Core::Colour> m_colours;
};

TEST_F(BoundingBoxDrawerTest, NodeGizmoDrawsItsBoxLinesWhiteAtEightyPercent)
{
    auto* renderer = new RecordingGizmoRenderer();
    auto* node = new Orvane::Fwd::BoundingBoxNode();
    EXPECT_EQ(node->GetTypeId(), Orvane::Scenegraph::Node::kTypeId);
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 11u);
    Orvane::Fwd::RenderContext context;
    context.m_world = HalfBox();

    node->DrawGizmo(context); // no gizmo renderer: nothing happens
    Orvane::Fwd::SetEditorGizmoRenderer(renderer);
    node->DrawGizmo(context);
    Orvane::Fwd::SetEditorGizmoRenderer(nullptr);

    ASSERT_EQ(renderer->m_colours.size(), 1u);
    EXPECT_EQ(renderer->m_contexts[0], &context);
    EXPECT_EQ(renderer->m_worlds[0].m[3][2], 0.5f);
    EXPECT_EQ(renderer->m_colours[0].r, 1.0f);
    EXPECT_EQ(renderer->m_colours[0].g, 1.0f);
    EXPECT_EQ(renderer->m_colours[0].b, 1.0f);
    EXPECT_EQ(renderer->m_colours[0].a, 0.8f);
    delete node;
    EXPECT_EQ(BoundingBoxDrawer::GetSharedObjectCount(), 0u);
    renderer->Release();
}

} // namespace BoundingBoxDrawerTests
