// The deform pipeline of mesh-producing nodes: which children make it deform, the copies
// made before the first change, the regenerated index lists, smoothed normals and bounds
// (read back), the smoothing-angle table, and the buffers its cleanup job gives back.
#include "FwdGpuTest.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/gpu/Context.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BaseShader.h"
#include "fwd/DeformState.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/fx/Effect.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectDeformPipelineTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Scenegraph = Orvane::Scenegraph;
using Buffer = D3D11::StructuredBuffer;
using F4 = Fwd::ObjectLayer::Float4;
using U2 = Fwd::ObjectLayer::UInt2;

struct Dispatches : Fwd::ShaderTestHook {
    Dispatches() { Fwd::BaseShader::SetTestHook(this); }
    ~Dispatches() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatch || event.m_kind == Fwd::ShaderEvent::kDispatchIndirect)
            names.push_back(technique);
    }
    bool Ran(const std::string& name) const
    {
        for (const std::string& n : names)
            if (n == name)
                return true;
        return false;
    }
    std::string technique;
    std::vector<std::string> names;
};

// A deformer that is never active at the test's time (no time range).
class IdleDeformer : public Fwd::BaseObjectDeformerNode {};

// An active deformer that records its calls and hands back, in a buffer it borrows, the
// given points moved by its offset.
class OffsetDeformer : public Fwd::BaseObjectDeformerNode {
public:
    OffsetDeformer(const std::vector<F4>& points, float offset) : m_points(points), m_offset(offset)
    {
        SetEndTime(100.0);
    }
    void Deform(Fwd::RenderContext&, Fwd::DeformState& state, D3D11::DrawIndirectArgumentBuffer* arguments) override
    {
        ++m_calls;
        m_seen = state.m_positions;
        m_arguments = arguments;
        std::vector<F4> moved = m_points;
        for (F4& p : moved)
            p.m_x += m_offset;
        m_made = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockStructuredBuffer(
            static_cast<uint32_t>(moved.size()), sizeof(F4), false, false);
        m_made->UploadData(moved.data());
        state.m_positions = m_made;
    }
    std::vector<F4> m_points;
    float m_offset;
    int m_calls = 0;
    Buffer* m_seen = nullptr;
    Buffer* m_made = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_arguments = reinterpret_cast<D3D11::DrawIndirectArgumentBuffer*>(1);
};

class ObjectDeformPipelineTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = 1.0;
        m_manager->BeginFrame();
        // The caller's own cube: 8 corners, 6 quads, normals and colours.
        const float p[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        for (const auto& c : p)
            m_positions.push_back({c[0], c[1], c[2], 1.0f});
        const std::vector<U2> polygons = {{0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}};
        const std::vector<uint32_t> corners = {0, 1, 2, 3, 5, 4, 7, 6, 4, 0, 3, 7, 1, 5, 6, 2, 3, 2, 6, 7, 4, 5, 1, 0};
        m_own.push_back(Make(m_positions));
        m_own.push_back(Make(std::vector<F4>(8, F4{0, 0, 1, 0})));
        m_own.push_back(Make(std::vector<uint32_t>(8, 0xFF00FF00u)));
        m_own.push_back(Make(polygons));
        m_own.push_back(Make(corners));
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_pipeline.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        for (Buffer* buffer : m_own)
            buffer->Release();
        FwdGpuTest::TearDown();
    }

    template <typename T>
    static Buffer* Make(const std::vector<T>& data)
    {
        auto* buffer = new Buffer();
        EXPECT_TRUE(buffer->Create(static_cast<uint32_t>(data.size()), sizeof(T), false, false, data.data()));
        return buffer;
    }
    template <typename T>
    static std::vector<T> Read(const Buffer* buffer)
    {
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }
    uint32_t Locked() const
    {
        uint32_t count = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
            count += entry->IsLocked() ? 1u : 0u;
        return count;
    }

    // PrepareDeformers, the caller's buffers into the slots, Deform.
    bool Run(float angle = 45.0f)
    {
        if (!m_pipeline)
            m_pipeline = std::make_unique<Fwd::ObjectDeformPipeline>(&m_owner);
        const bool applies = m_pipeline->PrepareDeformers(m_context);
        Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
        deform.m_objectPositionBuffer = m_own[0];
        deform.m_sourcePositionBuffer = m_own[0];
        deform.m_vertexNormalBuffer = m_own[1];
        deform.m_vertexColourBuffer = m_own[2];
        deform.m_polygonOffsetCountBuffer = m_own[3];
        deform.m_polygonIndexBuffer = m_own[4];
        EXPECT_TRUE(m_pipeline->Deform(m_context, *m_manager, angle, false));
        return applies;
    }
    void EndFrame()
    {
        m_manager->RunPostRenderJobs(m_context);
        m_manager->BeginFrame();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Scenegraph::Node m_owner;
    std::unique_ptr<Fwd::ObjectDeformPipeline> m_pipeline;
    std::vector<F4> m_positions;
    std::vector<Buffer*> m_own;
};

TEST_F(ObjectDeformPipelineTest, InactiveDeformersStillCopyAndRegenerateListsAndBounds)
{
    IdleDeformer deformer;
    m_owner.AddChild(&deformer);
    Dispatches dispatches;
    EXPECT_TRUE(Run());
    const Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    // First-write copies of positions, normals and colours, with the caller's contents.
    for (int slot = 0; slot < 3; ++slot) {
        Buffer* const current[] = {deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer, deform.m_vertexColourBuffer};
        ASSERT_NE(current[slot], nullptr) << slot;
        EXPECT_NE(current[slot], m_own[slot]) << slot;
        EXPECT_EQ(ReadBuffer(*current[slot]), ReadBuffer(*m_own[slot])) << slot;
    }
    // No deformer ran, so no normals were recomputed after one.
    EXPECT_FALSE(dispatches.Ran("GenerateNormalsUint"));
    // The missing index lists were regenerated; smoothed normals and bounds follow.
    EXPECT_NE(deform.m_indexBuffer, nullptr);
    EXPECT_NE(deform.m_indexedNormalBuffer, nullptr);
    EXPECT_NE(deform.m_indexedTangentBuffer, nullptr);
    ASSERT_NE(deform.m_boundsBuffer, nullptr);
    const std::vector<F4> box = Read<F4>(deform.m_boundsBuffer);
    ASSERT_GE(box.size(), 2u);
    EXPECT_EQ(box[0].m_x, -1.0f);
    EXPECT_EQ(box[0].m_y, -1.0f);
    EXPECT_EQ(box[0].m_z, -1.0f);
    EXPECT_EQ(box[1].m_x, 1.0f);
    EXPECT_EQ(box[1].m_y, 1.0f);
    EXPECT_EQ(box[1].m_z, 1.0f);
    // Smoothed per-corner normals of the flat cube faces are unit vectors.
    const std::vector<F4> normals = Read<F4>(deform.m_indexedNormalBuffer);
    for (uint32_t c = 0; c < 36 && c < normals.size(); ++c)
        EXPECT_NEAR(normals[c].m_x * normals[c].m_x + normals[c].m_y * normals[c].m_y + normals[c].m_z * normals[c].m_z,
                    1.0f, 1e-4f)
            << c;
    EndFrame();
    EXPECT_EQ(Locked(), 0u);
    m_owner.RemoveChild(&deformer);
}

TEST_F(ObjectDeformPipelineTest, OnlyEnabledChildrenTriggerTheCopiesAndTwoDeformersCopyOnce)
{
    struct Case {
        int deformers;
        bool otherChild, otherEnabled;
        bool applies, copies;
    };
    const Case cases[] = {{0, true, false, false, false},
                          {0, true, true, false, true},
                          {1, true, true, true, true},
                          {2, false, false, true, true}};
    uint32_t lockedWithOneDeformer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deformers) + " deformers, other child " + std::to_string(c.otherChild));
        m_pipeline.reset();
        Scenegraph::Node other;
        other.m_enabled = c.otherEnabled ? 1 : 0;
        IdleDeformer deformers[2];
        if (c.otherChild)
            m_owner.AddChild(&other);
        for (int i = 0; i < c.deformers; ++i)
            m_owner.AddChild(&deformers[i]);
        EXPECT_EQ(Run(), c.applies);
        const Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
        EXPECT_EQ(deform.m_objectPositionBuffer != m_own[0], c.copies);
        EXPECT_EQ(deform.m_vertexNormalBuffer != m_own[1], c.copies);
        if (c.deformers == 1)
            lockedWithOneDeformer = Locked();
        if (c.deformers == 2) {
            EXPECT_EQ(Locked(), lockedWithOneDeformer);
        }
        EndFrame();
        EXPECT_EQ(Locked(), 0u);
        m_owner.RemoveAllChildren();
    }
}

TEST_F(ObjectDeformPipelineTest, ActiveDeformersRunInChildOrderOnOneCopyWithNormalsAfterEach)
{
    OffsetDeformer first(m_positions, 1.0f), second(m_positions, 2.0f);
    m_owner.AddChild(&first);
    m_owner.AddChild(&second);
    Dispatches dispatches;
    EXPECT_TRUE(Run());
    const Fwd::ObjectDeformContext& deform = m_context.m_objectDeformContext;
    EXPECT_EQ(first.m_calls, 1);
    EXPECT_EQ(second.m_calls, 1);
    EXPECT_EQ(first.m_arguments, nullptr);
    // The first deformer got the copy, the second what the first handed back.
    ASSERT_NE(first.m_seen, nullptr);
    EXPECT_NE(first.m_seen, m_own[0]);
    EXPECT_EQ(second.m_seen, first.m_made);
    EXPECT_EQ(deform.m_objectPositionBuffer, second.m_made);
    const std::vector<F4> drawn = Read<F4>(deform.m_objectPositionBuffer);
    ASSERT_EQ(drawn.size(), m_positions.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].m_x, m_positions[i].m_x + 2.0f) << i;
    // Normals were recomputed after each deformer into new buffers.
    EXPECT_EQ(std::count(dispatches.names.begin(), dispatches.names.end(), "GenerateNormalsUint"), 2);
    EXPECT_NE(deform.m_vertexNormalBuffer, m_own[1]);
    const std::vector<F4> normals = Read<F4>(deform.m_vertexNormalBuffer);
    for (const F4& n : normals)
        EXPECT_NEAR(n.m_x * n.m_x + n.m_y * n.m_y + n.m_z * n.m_z, 1.0f, 1e-4f);
    // The caller's buffers are untouched.
    EXPECT_EQ(Read<F4>(m_own[0])[0].m_x, m_positions[0].m_x);
    EndFrame();
    EXPECT_EQ(Locked(), 0u);
    m_owner.RemoveAllChildren();
}

TEST_F(ObjectDeformPipelineTest, TheSmoothingAngleFillsEveryTableEntry)
{
    IdleDeformer deformer;
    m_owner.AddChild(&deformer);
    const struct {
        float angle, threshold;
    } cases[] = {{45.0f, 0.70710678f}, {0.0f, 0.999f}};
    for (const auto& c : cases) {
        Run(c.angle);
        Fwd::BaseShader* effect = m_pipeline->GetEffect();
        ASSERT_NE(effect, nullptr);
        float table[Fwd::ObjectDeformPipeline::kSmoothingTableSize] = {};
        ASSERT_TRUE(effect->GetParameterBySemantic("SMOOTHINGANGLETABLE")->GetVariable()->AsScalar()->GetFloatArray(
            table, 0, Fwd::ObjectDeformPipeline::kSmoothingTableSize));
        for (float entry : table)
            EXPECT_NEAR(entry, c.threshold, 1e-6f) << c.angle;
        EXPECT_NEAR(Fwd::ObjectDeformPipeline::SmoothingThreshold(c.angle), c.threshold, 1e-6f);
        EndFrame();
    }
    m_owner.RemoveChild(&deformer);
}

TEST_F(ObjectDeformPipelineTest, RequestedPositionsSwapIntoThePreviousSlotAndLastFramesGoBack)
{
    IdleDeformer deformer;
    m_owner.AddChild(&deformer);
    m_manager->m_previousPositionsRequested = 1;
    Run();
    Buffer* first = m_context.m_objectDeformContext.m_objectPositionBuffer;
    ASSERT_NE(m_pipeline->GetCleanupJob(), nullptr);
    EXPECT_EQ(m_pipeline->GetCleanupJob()->GetSlotSwapCount(), 1u);
    EndFrame();
    EXPECT_EQ(m_pipeline->GetPreviousPositions(), first);
    EXPECT_EQ(Locked(), 1u);
    // Held positions are kept without a request; the draw sees last frame's.
    Run();
    Buffer* second = m_context.m_objectDeformContext.m_objectPositionBuffer;
    EXPECT_EQ(m_context.m_objectDeformContext.m_previousPositionBuffer, first);
    EndFrame();
    EXPECT_EQ(m_pipeline->GetPreviousPositions(), second);
    EXPECT_EQ(Locked(), 1u);
    // The pipeline going away gives its held positions back.
    m_pipeline.reset();
    EXPECT_EQ(Locked(), 0u);
    m_owner.RemoveChild(&deformer);
}

TEST_F(ObjectDeformPipelineTest, BoundsOfSixtyFourPointsTakeOneGatherAndNoReduction)
{
    m_pipeline = std::make_unique<Fwd::ObjectDeformPipeline>(&m_owner);
    for (const uint32_t points : {64u, 65u}) {
        std::vector<F4> cloud(points);
        for (uint32_t i = 0; i < points; ++i)
            cloud[i] = {static_cast<float>(i) - 10.0f, 0.5f * static_cast<float>(i), -static_cast<float>(i), 1.0f};
        Buffer* positions = Make(cloud);
        m_context.m_objectDeformContext.Init();
        m_context.m_objectDeformContext.m_objectPositionBuffer = positions;
        Dispatches dispatches;
        Buffer* box = m_pipeline->GenerateBounds(m_context);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::count(dispatches.names.begin(), dispatches.names.end(), "GetBoundsGather"), 1);
        EXPECT_EQ(std::count(dispatches.names.begin(), dispatches.names.end(), "GetBoundsReduceLevel"),
                  points == 64 ? 0 : 1);
        const std::vector<F4> minMax = Read<F4>(box);
        EXPECT_EQ(minMax[0].m_x, -10.0f);
        EXPECT_EQ(minMax[1].m_x, static_cast<float>(points) - 11.0f);
        EXPECT_EQ(minMax[0].m_z, -static_cast<float>(points - 1));
        EXPECT_EQ(minMax[1].m_y, 0.5f * static_cast<float>(points - 1));
        Cache()->UnlockStructuredBuffer(box);
        positions->Release();
    }
    m_context.m_objectDeformContext.Init();
    EXPECT_EQ(Locked(), 0u);
}

TEST_F(ObjectDeformPipelineTest, SetFloatIfPresentSetsOnlyParametersTheEffectHas)
{
    m_pipeline = std::make_unique<Fwd::ObjectDeformPipeline>(&m_owner);
    Fwd::BaseShader* effect = m_pipeline->GetEffect();
    ASSERT_EQ(effect, nullptr); // taken on first use
    ASSERT_TRUE(m_pipeline->PrepareDeformers(m_context) == false);
    effect = m_pipeline->GetEffect();
    ASSERT_NE(effect, nullptr);
    Fwd::BaseShader::SetFloatIfPresent(effect, "FRAMEINTERPOLATE", 0.625f);
    Fwd::BaseShader::SetFloatIfPresent(effect, "NOSUCHSEMANTIC", 1.0f);
    Fwd::BaseShader::SetFloatIfPresent(nullptr, "FRAMEINTERPOLATE", 1.0f);
    float value = 0.0f;
    ASSERT_TRUE(effect->GetParameterBySemantic("FRAMEINTERPOLATE")->GetVariable()->AsScalar()->GetFloat(&value));
    EXPECT_EQ(value, 0.625f);
}

TEST_F(ObjectDeformPipelineTest, EdgeLinesAreTwoIndicesPerEdge)
{
    Run();
    Buffer* count = nullptr;
    Buffer* lines = m_pipeline->GenerateEdgeLines(count, m_context, true);
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(count, nullptr);
    const std::vector<uint32_t> words = Read<uint32_t>(count);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], 24u); // 12 edges of the cube
    EndFrame();
    EXPECT_EQ(Locked(), 0u);
}

} // namespace ObjectDeformPipelineTests
