// The point cache: its settings rules, the object mask, what Submit queues and records, and
// on the GPU the points a red quad rasterises into, their cell sort against a counting sort
// done here, and the capacity clamp of the counts.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/View.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace PointCacheNodeTests {

using namespace Orvane;

TEST(PointCacheSettingsTest, ClampsLevelsRasterSizesAndCapacity)
{
    struct Case {
        uint32_t written, used, levels;
    };
    for (const Case& c : {Case{8, 16, 2}, Case{16, 16, 2}, Case{128, 128, 5}, Case{256, 256, 6}, Case{300, 256, 6}}) {
        EXPECT_EQ(Fwd::PointCacheNode::ClampGridResolution(c.written), c.used) << c.written;
        EXPECT_EQ(Fwd::PointCacheNode::HierarchyLevelCount(c.used), c.levels) << c.used;
    }
    for (auto [density, size] : {std::pair{0.001f, 4u}, std::pair{0.125f, 64u}, std::pair{1.0f, 512u},
                                 std::pair{10.0f, 2048u}})
        EXPECT_EQ(Fwd::PointCacheNode::RasterSize(density), size) << density;
    EXPECT_EQ(Fwd::PointCacheNode::OctreeCellsPerAxis(256, 3), 64u);
    EXPECT_EQ(Fwd::PointCacheNode::OctreeCellsPerAxis(256, 1), 256u);
    EXPECT_EQ(Fwd::PointCacheNode::OctreeCellsPerAxis(256, 0), 256u);
    Fwd::PointCacheNode node;
    EXPECT_EQ(node.m_maxNumPoints, 8388608u);
    EXPECT_EQ(node.m_gridResolution, 256u);
    EXPECT_EQ(node.m_dynamic, 1);
    EXPECT_EQ(Fwd::PointCacheNode::kTypeId % 2311, 0u);
    // "Objects" takes, besides the usual object kinds, particle trails and Voronoi nodes.
    EXPECT_TRUE(node.GetObjectsInput().AcceptsType(Scenegraph::Node::kTypeId * 3371));
    EXPECT_TRUE(node.GetObjectsInput().AcceptsType(Scenegraph::Node::kTypeId * 2593));
    EXPECT_FALSE(node.GetObjectsInput().AcceptsType(Scenegraph::Node::kTypeId * 2311));
}

TEST(PointCacheSettingsTest, DominantAxisPicksTheViewportOfTheLargestNormalComponent)
{
    struct Case {
        float n[3];
        uint32_t axis;
    };
    for (const Case& c : {Case{{1, 0, 0}, 0}, Case{{-0.9f, 0.5f, 0.1f}, 0}, Case{{0.2f, -1, 0.3f}, 1},
                          Case{{0, 0, 1}, 2}, Case{{0.5f, 0.5f, 0.5f}, 1}, Case{{0.5f, 0.4f, 0.5f}, 0}, Case{{0.5f, 0.4f, 0.6f}, 2}})
        EXPECT_EQ(Fwd::PointCacheNode::DominantAxis(c.n[0], c.n[1], c.n[2]), c.axis)
            << c.n[0] << " " << c.n[1] << " " << c.n[2];
}

// A render element that only answers questions; its draw is the test's.
class TestElement : public Fwd::RenderElement {
public:
    TestElement(Core::BaseNode* owner, int32_t objectIndex) : m_objectIndex(objectIndex) { m_ownerNode = owner; }
    void Render(Fwd::RenderContext& context, Fwd::RenderManager&, int32_t passId) override
    {
        m_passes.push_back(passId);
        if (m_draw)
            m_draw(context);
    }
    bool UsesPass(int32_t, Fwd::RenderContext&) override { return true; }
    uint32_t GetVisibleViews(Fwd::RenderContext&, int32_t) override { return 1; }
    int32_t GetObjectIndex() const override { return m_objectIndex; }

    int32_t m_objectIndex;
    std::vector<int32_t> m_passes;
    std::function<void(Fwd::RenderContext&)> m_draw;
};

TEST(PointCacheSettingsTest, ObjectMaskSetsBitIndexMod32ForConnectedNodesAndTheirChildren)
{
    EXPECT_EQ(Fwd::PointCacheNode::ObjectMaskBit(5), 1u << 5);
    EXPECT_EQ(Fwd::PointCacheNode::ObjectMaskBit(37), 1u << 5);
    EXPECT_EQ(Fwd::PointCacheNode::ObjectMaskBit(255), 1u << 31);
    EXPECT_EQ(Fwd::PointCacheNode::ObjectMaskBit(256), 0u);
    EXPECT_EQ(Fwd::PointCacheNode::ObjectMaskBit(-1), 0u);

    Fwd::RenderManager* manager = new Fwd::RenderManager();
    Fwd::PointCacheNode cache;
    Scenegraph::Node connected, child, other;
    child.AddParent(&connected);
    TestElement own(&connected, 5), childs(&child, 37), high(&connected, 300), unrelated(&other, 9);
    for (TestElement* e : {&own, &childs, &high, &unrelated})
        manager->m_allElements.PushBack(e);
    EXPECT_EQ(cache.ComputeObjectMask(*manager), 0xFFFFFFFFu);
    cache.GetObjectsInput().Connect(&connected);
    EXPECT_EQ(cache.ComputeObjectMask(*manager), 1u << 5);
    cache.GetObjectsInput().Connect(&other);
    EXPECT_EQ(cache.ComputeObjectMask(*manager), (1u << 5) | (1u << 9));
    manager->m_allElements.Clear();
    child.RemoveAllParents();
    manager->Release();
}

// ---- with the GPU ------------------------------------------------------------------------------

class PointCacheGpuTest : public Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        m_uber = new Fwd::Shader(source, length);
        m_uber->SetUseCache(1);
        m_layer = new Fwd::RenderLayer();
    }
    void TearDown() override
    {
        m_manager->m_allElements.Clear();
        m_manager->m_opaqueElements.Clear();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::StructuredBuffer* b : m_buffers)
            b->Release();
        m_uber->Release();
        delete m_layer;
        m_device->GetDeviceContext()->ClearState();
        FwdGpuTest::TearDown();
    }

    void BeginFrame(bool deferred)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        if (deferred)
            m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
        m_manager->AddUsedRenderLayer(m_layer);
        m_context.m_currentRenderLayer = m_layer;
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    // A quad on the plane z of its own space spanning x, y of -h..h, drawn with the uber-shader's
    // point pass in the material colour, with the material and object index given.
    std::function<void(Fwd::RenderContext&)> Quad(float z, float h, const float colour[4], int32_t material,
                                                   int32_t object, float normalZ = 1.0f)
    {
        const float p[6][4] = {{-h, h, z, 1}, {h, h, z, 1}, {-h, -h, z, 1}, {h, h, z, 1}, {h, -h, z, 1}, {-h, -h, z, 1}};
        std::vector<float> normals(24, 0.0f), uvs(12, 0.0f);
        for (int i = 0; i < 6; ++i)
            normals[i * 4 + 2] = normalZ;
        D3D11::StructuredBuffer* positions = Buffer(6, 16, p);
        D3D11::StructuredBuffer* normalBuffer = Buffer(6, 16, normals.data());
        D3D11::StructuredBuffer* uvBuffer = Buffer(6, 8, uvs.data());
        std::vector<float> c(colour, colour + 4);
        return [=, this](Fwd::RenderContext& context) {
            Fwd::ShaderVariantKey key;
            Fwd::ShaderVariant* variant = m_uber->FindOrCreateVariant(key);
            ASSERT_NE(variant, nullptr);
            Fwd::BaseShader& effect = *variant->m_effect;
            const Core::Matrix4 identity;
            effect.GetParameterBySemantic("WORLD")->SetMatrix(identity);
            effect.GetParameterBySemantic("PREVIOUSWORLD")->SetMatrix(identity);
            effect.GetParameterBySemantic("VIEWPROJECTION")->SetMatrix(context.m_viewProjection);
            effect.GetParameterBySemantic("PREVIOUSVIEWPROJECTION")->SetMatrix(context.m_viewProjection);
            effect.GetParameterBySemantic("MATERIALCOLOUR")->SetRawValue(c.data(), 16);
            effect.GetParameterBySemantic("MATERIALINDEX")->SetInt(material);
            effect.GetParameterBySemantic("OBJECTINDEX")->SetInt(object);
            effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(positions);
            effect.GetParameterBySemantic("OBJECTNORMALBUFFER")->SetStructuredBuffer(normalBuffer);
            effect.GetParameterBySemantic("OBJECTUVBUFFER")->SetStructuredBuffer(uvBuffer);
            D3D11::ShaderParam* out = effect.GetParameterBySemantic("RWVOXELPOINTBUFFER");
            ASSERT_NE(out, nullptr);
            out->SetUnorderedAccessView(context.m_voxelPointBuffer ? context.m_voxelPointBuffer->GetUAV() : nullptr);
            D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("RenderGeneratePoints");
            ASSERT_NE(technique, nullptr);
            ASSERT_TRUE(effect.SelectTechnique(technique));
            ASSERT_TRUE(effect.ApplyPass(0));
            Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
            m_drawSamples = gpu->OMGetEmptyTargetSampleCount();
            Gpu::RenderTargetView* views[1] = {};
            Gpu::DepthStencilView* depth = nullptr;
            gpu->OMGetRenderTargets(1, views, &depth);
            m_drawHadTarget = views[0] || depth;
            if (views[0])
                views[0]->Release();
            if (depth)
                depth->Release();
            gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            gpu->Draw(6, 0);
            effect.EndPass();
        };
    }

    // Records a test element as an opaque element of the frame.
    void Add(TestElement* element)
    {
        m_manager->m_allElements.PushBack(element);
        m_manager->m_opaqueElements.PushBack(element);
    }

    // Submits and runs the generation job.
    void Generate(Fwd::PointCacheNode& node)
    {
        node.EvaluateEnvelopes(m_context, 1.0, 0);
        node.Submit(m_context, *m_manager);
        Fwd::SortRenderJobs(m_manager->m_preRenderJobs);
        Fwd::RunRenderJobs(m_manager->m_preRenderJobs, m_context, *m_manager);
        // The frame ends here: the manager lets go of the jobs before the node can go.
        m_manager->m_allElements.Clear();
        m_manager->m_opaqueElements.Clear();
        m_manager->BeginFrame();
    }

    std::vector<Fwd::PBGIPoint> Points(const Fwd::PointCacheNode& node, uint32_t* count = nullptr)
    {
        std::vector<Fwd::PBGIPoint> out;
        if (!node.m_pointBuffer || !node.m_pointCountCopy)
            return out;
        const std::vector<uint8_t> counts = ReadBuffer(*node.m_pointCountCopy);
        uint32_t n = 0;
        std::memcpy(&n, counts.data(), 4);
        if (count)
            *count = n;
        const std::vector<uint8_t> bytes = ReadBuffer(*node.m_pointBuffer);
        n = std::min<uint32_t>(n, static_cast<uint32_t>(bytes.size() / 16));
        out.resize(n);
        if (n != 0)
            std::memcpy(out.data(), bytes.data(), size_t(n) * 16);
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::Shader* m_uber = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::RenderContext m_context;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    // What the last quad draw rasterised on.
    uint32_t m_drawSamples = 0;
    bool m_drawHadTarget = true;
};

TEST_F(PointCacheGpuTest, SubmitQueuesTheJobsAndTheDebugViews)
{
    Fwd::PointCacheNode node;
    ASSERT_NE(node.GetShader(), nullptr) << "the point cache effect compiles";
    BeginFrame(true);
    node.m_gridResolution = 300;
    node.m_showPoints = 1;
    node.m_debugRenderLevel = 3;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.m_gridResolution, 256u);
    ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
    EXPECT_EQ((*m_manager->m_preRenderJobs.At(0))->GetPriority(), 55);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    ASSERT_EQ(pass->m_preJobs.GetCount(), 1u);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ((*pass->m_preJobs.At(0))->GetPriority(), 1400);
    EXPECT_EQ((*pass->m_postJobs.At(0))->GetPriority(), 25000);
    EXPECT_EQ(m_context.m_pointCaches.GetCount(), 1u);
    EXPECT_EQ(node.GetOctreeGeometry()->m_vertexCount, 64u * 64 * 64 * 36);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    Fwd::EffectDrawcall* octree = m_manager->GetEffectDrawcallAt(0);
    EXPECT_STREQ(octree->m_techniqueName, "VisualiseOctree");
    ASSERT_EQ(octree->m_parameters.GetCount(), 1u);
    EXPECT_EQ(octree->m_parameters.At(0)->m_name, "DEBUGRENDERLEVEL");
    EXPECT_EQ(octree->m_parameters.At(0)->m_int, 2);

    BeginFrame(false);
    node.m_debugRenderLevel = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer), nullptr);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    EXPECT_STREQ(m_manager->GetEffectDrawcallAt(0)->m_techniqueName, "VisualisePoints");
    EXPECT_EQ(node.GetPointGeometry()->m_vertexCount, 8388608u);
    m_manager->BeginFrame();

    node.m_enabled = 0;
    BeginFrame(true);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
}

TEST_F(PointCacheGpuTest, ARedQuadAtDensityOneEighthGives32By32Points)
{
    Fwd::PointCacheNode node;
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.125f;
    node.m_gridResolution = 32;
    Scenegraph::Node object;
    object.SetEndTime(1e9);
    const float red[4] = {1, 0, 0, 1};
    TestElement inside(&object, 7);
    inside.m_draw = Quad(0.0f, 0.5f, red, 3, 7);
    BeginFrame(false);
    Add(&inside);
    node.GetObjectsInput().Connect(&object);
    Generate(node);
    ASSERT_EQ(inside.m_passes, (std::vector<int32_t>{-24}));
    // The surface is a framebuffer without attachments at the device's largest sample count
    // (up to eight), restored to one sample afterwards.
    EXPECT_FALSE(m_drawHadTarget);
    const auto deviceSamples = static_cast<uint32_t>(m_device->GetDevice()->GetLimits().maxEmptyTargetSamples);
    EXPECT_EQ(m_drawSamples, std::min(deviceSamples, 8u));
    EXPECT_EQ(Fwd::PointCacheNode::RasterSampleCount(), m_drawSamples);
    EXPECT_GT(m_drawSamples, 1u);
    EXPECT_EQ(m_device->GetDeviceContext()->OMGetEmptyTargetSampleCount(), 1u);
    uint32_t count = 0;
    const std::vector<Fwd::PBGIPoint> points = Points(node, &count);
    // The quad covers half of each axis of a 64-pixel viewport: 32 x 32 pixels, give or take
    // an edge row and column.
    EXPECT_GE(count, 31u * 31u);
    EXPECT_LE(count, 33u * 33u);
    ASSERT_EQ(points.size(), count);
    for (const Fwd::PBGIPoint& p : points) {
        const uint32_t z = p.m_position[1] & 0xFFFFu;
        EXPECT_TRUE(z == 32767u || z == 32768u) << z;
        EXPECT_EQ(p.m_colour, 1023u);
        EXPECT_EQ((p.m_position[1] >> 16) & 0xFFu, 3u);
        EXPECT_EQ(p.m_position[1] >> 24, 7u);
        const float x = (p.m_position[0] & 0xFFFFu) / 65535.0f * 2 - 1, y = (p.m_position[0] >> 16) / 65535.0f * 2 - 1;
        EXPECT_LE(std::abs(x), 0.51f);
        EXPECT_LE(std::abs(y), 0.51f);
        if (HasFailure())
            break;
    }

    // On the grid's face, nothing is strictly inside.
    TestElement onFace(&object, 7);
    onFace.m_draw = Quad(1.0f, 0.5f, red, 3, 7);
    BeginFrame(false);
    Add(&onFace);
    Generate(node);
    EXPECT_EQ(onFace.m_passes.size(), 1u);
    count = 99;
    Points(node, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(PointCacheGpuTest, CellRangesHoldExactlyTheirPointsAfterTheSort)
{
    for (uint32_t n : {16u, 128u}) {
        Fwd::PointCacheNode node;
        node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.25f;
        node.m_gridResolution = n;
        Scenegraph::Node object;
        object.SetEndTime(1e9);
        const float white[4] = {1, 1, 1, 1};
        TestElement a(&object, 1), b(&object, 2);
        a.m_draw = Quad(0.3f, 0.7f, white, 1, 1);
        b.m_draw = Quad(-0.55f, 0.4f, white, 2, 2);
        BeginFrame(false);
        Add(&a);
        Add(&b);
        node.GetObjectsInput().Connect(&object);
        Generate(node);
        uint32_t count = 0;
        const std::vector<Fwd::PBGIPoint> sorted = Points(node, &count);
        ASSERT_GT(count, 1000u) << n;
        ASSERT_NE(node.m_cellOffsetCounts, nullptr);
        ASSERT_NE(node.m_coarseCellOffsetCounts, nullptr);

        auto cellOf = [](const Fwd::PBGIPoint& p, uint32_t r) {
            const uint32_t q[3] = {p.m_position[0] & 0xFFFFu, p.m_position[0] >> 16, p.m_position[1] & 0xFFFFu};
            uint32_t c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = std::min((q[i] * r) >> 16, r - 1);
            return (c[2] * r + c[1]) * r + c[0];
        };
        // Fine cells: every range holds only its own points, the ranges add up to the total.
        const std::vector<uint8_t> ranges = ReadBack(node.m_cellOffsetCounts->GetTexture3D());
        ASSERT_EQ(ranges.size(), size_t(n) * n * n * 8);
        std::map<uint32_t, uint32_t> expected; // cell -> count, a counting sort of the points
        for (const Fwd::PBGIPoint& p : sorted)
            ++expected[cellOf(p, n)];
        uint64_t total = 0;
        for (uint32_t cell = 0; cell < n * n * n; ++cell) {
            uint32_t range[2];
            std::memcpy(range, ranges.data() + size_t(cell) * 8, 8);
            total += range[1];
            ASSERT_EQ(range[1], expected.count(cell) ? expected[cell] : 0u) << "cell " << cell;
            for (uint32_t i = range[0]; i < range[0] + range[1]; ++i)
                ASSERT_EQ(cellOf(sorted[i], n), cell) << "point " << i;
        }
        EXPECT_EQ(total, count);
        // Coarse cells likewise, over the 64^3 grid.
        const std::vector<uint8_t> coarse = ReadBack(node.m_coarseCellOffsetCounts->GetTexture3D());
        uint64_t coarseTotal = 0;
        for (uint32_t cell = 0; cell < 64u * 64 * 64; ++cell) {
            uint32_t range[2];
            std::memcpy(range, coarse.data() + size_t(cell) * 8, 8);
            coarseTotal += range[1];
        }
        EXPECT_EQ(coarseTotal, count);
        // The sorted set is the unsorted one: both quads' points, each with its own depth.
        uint32_t fromA = 0, fromB = 0;
        for (const Fwd::PBGIPoint& p : sorted)
            (p.m_position[1] >> 24 == 1 ? fromA : fromB)++;
        EXPECT_GT(fromA, fromB) << "the bigger quad gives more points";
        EXPECT_EQ(fromA + fromB, count);
        m_manager->m_allElements.Clear();
        m_manager->m_opaqueElements.Clear();
    }
}

TEST_F(PointCacheGpuTest, MorePointsThanTheCapacityAreCountedButClamped)
{
    Fwd::PointCacheNode node;
    node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.125f;
    node.m_maxNumPoints = 1024;
    node.m_showPoints = 1;
    node.m_gridResolution = 16;
    Scenegraph::Node object;
    object.SetEndTime(1e9);
    const float red[4] = {1, 0, 0, 1};
    TestElement quad(&object, 1);
    quad.m_draw = Quad(0.0f, 1.0f, red, 0, 1); // 64 x 64 pixels
    BeginFrame(false);
    Add(&quad);
    node.GetObjectsInput().Connect(&object);
    Generate(node);
    // 64 x 64 pixels, give or take an edge row.
    int requested = 0;
    ASSERT_EQ(std::sscanf(node.GetDebugText(), "%d req, 1024 buffer", &requested), 1) << node.GetDebugText();
    EXPECT_GE(requested, 4096 - 64);
    EXPECT_LE(requested, 4096 + 65);
    EXPECT_EQ(node.m_numPointsRequested, requested);
    ASSERT_NE(node.m_pointCountBuffer, nullptr);
    uint32_t clamped[2];
    std::memcpy(&clamped[0], ReadBuffer(*node.m_pointCountBuffer).data(), 4);
    std::memcpy(&clamped[1], ReadBuffer(*node.m_pointCountCopy).data(), 4);
    EXPECT_EQ(clamped[0], 1024u);
    EXPECT_EQ(clamped[1], 1024u);
    ASSERT_NE(node.GetDispatchArgs(), nullptr);
    uint32_t groups[3] = {0, 0, 0};
    auto* staging = new D3D11::StructuredBuffer();
    const uint32_t bytes = node.GetDispatchArgs()->GetDesc().ByteWidth;
    ASSERT_TRUE(staging->CreateStaging(bytes / 4, 4));
    D3D11::RenderDevice::CurrentContext()->CopyResource(staging->GetBuffer(), node.GetDispatchArgs()->GetBuffer());
    if (const void* data = staging->LockRead(true)) {
        std::memcpy(groups, data, 12);
        staging->Unlock();
    }
    staging->Release();
    EXPECT_EQ(groups[0], 4u);
    EXPECT_EQ(groups[1], 1u);
}

TEST_F(PointCacheGpuTest, StaticModeGeneratesOnceUntilInactive)
{
    Fwd::PointCacheNode node;
    node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.0625f;
    node.m_gridResolution = 16;
    node.m_dynamic = 0;
    Scenegraph::Node object;
    object.SetEndTime(1e9);
    const float red[4] = {1, 0, 0, 1};
    TestElement quad(&object, 1);
    quad.m_draw = Quad(0.0f, 0.5f, red, 0, 1);
    node.GetObjectsInput().Connect(&object);
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame(false);
        Add(&quad);
        Generate(node);
    }
    EXPECT_EQ(quad.m_passes.size(), 1u);
    EXPECT_NE(node.m_pointBuffer, nullptr);
    node.OnInactive();
    EXPECT_EQ(node.m_pointBuffer, nullptr);
    EXPECT_EQ(node.m_pointsGenerated, 0);
    BeginFrame(false);
    Add(&quad);
    Generate(node);
    EXPECT_EQ(quad.m_passes.size(), 2u);
}

// Level j of a hierarchy volume, copied out through a one-level volume.
std::vector<uint32_t> ReadLevel(D3D11::RenderTargetCache& cache, D3D11::VolumeTexture& volume, uint32_t level,
                                uint32_t size)
{
    std::vector<uint32_t> out;
    D3D11::VolumeTexture* copy = cache.LockVolumeTexture(size, size, size, 42, 42, 1, true);
    if (!copy)
        return out;
    D3D11::RenderDevice::CurrentContext()->CopySubresourceRegion(copy->GetTexture3D(), 0, 0, 0, 0,
                                                                 volume.GetTexture3D(), level, nullptr);
    const std::vector<uint8_t> bytes = Test::FwdGpuTest::ReadBack(copy->GetTexture3D());
    out.resize(bytes.size() / 4);
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
    cache.UnlockVolumeTexture(copy);
    return out;
}

// Each channel within one step of 10-bit quantisation, and the same occupancy.
void ExpectCell(uint32_t got, uint32_t want, const char* what, uint32_t level, uint32_t cell)
{
    ASSERT_EQ(got == 0, want == 0) << what << " level " << level << " cell " << cell;
    for (uint32_t c = 0; c < 3; ++c) {
        const int g = static_cast<int>((got >> (10 * c)) & 0x3FFu), w = static_cast<int>((want >> (10 * c)) & 0x3FFu);
        ASSERT_LE(std::abs(g - w), 1) << what << " level " << level << " cell " << cell << " channel " << c;
    }
}

TEST_F(PointCacheGpuTest, LightingBuildsAHierarchyThatMatchesACpuReduction)
{
    Fwd::PointCacheNode node;
    node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.125f;
    node.m_gridResolution = 32;
    Scenegraph::Node object;
    object.SetEndTime(1e9);
    const float white[4] = {1, 1, 1, 1};
    TestElement a(&object, 1), b(&object, 2);
    a.m_draw = Quad(0.3f, 0.7f, white, 1, 1);
    b.m_draw = Quad(-0.55f, 0.4f, white, 2, 2);
    node.GetObjectsInput().Connect(&object);

    // Lighting off: no light results, no hierarchy.
    BeginFrame(true);
    Add(&a);
    Add(&b);
    Generate(node);
    BeginFrame(true);
    node.Submit(m_context, *m_manager);
    Fwd::RunRenderJobs(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_preJobs, m_context, *m_manager);
    EXPECT_EQ(node.m_lightResultBuffer, nullptr);
    EXPECT_EQ(node.m_hierarchyTexture, nullptr);
    m_manager->BeginFrame();

    // Lighting on: the points are lit through the deferred renderer and the view comes back.
    node.m_applyLighting = 1;
    BeginFrame(true);
    Add(&a);
    Add(&b);
    Generate(node);
    BeginFrame(true);
    Core::Matrix4 view;
    view.SetTranslation(0.0f, 0.0f, 5.0f);
    m_context.m_view = view;
    node.Submit(m_context, *m_manager);
    Fwd::RunRenderJobs(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_preJobs, m_context, *m_manager);
    EXPECT_EQ(m_context.m_view.m[3][2], 5.0f);
    m_manager->BeginFrame();
    ASSERT_NE(node.m_lightResultBuffer, nullptr);
    ASSERT_NE(node.m_hierarchyTexture, nullptr);
    EXPECT_EQ(node.m_pointsLit, 1);

    // Known light per point, then the hierarchy anew.
    uint32_t count = 0;
    const std::vector<Fwd::PBGIPoint> points = Points(node, &count);
    ASSERT_GT(count, 500u);
    const uint32_t capacity = node.m_lightResultBuffer->GetElementCount();
    std::vector<uint32_t> light(size_t(capacity) * 2, 0);
    std::vector<std::array<float, 3>> colours(count);
    for (uint32_t i = 0; i < count; ++i) {
        colours[i] = {float(i % 7) * 0.5f, float(i % 5) * 0.25f, float(i % 3) * 2.0f};
        light[i * 2] = Core::FloatToHalf(colours[i][0]) | uint32_t(Core::FloatToHalf(colours[i][2])) << 16;
        light[i * 2 + 1] = Core::FloatToHalf(colours[i][1]) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
    }
    node.m_lightResultBuffer->UploadData(light.data());
    node.GetShader()->SetBySemantic("LIGHTRESULTBUFFER", node.m_lightResultBuffer);
    node.AccumulateCellPointsOctree(m_context);
    ASSERT_NE(node.m_hierarchyTexture, nullptr);

    const uint32_t n = 32;
    const std::vector<uint8_t> rangeBytes = ReadBack(node.m_cellOffsetCounts->GetTexture3D());
    std::vector<uint32_t> below;
    for (uint32_t level = 0, size = n; level < Fwd::PointCacheNode::HierarchyLevelCount(n); ++level, size /= 2) {
        const std::vector<uint32_t> got = ReadLevel(*Cache(), *node.m_hierarchyTexture, level, size);
        ASSERT_EQ(got.size(), size_t(size) * size * size) << level;
        for (uint32_t cell = 0; cell < size * size * size; ++cell) {
            float sum[3] = {0, 0, 0};
            uint32_t used = 0;
            if (level == 0) {
                uint32_t range[2];
                std::memcpy(range, rangeBytes.data() + size_t(cell) * 8, 8);
                for (uint32_t i = range[0]; i < range[0] + range[1]; ++i, ++used)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += colours[i][c];
            } else {
                const uint32_t x = cell % size, y = (cell / size) % size, z = cell / (size * size);
                for (uint32_t k = 0; k < 8; ++k) {
                    const uint32_t bx = x * 2 + (k & 1), by = y * 2 + ((k >> 1) & 1), bz = z * 2 + (k >> 2);
                    const uint32_t v = below[(bz * size * 2 + by) * size * 2 + bx];
                    if (v == 0)
                        continue;
                    float unpacked[3];
                    Fwd::UnpackPointCacheCell(v, unpacked);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += unpacked[c];
                    ++used;
                }
            }
            const uint32_t want = used ? Fwd::PackPointCacheCell(sum[0] / used, sum[1] / used, sum[2] / used) : 0u;
            ExpectCell(got[cell], want, "hierarchy", level, cell);
            if (HasFatalFailure())
                return;
        }
        below = got;
    }
}

TEST_F(PointCacheGpuTest, APointFacingAPointLightIsLitAndOneFacingAwayIsNot)
{
    float lit[2] = {0, 0};
    for (int facing = 0; facing < 2; ++facing) {
        Fwd::PointCacheNode node;
        node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.0625f;
        node.m_gridResolution = 16;
        node.m_applyLighting = 1;
        node.SetEndTime(1e9);
        Scenegraph::Node object;
        object.SetEndTime(1e9);
        const float white[4] = {1, 1, 1, 1};
        TestElement quad(&object, 1);
        quad.m_draw = Quad(0.0f, 0.5f, white, 0, 1, facing == 0 ? 1.0f : -1.0f);
        node.GetObjectsInput().Connect(&object);
        BeginFrame(true);
        Add(&quad);
        Generate(node);
        BeginFrame(true);
        Fwd::DeferredLightEntry light;
        light.m_light.Init();
        light.m_light.m_type = 1;
        light.m_light.m_position = Core::Vector3(0.0f, 0.0f, 2.0f);
        for (int c = 0; c < 4; ++c)
            light.m_light.m_colour[c] = 1.0f;
        light.m_light.m_innerAttenuation = 0.5f;
        light.m_light.m_attenuation = 6.0f;
        light.m_light.m_falloffPower = 1.5f;
        m_manager->GetDeferredRenderer()->m_unshadowedLights.PushBack(light);
        node.Submit(m_context, *m_manager);
        Fwd::RunRenderJobs(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_preJobs, m_context,
                           *m_manager);
        m_manager->GetDeferredRenderer()->m_unshadowedLights.Clear();
        m_manager->BeginFrame();
        ASSERT_NE(node.m_lightResultBuffer, nullptr);
        uint32_t count = 0;
        Points(node, &count);
        ASSERT_GT(count, 100u);
        const std::vector<uint8_t> bytes = ReadBuffer(*node.m_lightResultBuffer);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t w[2];
            std::memcpy(w, bytes.data() + size_t(i) * 8, 8);
            lit[facing] += Core::HalfToFloat(static_cast<uint16_t>(w[0] & 0xFFFFu));
        }
        lit[facing] /= static_cast<float>(count);
    }
    EXPECT_GT(lit[0], 0.05f) << "facing the light";
    EXPECT_EQ(lit[1], 0.0f) << "facing away";
}

// Occlusion between points: the points of a quad under a wider one lose their light, those
// of the open quad keep it; the visibility volumes are (N/2)^3 and 1 where there are no
// points.
TEST_F(PointCacheGpuTest, AmbientOcclusionDarkensThePointsUnderAnotherSurface)
{
    Fwd::PointCacheNode node;
    node.GetPointDensity().m_defaultValue = node.GetPointDensity().m_value = 0.125f;
    node.m_gridResolution = 32;
    Scenegraph::Node object;
    object.SetEndTime(1e9);
    const float white[4] = {1, 1, 1, 1};
    TestElement open(&object, 1), under(&object, 2);
    open.m_draw = Quad(-0.35f, 0.7f, white, 1, 1);
    under.m_draw = Quad(-0.55f, 0.4f, white, 2, 2);
    node.GetObjectsInput().Connect(&object);
    node.m_applyLighting = 1;
    BeginFrame(true);
    Add(&open);
    Add(&under);
    Generate(node);
    BeginFrame(true);
    node.Submit(m_context, *m_manager);
    Fwd::RunRenderJobs(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_preJobs, m_context, *m_manager);
    m_manager->BeginFrame();
    ASSERT_NE(node.m_lightResultBuffer, nullptr);
    ASSERT_NE(node.m_hierarchyTexture, nullptr);
    EXPECT_EQ(node.m_aoInteractions, nullptr) << "no occlusion without the flag";

    // Every point lit 1.0, then the occlusion step.
    uint32_t count = 0;
    const std::vector<Fwd::PBGIPoint> points = Points(node, &count);
    ASSERT_GT(count, 500u);
    const uint32_t one = Core::FloatToHalf(1.0f) | uint32_t(Core::FloatToHalf(1.0f)) << 16;
    std::vector<uint32_t> light(size_t(node.m_lightResultBuffer->GetElementCount()) * 2, one);
    node.m_lightResultBuffer->UploadData(light.data());
    node.GetShader()->SetBySemantic("LIGHTRESULTBUFFER", node.m_lightResultBuffer);
    node.AccumulateCellPointsOctree(m_context);
    node.m_renderAO = 1;
    node.RenderAO(m_context, *m_manager);
    ASSERT_NE(node.m_aoInteractions, nullptr);
    ASSERT_NE(node.m_aoLightInteractions, nullptr);
    EXPECT_EQ(node.m_aoLightInteractions->GetDesc().Width, 16u);
    EXPECT_EQ(node.m_aoLightInteractions->GetDesc().Depth, 16u);

    const std::vector<uint8_t> bytes = ReadBuffer(*node.m_lightResultBuffer);
    uint32_t openSeen = 0, underSeen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + size_t(i) * 8, 4);
        const float red = Core::HalfToFloat(static_cast<uint16_t>(word & 0xFFFFu));
        const uint32_t material = (points[i].m_position[1] >> 16) & 0xFFu;
        if (material == 1) {
            EXPECT_FLOAT_EQ(red, 1.0f) << i;
            ++openSeen;
        } else {
            EXPECT_LE(red, 0.25f) << i;
            ++underSeen;
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(openSeen, 0u);
    EXPECT_GT(underSeen, 0u);
    std::vector<float> visibility = ReadFloats(node.m_aoLightInteractions->GetTexture3D());
    ASSERT_EQ(visibility.size(), 16u * 16 * 16);
    EXPECT_EQ(visibility[0], 1.0f) << "a cell without points";
    node.OnInactive();
    EXPECT_EQ(node.m_aoInteractions, nullptr);
    EXPECT_EQ(node.m_aoLightInteractions, nullptr);
}

} // namespace PointCacheNodeTests
