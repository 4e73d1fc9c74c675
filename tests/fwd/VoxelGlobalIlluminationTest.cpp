// Voxel global illumination: the resolution and technique rules, the axis and slice
// directions, the node's inputs, envelopes and what Submit queues; with the GPU, the order of
// a frame's sweeps (positions, staggering, "Half" techniques), the object mask, the hand-over
// of the lightmaps to the triangle-octree node, and a sweep of a small volume read back: the
// light of one voxel travels only downstream and spreads sideways without losing energy.
// Also the small ray-traced lighting nodes the bake nodes reach for.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DiffuseBounceNode.h"
#include "fwd/DualLevelBrickmapNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "fwd/TriangleOctreeNode.h"
#include "fwd/VoxelGlobalIlluminationNode.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace VoxelGlobalIlluminationTests {

using namespace Orvane;
using Node = Fwd::VoxelGlobalIlluminationNode;

TEST(VoxelGlobalIlluminationRulesTest, ResolutionTechniquesAndDirections)
{
    struct ResolutionCase {
        int32_t in, out;
    };
    for (const ResolutionCase c : {ResolutionCase{32, 64}, {512, 256}, {64, 64}, {128, 128}, {256, 256}, {-5, 64}})
        EXPECT_EQ(Node::ClampResolution(c.in), c.out) << c.in;
    for (int32_t r : {64, 256}) {
        EXPECT_STREQ(Node::InjectionTechnique(r), "GenerateVoxelIlluminationTexture");
        EXPECT_STREQ(Node::IterativeYTechnique(r), "VoxelIlluminationAdvectIterativeY");
    }
    EXPECT_STREQ(Node::InjectionTechnique(128), "GenerateVoxelIlluminationTextureHalf");
    EXPECT_STREQ(Node::IterativeYTechnique(128), "VoxelIlluminationAdvectIterativeYHalf");

    // Axis direction, slice lateral and up axes.
    const int32_t expected[6][3][3] = {
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (uint32_t a = 0; a < 6; ++a) {
        int32_t d[3], lat[3], up[3];
        Node::AxisDirection(a, d);
        Node::LatDirection(a, lat);
        Node::UpDirection(a, up);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d[i], expected[a][0][i]) << "axis " << a;
            EXPECT_EQ(lat[i], expected[a][1][i]) << "axis " << a;
            EXPECT_EQ(up[i], expected[a][2][i]) << "axis " << a;
        }
    }
}

// A render element that only answers its owner and object index.
class MaskElement : public Fwd::RenderElement {
public:
    MaskElement(Core::BaseNode* owner, int32_t objectIndex) : m_objectIndex(objectIndex) { m_ownerNode = owner; }
    void Render(Fwd::RenderContext&, Fwd::RenderManager&, int32_t) override {}
    bool UsesPass(int32_t, Fwd::RenderContext&) override { return true; }
    uint32_t GetVisibleViews(Fwd::RenderContext&, int32_t) override { return 1; }
    int32_t GetObjectIndex() const override { return m_objectIndex; }
    int32_t m_objectIndex;
};

// One record per dispatch: the effect, its technique, and the values the test asks about.
class DispatchLog : public Fwd::ShaderTestHook {
public:
    struct Dispatch {
        const Fwd::BaseShader* m_shader;
        std::string m_technique;
        int32_t m_axisPosition[3] = {0, 0, 0};
        int32_t m_direction[3] = {0, 0, 0};
        uint32_t m_groups[3] = {0, 0, 0};
    };

    DispatchLog() { Fwd::BaseShader::SetTestHook(this); }
    ~DispatchLog() override { Fwd::BaseShader::SetTestHook(nullptr); }
    DispatchLog(const DispatchLog&) = delete;
    DispatchLog& operator=(const DispatchLog&) = delete;

    static void ReadInt3(const Fwd::BaseShader* shader, const char* semantic, int32_t out[3])
    {
        int32_t v[4] = {0, 0, 0, 0};
        if (D3D11::ShaderParam* p = shader->GetParameterBySemantic(semantic))
            p->GetVariable()->AsVector()->GetIntVector(v);
        std::memcpy(out, v, sizeof(int32_t) * 3);
    }

    void OnShaderEvent(const Fwd::ShaderEvent& e) override
    {
        if (m_reading)
            return;
        if (e.m_kind == Fwd::ShaderEvent::kSelectTechnique && e.m_found)
            m_selected[e.m_shader] = std::string(e.m_key);
        if (e.m_kind != Fwd::ShaderEvent::kDispatch)
            return;
        m_reading = true;
        Dispatch d{e.m_shader, m_selected[e.m_shader]};
        ReadInt3(e.m_shader, "AXISPOSITION", d.m_axisPosition);
        ReadInt3(e.m_shader, "ADVECTAXISDIRECTION", d.m_direction);
        std::memcpy(d.m_groups, e.m_values, sizeof(d.m_groups));
        m_dispatches.push_back(d);
        m_reading = false;
    }

    size_t Count(const std::string& technique) const
    {
        size_t n = 0;
        for (const Dispatch& d : m_dispatches)
            n += d.m_technique == technique ? 1u : 0u;
        return n;
    }
    // The axes (by direction) that the injection or iterative-X pass ran for, in order.
    std::vector<int> UpdatedAxes() const
    {
        std::vector<int> axes;
        for (const Dispatch& d : m_dispatches)
            if (d.m_technique.rfind("GenerateVoxelIlluminationTexture", 0) == 0 ||
                d.m_technique == "VoxelIlluminationAdvectIterativeX")
                for (int a = 0; a < 6; ++a) {
                    int32_t dir[3];
                    Node::AxisDirection(a, dir);
                    if (std::memcmp(dir, d.m_direction, sizeof(dir)) == 0)
                        axes.push_back(a);
                }
        return axes;
    }

    std::vector<Dispatch> m_dispatches;
    std::map<const Fwd::BaseShader*, std::string> m_selected;
    bool m_reading = false;
};

// Unbinds everything from the device context on leaving a scope, so that the shared quad
// of a node destroyed after it leaves no buffer bound.
struct ClearStateOnExit {
    D3D11::RenderDevice* m_device;
    ~ClearStateOnExit() { m_device->GetDeviceContext()->ClearState(); }
};

class VoxelGlobalIlluminationGpuTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, 16, 16};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        for (D3D11::RenderTarget*& t : m_cellTargets) {
            t = new D3D11::RenderTarget();
            ASSERT_TRUE(t->Create(8, 8, 10, 1));
            t->Clear(0);
        }
        m_octree.SetNormalTarget(m_cellTargets[0]);
        m_octree.SetWorldPositionTarget(m_cellTargets[1]);
    }

    void TearDown() override
    {
        m_octree.ReleaseLightTargets();
        m_octree.SetNormalTarget(nullptr);
        m_octree.SetWorldPositionTarget(nullptr);
        for (D3D11::RenderTarget*& t : m_cellTargets)
            t->Release();
        m_manager->m_usedLayers.Clear();
        m_manager->m_allElements.Clear();
        delete m_layer;
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        FwdGpuTest::TearDown();
    }

    uint32_t Locked(D3D11::RenderTargetCache::Kind kind) const
    {
        uint32_t n = 0;
        for (const auto* e : Cache()->GetEntries(kind))
            n += e->IsLocked() ? 1u : 0u;
        return n;
    }
    bool IsLocked(D3D11::RenderTarget* target) const
    {
        for (const auto* e : Cache()->GetEntries(D3D11::RenderTargetCache::kRenderTargets))
            if (e->resource == static_cast<Core::RefCounter*>(target))
                return e->IsLocked();
        ADD_FAILURE() << "not a target of the cache";
        return false;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::TriangleOctreeNode m_octree;
    D3D11::RenderTarget* m_cellTargets[2] = {};
};

TEST_F(VoxelGlobalIlluminationGpuTest, EffectsInputsEnvelopesAndWhatSubmitQueues)
{
    Node node;
    ASSERT_NE(node.GetShader(), nullptr) << "the voxel GI effect compiles";
    ASSERT_NE(node.GetAdvectXShader(), nullptr);
    ASSERT_NE(node.GetAdvectYShader(), nullptr);
    for (const char* t : {"GenerateVoxelIlluminationTexture", "GenerateVoxelIlluminationTextureHalf",
                          "VoxelIlluminationAdvectIterativeX", "VoxelIlluminationAdvectIterativeY",
                          "VoxelIlluminationAdvectIterativeYHalf", "SampleVoxelIlluminationAxisMap",
                          "BlendVoxelIllumination", "OutputVoxelIllumination"})
        EXPECT_NE(node.GetShader()->GetTechniqueByName(t), nullptr) << t;
    EXPECT_NE(node.GetAdvectXShader()->GetTechniqueByName("AdvectVoxelIlluminationXCS"), nullptr);
    EXPECT_NE(node.GetAdvectYShader()->GetTechniqueByName("AdvectVoxelIlluminationYCS"), nullptr);
    EXPECT_EQ(node.GetTypeId(), Scenegraph::BaseNode().GetTypeId());
    EXPECT_TRUE(node.GetTriangleOctreeInput().AcceptsType(Fwd::TriangleOctreeNode::kTypeId));

    Core::NodeInput* inputBuffer[16] = {};
    Scenegraph::InputList inputs(inputBuffer, 16);
    node.GetInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Objects");
    EXPECT_STREQ(inputs.At(1)->GetName(), "Triangle Octree");
    Scenegraph::Envelope* envelopeBuffer[16] = {};
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 16);
    node.GetEnvelopes(envelopes);
    const char* names[] = {"Previous Frame Blend", "Emissive Surface Intensity Scale", "Direct Illumination Scale",
                           "Indirect Illumination Scale"};
    const float defaults[] = {0.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_GE(envelopes.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(envelopes.At(i)->m_name, names[i]);
        EXPECT_EQ(envelopes.At(i)->GetDefaultValue(), defaults[i]) << names[i];
    }

    // Submit clamps the resolution and queues the job after the G-buffer pass, octree or not.
    m_manager->m_usedLayers.Clear();
    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    node.m_gridResolution = 32;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.m_gridResolution, 64);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*pass->m_postJobs.At(0), node.GetRenderJob());
    EXPECT_EQ(node.GetRenderJob()->GetPriority(), 7000000);

    // Without pass -5 there is no job; a disabled node does not even clamp.
    m_manager->BeginFrame();
    node.m_gridResolution = 512;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.m_gridResolution, 256);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer), nullptr);
    node.m_enabled = 0;
    node.m_gridResolution = 32;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.m_gridResolution, 32);
    m_manager->BeginFrame();
}

TEST_F(VoxelGlobalIlluminationGpuTest, WithoutAnOctreeTheJobDoesNothing)
{
    Node node;
    ASSERT_NE(node.GetShader(), nullptr);
    node.m_gridResolution = 64;
    Scenegraph::Node notAnOctree;
    const uint32_t volumes = Locked(D3D11::RenderTargetCache::kVolumeTextures);
    DispatchLog log;
    node.GetRenderJob()->Execute(m_context, *m_manager);
    node.GetTriangleOctreeInput().Connect(&notAnOctree);
    node.GetRenderJob()->Execute(m_context, *m_manager);
    EXPECT_TRUE(log.m_dispatches.empty());
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kVolumeTextures), volumes);
    for (uint32_t a = 0; a < 6; ++a)
        EXPECT_EQ(node.GetIlluminationVolume(a), nullptr);

    // An octree node without a world-position target computes nothing either.
    node.GetTriangleOctreeInput().DisconnectAll();
    node.GetTriangleOctreeInput().Connect(&m_octree);
    m_octree.SetWorldPositionTarget(nullptr);
    node.GetRenderJob()->Execute(m_context, *m_manager);
    EXPECT_TRUE(log.m_dispatches.empty());

    // A job whose node is gone does nothing.
    auto* orphan = new Fwd::VoxelGlobalIlluminationRenderJob(nullptr);
    orphan->Execute(m_context, *m_manager);
    orphan->Release();
}

TEST_F(VoxelGlobalIlluminationGpuTest, SweepsRunAgainstTheAxisAndStaggeringUpdatesOneAxisAFrame)
{
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetTriangleOctreeInput().Connect(&m_octree);
    node.m_gridResolution = 64;
    node.m_staggerUpdates = 1;

    // Frames of one axis each: 0, 1, ..., 5, then 0 again.
    std::vector<int> updated;
    for (int frame = 0; frame < 7; ++frame) {
        DispatchLog log;
        node.RenderIllumination(m_context, *m_manager);
        const std::vector<int> axes = log.UpdatedAxes();
        ASSERT_EQ(axes.size(), 1u) << "frame " << frame;
        updated.push_back(axes[0]);
        if (frame > 1)
            continue;
        // Frame 0 sweeps axis 0 (negative x) through 0 ... 63, frame 1 axis 1 through 64 ... 1,
        // each position dispatching the X then the Y pass over 8 x 8 groups.
        EXPECT_EQ(log.Count("GenerateVoxelIlluminationTexture"), 1u);
        EXPECT_EQ(log.Count("GenerateVoxelIlluminationTextureHalf"), 0u);
        std::vector<int32_t> positions;
        for (size_t i = 0; i < log.m_dispatches.size(); ++i) {
            const DispatchLog::Dispatch& d = log.m_dispatches[i];
            if (d.m_technique != "AdvectVoxelIlluminationXCS")
                continue;
            EXPECT_EQ(d.m_axisPosition[1], 0);
            EXPECT_EQ(d.m_axisPosition[2], 0);
            EXPECT_EQ(d.m_groups[0], 8u);
            EXPECT_EQ(d.m_groups[2], 1u);
            positions.push_back(d.m_axisPosition[0]);
            ASSERT_LT(i + 1, log.m_dispatches.size());
            EXPECT_EQ(log.m_dispatches[i + 1].m_technique, "AdvectVoxelIlluminationYCS");
            EXPECT_EQ(log.m_dispatches[i + 1].m_axisPosition[0], d.m_axisPosition[0]);
        }
        ASSERT_EQ(positions.size(), 64u);
        for (int32_t i = 0; i < 64; ++i)
            EXPECT_EQ(positions[i], frame == 0 ? i : 64 - i) << "step " << i;
        EXPECT_EQ(log.Count("SampleVoxelIlluminationAxisMap"), 0u) << "drawn, not dispatched";
    }
    EXPECT_EQ(updated, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(node.m_currentAxis, 1);
    for (uint32_t a = 0; a < 6; ++a)
        EXPECT_NE(node.GetIlluminationVolume(a), nullptr) << a;
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kVolumeTextures), 6u);

    // Without staggering every axis is updated, starting again from 0.
    node.m_staggerUpdates = 0;
    {
        DispatchLog log;
        node.RenderIllumination(m_context, *m_manager);
        EXPECT_EQ(log.UpdatedAxes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(log.Count("AdvectVoxelIlluminationXCS"), 6u * 64u);
    }
    EXPECT_EQ(node.m_currentAxis, 6);
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kVolumeTextures), 6u);
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kTextures), 0u) << "slice textures go back";
    node.OnInactive();
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kVolumeTextures), 0u);
}

TEST_F(VoxelGlobalIlluminationGpuTest, ResolutionOf128SelectsTheHalfTechniques)
{
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetTriangleOctreeInput().Connect(&m_octree);
    node.m_staggerUpdates = 1;
    struct Case {
        int32_t resolution, iterative;
        const char* technique;
        const char* other;
        uint32_t groups;
    };
    for (const Case c : {Case{128, 0, "GenerateVoxelIlluminationTextureHalf", "GenerateVoxelIlluminationTexture", 32},
                         Case{128, 1, "VoxelIlluminationAdvectIterativeYHalf", "VoxelIlluminationAdvectIterativeY", 16},
                         Case{64, 1, "VoxelIlluminationAdvectIterativeY", "VoxelIlluminationAdvectIterativeYHalf", 8}}) {
        node.OnInactive();
        node.m_gridResolution = c.resolution;
        node.m_iterative = c.iterative;
        DispatchLog log;
        node.RenderIllumination(m_context, *m_manager);
        EXPECT_EQ(log.Count(c.technique), 1u) << c.technique;
        EXPECT_EQ(log.Count(c.other), 0u) << c.other;
        for (const DispatchLog::Dispatch& d : log.m_dispatches)
            if (d.m_technique == c.technique)
                EXPECT_EQ(d.m_groups[0], c.groups) << c.technique;
        if (c.iterative) {
            EXPECT_EQ(log.Count("VoxelIlluminationAdvectIterativeX"), 1u);
            EXPECT_EQ(log.Count("AdvectVoxelIlluminationXCS"), 0u);
        }
    }
    // The iterative volume persists between frames (the last case updated axis 2).
    D3D11::VolumeTexture* kept = node.GetIlluminationVolume(2);
    ASSERT_NE(kept, nullptr);
    node.m_currentAxis = 2;
    node.RenderIllumination(m_context, *m_manager);
    EXPECT_EQ(node.GetIlluminationVolume(2), kept);
}

TEST_F(VoxelGlobalIlluminationGpuTest, ObjectIndices3And35BothSetBit3)
{
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetTriangleOctreeInput().Connect(&m_octree);
    m_octree.SetWorldPositionTarget(nullptr); // the mask is set before the computation
    Scenegraph::Node a, b, other;
    MaskElement e3(&a, 3), e35(&b, 35), e300(&a, 300), eOther(&other, 7);
    for (MaskElement* e : {&e3, &e35, &e300, &eOther})
        m_manager->m_allElements.PushBack(e);
    auto mask = [&] {
        int32_t value = 0;
        node.GetShader()->GetParameterBySemantic("AFFECTINGOBJECTMASK")->GetVariable()->AsScalar()->GetInt(&value);
        return uint32_t(value);
    };
    ASSERT_NE(node.GetShader()->GetParameterBySemantic("AFFECTINGOBJECTMASK"), nullptr);
    node.RenderIllumination(m_context, *m_manager);
    EXPECT_EQ(mask(), 0xFFFFFFFFu) << "no objects: all";
    node.GetObjectsInput().Connect(&a);
    node.GetObjectsInput().Connect(&b);
    node.RenderIllumination(m_context, *m_manager);
    EXPECT_EQ(mask(), 1u << 3);
}

TEST_F(VoxelGlobalIlluminationGpuTest, TheOctreeReceivesNewLightmapsAndTheOldOnesGoBack)
{
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetTriangleOctreeInput().Connect(&m_octree);
    node.m_gridResolution = 64;
    node.m_staggerUpdates = 1;
    D3D11::RenderTarget* oldComposite = Cache()->LockRenderTarget(8, 8, 10, 1);
    D3D11::RenderTarget* oldAccumulated = Cache()->LockRenderTarget(8, 8, 10, 1);
    ASSERT_NE(oldComposite, nullptr);
    ASSERT_NE(oldAccumulated, nullptr);
    m_octree.SetVoxelCompositeTarget(oldComposite);
    m_octree.SetAccumulatedLightTarget(oldAccumulated);
    const uint32_t buffers = Locked(D3D11::RenderTargetCache::kStructuredBuffers);

    node.RenderIllumination(m_context, *m_manager);
    D3D11::RenderTarget* composite = m_octree.GetVoxelCompositeTarget();
    D3D11::RenderTarget* accumulated = m_octree.GetAccumulatedLightTarget();
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(accumulated, nullptr);
    EXPECT_NE(composite, accumulated);
    EXPECT_TRUE(IsLocked(composite));
    EXPECT_TRUE(IsLocked(accumulated));
    EXPECT_FALSE(IsLocked(oldComposite)) << "the old composite goes back";
    EXPECT_FALSE(IsLocked(oldAccumulated)) << "the old accumulated light goes back";
    EXPECT_EQ(composite->GetWidth(), 8u) << "the size of the world-position target";
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kRenderTargets), 2u);
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kStructuredBuffers), buffers) << "the tile buffer goes back";

    // The next frame replaces them again; only the two it hands over stay borrowed.
    node.RenderIllumination(m_context, *m_manager);
    ASSERT_NE(m_octree.GetVoxelCompositeTarget(), nullptr);
    ASSERT_NE(m_octree.GetAccumulatedLightTarget(), nullptr);
    EXPECT_NE(m_octree.GetVoxelCompositeTarget(), composite);
    EXPECT_TRUE(IsLocked(m_octree.GetVoxelCompositeTarget()));
    EXPECT_TRUE(IsLocked(m_octree.GetAccumulatedLightTarget()));
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kRenderTargets), 2u);
    m_octree.ReleaseLightTargets();
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kRenderTargets), 0u);
}

// The lightmap handed to the octree is this frame's (black: nothing is injected yet) mixed
// with the previous composite by "Previous Frame Blend"; the accumulated light is this
// frame's lightmap itself.
TEST_F(VoxelGlobalIlluminationGpuTest, TheBlendedLightmapMixesInThePreviousCompositeByItsWeight)
{
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    node.GetTriangleOctreeInput().Connect(&m_octree);
    node.m_gridResolution = 64;
    node.m_staggerUpdates = 1;
    struct Case {
        float weight, expected;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{0.0f, 0.0f}}) {
        D3D11::RenderTarget* previous = Cache()->LockRenderTarget(8, 8, 10, 1);
        ASSERT_NE(previous, nullptr);
        previous->Clear(0xFFFFFFFFu);
        m_octree.ReleaseLightTargets();
        m_octree.SetVoxelCompositeTarget(previous);
        node.GetPreviousFrameBlend().SetDefaultValue(c.weight);
        node.GetPreviousFrameBlend().Evaluate(0.0f);
        node.RenderIllumination(m_context, *m_manager);
        ASSERT_NE(m_octree.GetVoxelCompositeTarget(), nullptr);
        ASSERT_NE(m_octree.GetAccumulatedLightTarget(), nullptr);
        const std::vector<uint8_t> blended = ReadBack(m_octree.GetVoxelCompositeTarget()->GetTexture()->GetTexture2D());
        const std::vector<uint8_t> current = ReadBack(m_octree.GetAccumulatedLightTarget()->GetTexture()->GetTexture2D());
        ASSERT_EQ(blended.size(), size_t(8 * 8 * 8));
        ASSERT_EQ(current.size(), blended.size());
        for (size_t i = 0; i < blended.size(); i += 2) {
            uint16_t b = 0, l = 0;
            std::memcpy(&b, blended.data() + i, 2);
            std::memcpy(&l, current.data() + i, 2);
            ASSERT_EQ(Core::HalfToFloat(b), c.expected) << "weight " << c.weight << " byte " << i;
            ASSERT_EQ(Core::HalfToFloat(l), 0.0f) << "byte " << i;
        }
    }
}

// One lit voxel in an 8^3 volume swept along x: the light reaches only the slices
// downstream of it, spreads by 1/4, 1/2, 1/4 along each sideways axis per slice, and each
// slice carries the voxel's whole energy while the spread stays inside the volume.
TEST_F(VoxelGlobalIlluminationGpuTest, ASweepCarriesOneVoxelsLightDownstreamOnly)
{
    constexpr uint32_t kR = 8;
    Node node;
    ASSERT_NE(node.GetAdvectXShader(), nullptr);
    node.m_gridResolution = kR;
    const uint16_t one = Core::FloatToHalf(1.0f);
    std::vector<uint16_t> texels(kR * kR * kR * 4, 0);
    auto at = [](uint32_t x, uint32_t y, uint32_t z) { return ((z * kR + y) * kR + x); };
    for (int c = 0; c < 4; ++c)
        texels[at(3, 4, 4) * 4 + c] = one;
    auto* injected = new D3D11::VolumeTexture();
    ASSERT_TRUE(injected->Create(kR, kR, kR, 1, 10, texels.data(), kR * 8, 10, false));

    struct Case {
        uint32_t axis;
        bool downstream[kR]; // slices along x that receive light
    };
    for (const Case& c : {Case{0, {false, false, false, true, true, true, true, true}},
                          Case{1, {true, true, true, true, false, false, false, false}}}) {
        D3D11::VolumeTexture* result = Cache()->LockVolumeTexture(kR, kR, kR, 10, 10, 1, true);
        ASSERT_NE(result, nullptr);
        result->ClearUAV(0);
        ASSERT_TRUE(node.Sweep(m_context, c.axis, injected, result));
        const std::vector<uint8_t> bytes = ReadBack(result->GetTexture3D());
        ASSERT_EQ(bytes.size(), size_t(kR) * kR * kR * 8);
        auto red = [&](uint32_t x, uint32_t y, uint32_t z) {
            uint16_t h = 0;
            std::memcpy(&h, bytes.data() + size_t(at(x, y, z)) * 8, 2);
            return Core::HalfToFloat(h);
        };
        for (uint32_t x = 0; x < kR; ++x) {
            float sum = 0.0f;
            for (uint32_t z = 0; z < kR; ++z)
                for (uint32_t y = 0; y < kR; ++y)
                    sum += red(x, y, z);
            const uint32_t distance = c.axis == 0 ? x - 3 : 3 - x;
            if (!c.downstream[x]) {
                EXPECT_EQ(sum, 0.0f) << "axis " << c.axis << " slice " << x;
                continue;
            }
            if (distance <= 3)
                EXPECT_NEAR(sum, 1.0f, 0.01f) << "axis " << c.axis << " slice " << x;
            if (distance == 0)
                EXPECT_EQ(red(x, 4, 4), 1.0f);
            if (distance == 1) {
                EXPECT_NEAR(red(x, 4, 4), 0.25f, 1e-3f);
                EXPECT_NEAR(red(x, 3, 4), 0.125f, 1e-3f);
                EXPECT_NEAR(red(x, 3, 3), 0.0625f, 1e-3f);
                EXPECT_EQ(red(x, 2, 4), 0.0f);
            }
        }
        Cache()->UnlockVolumeTexture(result);
    }
    EXPECT_EQ(Locked(D3D11::RenderTargetCache::kTextures), 0u) << "slice textures go back";
    injected->Release();
}

// The axis-map sample on a lightmap texel: a surface at the grid's centre facing +x gets the
// light of a volume whose direction is +x, none of one whose direction is -x, and both
// draws add up.
TEST_F(VoxelGlobalIlluminationGpuTest, TheAxisSampleAddsTheLightOfVolumesTheSurfaceFaces)
{
    constexpr uint32_t kR = 8;
    Node node;
    ClearStateOnExit clear{m_device.get()};
    ASSERT_NE(node.GetShader(), nullptr);
    Fwd::BaseShader& effect = *node.GetShader();
    std::vector<uint16_t> texels(kR * kR * kR * 4, Core::FloatToHalf(0.5f));
    auto* volume = new D3D11::VolumeTexture();
    ASSERT_TRUE(volume->Create(kR, kR, kR, 1, 10, texels.data(), kR * 8, 10, false));
    m_cellTargets[0]->Clear(0xFFFF0000u); // normal (1, 0, 0), surface flag set
    m_cellTargets[1]->Clear(0xFF000000u); // world position (0, 0, 0)
    D3D11::RenderTarget* target = Cache()->LockRenderTarget(8, 8, 10, 1);
    ASSERT_NE(target, nullptr);
    target->Clear(0);
    Fwd::BaseGeometry* quad = Fwd::CreateQuadGeometry(false, false, false);
    ASSERT_NE(quad, nullptr);

    effect.SetBySemantic("WORLDTOGRIDTRANSFORM", Core::Matrix4());
    effect.GetParameterBySemantic("NORMALBUFFER")->SetTexture(m_cellTargets[0]->GetTexture());
    effect.GetParameterBySemantic("WORLDSPACEPOSITIONBUFFER")->SetTexture(m_cellTargets[1]->GetTexture());
    effect.GetParameterBySemantic("VOXELILLUMINATIONTEXTURE")->SetVolumeTexture(volume);
    effect.GetParameterBySemantic("INDIRECTILLUMINATIONSCALE")->SetFloat(1.0f);
    effect.SetBySemantic("USEWORLDSPACEPOSITIONBUFFER", 1u);
    effect.SetBySemantic("AMBIENTOCCLUSIONONLY", 0);
    auto draw = [&](float x) {
        effect.GetParameterBySemantic("ADVECTDIRECTION")->SetVector3(Core::Vector3(x, 0.0f, 0.0f));
        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0.0f, 8.0f, 8.0f);
        ASSERT_TRUE(effect.SelectTechnique(effect.GetTechniqueByName("SampleVoxelIlluminationAxisMap")));
        quad->Draw(m_context, effect);
        m_device->PopRenderTargets();
    };
    auto red = [&] {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        uint16_t h = 0;
        std::memcpy(&h, bytes.data() + (4 * 8 + 4) * 8, 2);
        return Core::HalfToFloat(h);
    };
    draw(-1.0f);
    EXPECT_EQ(red(), 0.0f) << "the surface faces away from -x";
    draw(1.0f);
    EXPECT_NEAR(red(), 0.5f, 1e-3f);
    draw(1.0f);
    EXPECT_NEAR(red(), 1.0f, 1e-3f) << "draws add";

    effect.GetParameterBySemantic("VOXELILLUMINATIONTEXTURE")->SetVolumeTexture(nullptr);
    m_device->GetDeviceContext()->ClearState();
    quad->Release();
    Cache()->UnlockRenderTarget(target);
    volume->Release();
}

TEST(RayTracedLightingNodesTest, TypeIdsMasksAndAnIdleLightingPass)
{
    Fwd::TriangleOctreeNode octree;
    Fwd::DiffuseBounceNode bounce;
    Fwd::DualLevelBrickmapNode pathTracer;
    EXPECT_EQ(octree.GetTypeId(), 4269u);
    EXPECT_EQ(bounce.GetTypeId(), 3u * 3373u);
    EXPECT_EQ(pathTracer.GetTypeId(), 3u * 3389u);
    for (Scenegraph::Node* n : {static_cast<Scenegraph::Node*>(&octree), static_cast<Scenegraph::Node*>(&bounce),
                                static_cast<Scenegraph::Node*>(&pathTracer)})
        EXPECT_TRUE(n->IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_FALSE(bounce.IsKindOf(Fwd::DualLevelBrickmapNode::kTypeId));
    for (uint32_t w : bounce.m_excludedObjectMask)
        EXPECT_EQ(w, 0u);
    for (uint32_t w : pathTracer.m_excludedObjectMask)
        EXPECT_EQ(w, 0u);
    Fwd::RenderContext context;
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    bounce.RenderLighting(context, *manager);
    pathTracer.RenderLighting(context, *manager);
    manager->Release();

    Core::Matrix4 worldToGrid;
    worldToGrid.m[0][0] = 0.5f;
    octree.GetOctree().SetWorldToGridTransform(worldToGrid);
    EXPECT_EQ(octree.GetOctree().GetWorldToGridTransform().m[0][0], 0.5f);
    EXPECT_EQ(octree.GetVoxelCompositeTarget(), nullptr);
    EXPECT_EQ(octree.GetAccumulatedLightTarget(), nullptr);
}

} // namespace VoxelGlobalIlluminationTests
