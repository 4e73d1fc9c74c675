// The renderer mapping node: shared guide objects, the guide drawn per mapping type, its
// pixels, and the render-to-texture child of the perspective mapping.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/MappingNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderToTextureNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MappingNodeGpuTests {

using Orvane::Fwd::MappingNode;

class GuideRecorder : public Orvane::Fwd::ShaderTestHook {
public:
    GuideRecorder() { Orvane::Fwd::BaseShader::SetTestHook(this); }
    ~GuideRecorder() override { Orvane::Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Orvane::Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Orvane::Fwd::ShaderEvent::kSelectTechnique)
            m_techniques.emplace_back(event.m_key);
        if (event.m_kind == Orvane::Fwd::ShaderEvent::kDraw)
            m_counts.push_back(event.m_values[0]);
    }
    std::vector<std::string> m_techniques;
    std::vector<uint32_t> m_counts;
};

class MappingNodeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 32;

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
    void Begin()
    {
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_target->GetView(), black);
        Orvane::D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Orvane::Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
    }
    std::vector<uint8_t> End()
    {
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(m_target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        return pixels;
    }

    Orvane::D3D11::RenderTarget* m_target = nullptr;
};

Orvane::Core::Matrix4 HalfBox()
{
    Orvane::Core::Matrix4 world = Orvane::Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    world.SetTranslation(0.0f, 0.0f, 0.5f);
    return world;
}

TEST_F(MappingNodeGpuTest, NodesShareTheEffectAndGuidesUntilTheLastGoes)
{
    EXPECT_EQ(MappingNode::GetSharedObjectCount(), 0u);
    {
        MappingNode first;
        ASSERT_EQ(MappingNode::GetSharedObjectCount(), 4u);
        ASSERT_NE(first.GetEffect(), nullptr);
        for (const char* technique : {"PlanarMap", "CubicMap", "SphericalMap"})
            EXPECT_NE(first.GetEffect()->GetTechniqueByName(technique), nullptr) << technique;
        for (const char* semantic : {"CONECOLOUR", "EDITORLIGHTCOLOUR", "MAPUVSCALE", "MAPUVOFFSET", "MVSCALE", "MVOFFSET"})
            EXPECT_NE(first.GetEffect()->GetParameterBySemantic(semantic), nullptr) << semantic;
        MappingNode second;
        EXPECT_EQ(second.GetBox(), first.GetBox());
        EXPECT_EQ(second.GetSphere(), first.GetSphere());
    }
    EXPECT_EQ(MappingNode::GetSharedObjectCount(), 0u);
    MappingNode again;
    EXPECT_EQ(MappingNode::GetSharedObjectCount(), 4u);
}

TEST_F(MappingNodeGpuTest, EachMappingTypeDrawsItsGuideOrNone)
{
    MappingNode node;
    node.m_showGuides = 1;
    node.m_world = HalfBox();
    Orvane::Fwd::RenderContext context;
    struct Case {
        int32_t m_type;
        const char* m_technique; // null: nothing drawn
        Orvane::Fwd::BaseGeometry* m_geometry;
    };
    const Case cases[] = {{0, nullptr, nullptr},
                          {1, "PlanarMap", node.GetGridPlane()},
                          {2, "CubicMap", node.GetBox()},
                          {3, "SphericalMap", node.GetSphere()},
                          {4, "CubicMap", node.GetBox()},
                          {5, nullptr, nullptr},
                          {6, "SphericalMap", node.GetSphere()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_type);
        node.m_mappingType = c.m_type;
        const char* technique = nullptr;
        EXPECT_EQ(node.SelectGuide(c.m_type, technique), c.m_geometry);
        GuideRecorder recorder;
        Begin();
        node.DrawHelpers(context);
        End();
        if (!c.m_technique) {
            EXPECT_TRUE(recorder.m_techniques.empty());
            EXPECT_TRUE(recorder.m_counts.empty());
            continue;
        }
        EXPECT_EQ(recorder.m_techniques, (std::vector<std::string>{c.m_technique}));
        ASSERT_EQ(recorder.m_counts.size(), 1u);
        const uint32_t expected = c.m_geometry->m_primitiveCount * 3;
        EXPECT_EQ(recorder.m_counts[0], expected);
    }

    // Guides off: nothing at all.
    node.m_mappingType = 2;
    node.m_showGuides = 0;
    GuideRecorder recorder;
    node.DrawHelpers(context);
    EXPECT_TRUE(recorder.m_counts.empty());
}

TEST_F(MappingNodeGpuTest, TheCubicGuideCoversTheBoxTranslucently)
{
    MappingNode node;
    node.m_showGuides = 1;
    node.m_mappingType = 2;
    node.m_world = HalfBox();
    Orvane::Fwd::RenderContext context;
    Begin();
    node.DrawHelpers(context);
    const std::vector<uint8_t> pixels = End();
    ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
    const size_t centre = ((kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_GT(pixels[centre], 0);
    EXPECT_LT(pixels[centre], 255); // blended at 0.2 over black
    EXPECT_EQ(pixels[0], 0);
}

TEST_F(MappingNodeGpuTest, ARenderToTextureChildWinsForPerspectiveOnly)
{
    MappingNode node;
    Orvane::Core::Matrix4 world = Orvane::Core::Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    world.SetTranslation(1.0f, 0.0f, 0.0f);
    node.m_world = world;
    Orvane::Fwd::RenderToTextureNode rtt;
    Orvane::Fwd::RenderToTextureNode* target = &rtt;
    node.AddChild(target);
    Orvane::Fwd::RenderContext context;

    node.m_mappingType = 5;
    EXPECT_EQ(node.GetMappingMatrix(&context), target->GetViewProjection());
    EXPECT_FALSE(node.GetMappingMatrix(&context) == world);
    node.m_mappingType = 1;
    EXPECT_EQ(node.GetMappingMatrix(&context), Orvane::Core::Matrix4::Inverse(world));
    node.RemoveAllChildren();
}

} // namespace MappingNodeGpuTests
