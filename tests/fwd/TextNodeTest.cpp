// The renderer's text node: the drawcalls its submission records, the job it queues and
// its priority, static geometry across frames and inactivity, and the gizmo's text box.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Matrix.h"
#include "Core/Renderer/Font.h"
#include "Core/Renderer/FontResource.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/TextNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace FwdTextNodeTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace D3D11 = Orvane::D3D11;

class TextNodeTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_resource = std::make_unique<Core::FontResource>();
        m_resource->SetData("font", 4);
        m_node = std::make_unique<Fwd::TextNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        SetText(L"HELLO");
        // Never drawn in these tests: the drawcalls only carry the pointer.
        m_node->m_uberShader = reinterpret_cast<Fwd::Shader*>(uintptr_t(0x40));
        m_node->GetExtrudeAmountEnvelope().SetDefaultValue(0.1f);
    }
    void TearDown() override
    {
        // Queued jobs are let go before their node.
        m_manager->BeginFrame();
        m_node.reset();
        m_manager->Release();
        // The fonts keep their GPU buffers until the resource goes.
        m_resource.reset();
        FwdGpuTest::TearDown();
    }

    void SetText(const std::wstring& text)
    {
        m_node->SetFontAndText(m_resource.get(), 64, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, text);
    }
    // One frame up to the passes: envelopes at their values, begin frame, submit, jobs.
    void Frame()
    {
        m_manager->BeginFrame();
        Scenegraph::Envelope* buffer[256];
        Scenegraph::EnvelopeList list(buffer, 256);
        m_node->GetEnvelopes(list);
        for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
            list.At(i)->Evaluate(0.0f);
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->Submit(m_context, *m_manager);
        m_manager->RunPreRenderJobs(m_context);
    }
    std::vector<Fwd::EffectDrawcall*> Drawcalls() const
    {
        std::vector<Fwd::EffectDrawcall*> out;
        for (uint32_t i = 0; i < m_manager->GetEffectDrawcallCount(); ++i)
            if (m_manager->GetEffectDrawcallAt(i)->m_ownerNode == m_node.get())
                out.push_back(m_manager->GetEffectDrawcallAt(i));
        return out;
    }
    Fwd::EffectDrawcall* Find(Fwd::BaseGeometry* geometry) const
    {
        for (Fwd::EffectDrawcall* drawcall : Drawcalls())
            if (drawcall->m_geometry == geometry)
                return drawcall;
        return nullptr;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Core::FontResource> m_resource;
    std::unique_ptr<Fwd::TextNode> m_node;
};

TEST_F(TextNodeTest, ExtrudedAndLineDrawcallsOnlyForExtrudedMeshes)
{
    // The edge lines follow "Lines Visible" and the geometry type, not the extrusion.
    const struct {
        float extrude;
        int32_t geometryType;
        float linesVisible;
        bool sides;
        bool lines;
    } cases[] = {
        {0.1f, 0, 0.0f, true, false}, {0.0f, 0, 0.0f, false, false}, {0.1f, 1, 0.0f, false, false},
        {0.1f, 0, 1.0f, true, true},  {0.0f, 0, 1.0f, false, true},  {0.1f, 1, 1.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extrude << " " << c.geometryType << " " << c.linesVisible);
        m_node->GetExtrudeAmountEnvelope().SetDefaultValue(c.extrude);
        m_node->m_geometryType = c.geometryType;
        m_node->m_lineSettings.m_linesVisible.SetDefaultValue(c.linesVisible);
        Frame();
        EXPECT_NE(Find(m_node->GetFrontGeometry()), nullptr);
        EXPECT_EQ(Find(m_node->GetExtrudedGeometry()) != nullptr, c.sides);
        EXPECT_EQ(Find(m_node->GetLineGeometry()) != nullptr, c.lines);
        EXPECT_EQ(Drawcalls().size(), 1u + (c.sides ? 1u : 0u) + (c.lines ? 1u : 0u));
    }
}

TEST_F(TextNodeTest, InvisibleFacesStillDrawTheirLines)
{
    m_node->GetVisibleEnvelope().SetDefaultValue(0.0f);
    m_node->m_lineSettings.m_linesVisible.SetDefaultValue(1.0f);
    m_node->m_lineSettings.m_thickLines = 1;
    Frame();
    ASSERT_EQ(Drawcalls().size(), 3u);
    EXPECT_EQ(Find(m_node->GetFrontGeometry())->m_visible, 0);
    EXPECT_EQ(Find(m_node->GetExtrudedGeometry())->m_visible, 0);
    Fwd::EffectDrawcall* lines = Find(m_node->GetLineGeometry());
    EXPECT_EQ(lines->m_visible, 1);
    EXPECT_EQ(lines->m_transparent, 1);
    EXPECT_STREQ(lines->m_techniqueName, "LinesExpandedDefault");
    EXPECT_EQ(lines->m_material.m_lit, 0);
    EXPECT_EQ(lines->m_deformContext.m_linesHaveIndexBuffer, 1);
    // The context is left as it was found.
    EXPECT_EQ(m_context.m_visibleSwitch, 1);
}

TEST_F(TextNodeTest, JobPriorityFollowsWordsToClones)
{
    Frame();
    EXPECT_EQ(m_node->GetGenerateJob()->GetPriority(), 0);
    m_node->m_wordsToClones = 1;
    Frame();
    EXPECT_EQ(m_node->GetGenerateJob()->GetPriority(), 101);
    // Nothing without a font or a text: no drawcall, no job.
    SetText(L"");
    Frame();
    EXPECT_TRUE(Drawcalls().empty());
    m_node->SetFontAndText(nullptr, 64, 0, 1.0f, 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, L"HELLO");
    Frame();
    EXPECT_TRUE(Drawcalls().empty());
}

TEST_F(TextNodeTest, StaticGeometryKeepsTheFirstTextUntilInactive)
{
    m_node->m_staticGeometry = 1;
    Frame();
    ASSERT_EQ(m_node->m_lastGeneratedText, L"HELLO");
    D3D11::StructuredBuffer* positions = m_node->m_positionBuffer;
    ASSERT_NE(positions, nullptr);
    const uint32_t triangles = m_node->GetGeometry()->m_primitiveCount;

    SetText(L"HI");
    Frame();
    EXPECT_EQ(m_node->m_lastGeneratedText, L"HELLO");
    EXPECT_EQ(m_node->m_positionBuffer, positions);
    EXPECT_EQ(m_node->GetGeometry()->m_primitiveCount, triangles);
    // The kept buffers reach this frame's drawcalls directly.
    ASSERT_NE(Find(m_node->GetFrontGeometry()), nullptr);
    EXPECT_EQ(Find(m_node->GetFrontGeometry())->m_deformContext.m_objectPositionBuffer, positions);

    m_node->OnInactive();
    EXPECT_EQ(m_node->m_positionBuffer, nullptr);
    Frame();
    EXPECT_EQ(m_node->m_lastGeneratedText, L"HI");
    EXPECT_LT(m_node->GetGeometry()->m_primitiveCount, triangles);

    // Without the flag every frame generates again.
    m_node->m_staticGeometry = 0;
    SetText(L"HELLO");
    Frame();
    EXPECT_EQ(m_node->m_lastGeneratedText, L"HELLO");
}

TEST_F(TextNodeTest, DrawReportsAFilledPositionSlotAndRestoresTheContext)
{
    Frame();
    ASSERT_NE(m_node->m_positionBuffer, nullptr);
    D3D11::StructuredBuffer* foreign = m_node->m_positionBuffer;
    m_context.m_objectDeformContext.m_objectPositionBuffer = foreign;
    Core::Matrix4 world;
    world.SetTranslation(1.0f, 2.0f, 3.0f);
    m_context.m_world = world;
    m_context.m_time = 4.0f;
    Orvane::Test::LogCapture log;
    // Pass 7 draws nothing; the report and the restore happen all the same.
    m_node->Draw(m_context, 7);
    bool reported = false;
    for (const Orvane::Test::LogRecord& record : log.Records())
        reported |= record.level == 2 &&
                    record.expression == "renderContext->m_objectDeformContext.m_objectPositionBuffer == 0";
    EXPECT_TRUE(reported);
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, foreign);
    EXPECT_EQ(m_context.m_world.Data()[13], 2.0f);
    EXPECT_EQ(m_context.m_time, 4.0f);
}

TEST_F(TextNodeTest, TheFontBuffersFollowTheFontsData)
{
    Core::Font* font = m_resource->GetFont(64, 0, 1.0f);
    ASSERT_NE(font, nullptr);
    Fwd::TextFontGpuBuffers* buffers = Fwd::TextNode::GetFontGpuBuffers(*font);
    ASSERT_NE(buffers, nullptr);
    const auto same = [](const D3D11::StructuredBuffer* buffer, const auto& elements) {
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        const size_t size = elements.size() * sizeof(elements[0]);
        return bytes.size() == size && std::memcmp(bytes.data(), elements.data(), size) == 0;
    };
    const Core::FontGpuData& data = font->GetGpuData();
    EXPECT_TRUE(same(buffers->m_vertices, data.m_vertices));
    EXPECT_TRUE(same(buffers->m_indices, data.m_indices));
    EXPECT_TRUE(same(buffers->m_offsetCounts, data.m_offsetCounts));
    EXPECT_TRUE(same(buffers->m_vertexPolygons, data.m_vertexPolygons));
    EXPECT_TRUE(same(buffers->m_bitmapUVs, data.m_bitmapUVs));
    ASSERT_NE(buffers->m_atlas, nullptr);
    EXPECT_EQ(Fwd::TextNode::GetFontGpuBuffers(*font)->m_vertices, buffers->m_vertices);

    // New characters rebuild the data, and the next request uploads it again.
    font->EnsureCharacters(L"\u00e9");
    buffers = Fwd::TextNode::GetFontGpuBuffers(*font);
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->m_offsetCounts->GetElementCount(), Core::Font::kBuiltInCharacterCount + 1);
    EXPECT_TRUE(same(buffers->m_offsetCounts, font->GetGpuData().m_offsetCounts));
}

TEST_F(TextNodeTest, TheGizmoTextBoxIgnoresSizeScaleAndAxis)
{
    m_node->GetBoxX0Envelope().SetDefaultValue(-2.0f);
    m_node->GetBoxY0Envelope().SetDefaultValue(-1.0f);
    m_node->GetBoxX1Envelope().SetDefaultValue(4.0f);
    m_node->GetBoxY1Envelope().SetDefaultValue(3.0f);
    for (Scenegraph::Envelope* e : {&m_node->GetBoxX0Envelope(), &m_node->GetBoxY0Envelope(),
                                    &m_node->GetBoxX1Envelope(), &m_node->GetBoxY1Envelope()})
        e->Evaluate(0.0f);
    const Core::Matrix4 before = m_node->GetTextBoxGizmoMatrix();
    m_node->m_sizeScale = 0.5f;
    m_node->m_axis = 0;
    const Core::Matrix4 after = m_node->GetTextBoxGizmoMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before.Data()[i], after.Data()[i]);
    // Half extents (3, 2, 0) around (1, 1, 0) in the node's x-y plane.
    const float* m = after.Data();
    EXPECT_EQ(m[0], 3.0f);
    EXPECT_EQ(m[5], 2.0f);
    EXPECT_EQ(m[10], 0.0f);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 1.0f);
    EXPECT_EQ(m[14], 0.0f);
}

} // namespace FwdTextNodeTests
