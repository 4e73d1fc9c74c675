#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/CloneCullingShader.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace RenderManagerCullingTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Core = Orvane::Core;

const float kBoundsMin[3] = {-0.5f, -0.5f, -0.5f};
const float kBoundsMax[3] = {0.5f, 0.5f, 0.5f};

struct Instance {
    float x = 0, y = 0, z = 0.5f; // translation
};

// The GPU test's own reference: with translation-only instances, an identity world and an
// identity culling transform the frustum is the box x, y in [-1, 1], z in [0, 1].
bool InFrustum(const Instance& i, float inflate)
{
    const float r = 0.5f + inflate;
    return i.x - r <= 1.0f && i.x + r >= -1.0f && i.y - r <= 1.0f && i.y + r >= -1.0f && i.z - r <= 1.0f &&
           i.z + r >= 0.0f;
}

class CullingTest : public Orvane::Test::FwdGpuTest {
public:
    void TearDown() override
    {
        m_destination.ReleaseBuffers();
        for (D3D11::StructuredBuffer*& buffer : m_source.m_buffers)
            if (buffer) {
                buffer->Release();
                buffer = nullptr;
            }
        if (m_manager)
            m_manager->Release();
        m_manager = nullptr;
        // The count buffer's counter copy is a device object of its own: empty the cache.
        if (m_device)
            m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    // Source buffers for the instances: transforms, their inverse transposes (the same
    // matrices marked by element 15 = index), UVs (x = index), optional colours (r = index)
    // and previous transforms (element 15 = -index), and the count.
    void MakeSource(const std::vector<Instance>& instances, bool colours, bool previous)
    {
        const uint32_t n = static_cast<uint32_t>(instances.size());
        std::vector<Core::Matrix4> transforms(n), inverse(n), prev(n);
        std::vector<float> uvs(n * 4, 0.0f), cols(n * 4, 0.0f);
        for (uint32_t k = 0; k < n; ++k) {
            // Shaders read buffer matrices column by column: the translation goes into the
            // last column of the memory rows.
            transforms[k].m[0][3] = instances[k].x;
            transforms[k].m[1][3] = instances[k].y;
            transforms[k].m[2][3] = instances[k].z;
            inverse[k].m[0][3] = static_cast<float>(k);
            prev[k].m[0][3] = -static_cast<float>(k);
            uvs[k * 4] = static_cast<float>(k);
            cols[k * 4] = static_cast<float>(k);
        }
        const uint32_t counts[4] = {n, 0, 0, 0};
        m_source.m_buffers[Fwd::CloneInstanceData::kTransforms] = Make(n, 64, transforms.data());
        m_source.m_buffers[Fwd::CloneInstanceData::kInverseTransposeTransforms] = Make(n, 64, inverse.data());
        m_source.m_buffers[Fwd::CloneInstanceData::kUVs] = Make(n, 16, uvs.data());
        m_source.m_buffers[Fwd::CloneInstanceData::kCounts] = Make(4, 4, counts);
        if (colours)
            m_source.m_buffers[Fwd::CloneInstanceData::kColours] = Make(n, 16, cols.data());
        if (previous)
            m_source.m_buffers[Fwd::CloneInstanceData::kPreviousTransforms] = Make(n, 64, prev.data());
    }

    int32_t Cull(const Fwd::RenderLayerTargetList& targets = Fwd::RenderLayerTargetList())
    {
        if (!m_manager)
            m_manager = new Fwd::RenderManager();
        const Core::Matrix4 identity;
        return m_manager->FrustumCullInstances(m_destination, m_context, m_source, kBoundsMin, kBoundsMax, identity,
                                               identity, identity, identity, targets);
    }

    // The survivors' indices, read from the destination UVs, after checking that every
    // buffer of a survivor carries the same index.
    std::vector<uint32_t> Survivors()
    {
        const auto countBytes = ReadBuffer(*m_destination.GetBuffer(Fwd::CloneInstanceData::kCounts));
        uint32_t count = 0;
        std::memcpy(&count, countBytes.data(), 4);
        const auto read = [&](Fwd::CloneInstanceData::Slot slot) {
            const auto bytes = ReadBuffer(*m_destination.GetBuffer(slot));
            std::vector<float> floats(bytes.size() / 4);
            std::memcpy(floats.data(), bytes.data(), bytes.size());
            return floats;
        };
        const std::vector<float> uvs = read(Fwd::CloneInstanceData::kUVs);
        const std::vector<float> transforms = read(Fwd::CloneInstanceData::kTransforms);
        const std::vector<float> inverse = read(Fwd::CloneInstanceData::kInverseTransposeTransforms);
        std::vector<float> cols, prev;
        if (m_destination.GetBuffer(Fwd::CloneInstanceData::kColours))
            cols = read(Fwd::CloneInstanceData::kColours);
        if (m_destination.GetBuffer(Fwd::CloneInstanceData::kPreviousTransforms))
            prev = read(Fwd::CloneInstanceData::kPreviousTransforms);
        std::vector<uint32_t> out;
        EXPECT_LE(count * 4, uvs.size());
        for (uint32_t s = 0; s < count && s * 4 < uvs.size(); ++s) {
            const float index = uvs[s * 4];
            const uint32_t k = static_cast<uint32_t>(index);
            out.push_back(k);
            EXPECT_EQ(inverse[s * 16 + 3], index);
            EXPECT_EQ(transforms[s * 16 + 3], m_instances[k].x);
            if (!cols.empty()) {
                EXPECT_EQ(cols[s * 4], index);
            }
            if (!prev.empty()) {
                EXPECT_EQ(prev[s * 16 + 3], -index);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<uint32_t> Expected(float inflate = 0.0f) const
    {
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < m_instances.size(); ++k)
            if (InFrustum(m_instances[k], inflate))
                out.push_back(k);
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::CloneInstanceData m_source;
    Fwd::CloneInstanceData m_destination;
    std::vector<Instance> m_instances;
};

// A row of instances along x (and a few behind the camera or too far), 0.25 off the grid
// so that no box touches a frustum plane.
std::vector<Instance> Row()
{
    std::vector<Instance> out;
    for (int k = -12; k <= 12; ++k)
        out.push_back({static_cast<float>(k) * 0.5f + 0.25f, 0.0f, 0.5f});
    out.push_back({0.25f, 0.0f, -2.0f});
    out.push_back({0.25f, 0.0f, 3.0f});
    out.push_back({0.25f, 2.75f, 0.5f});
    return out;
}

TEST_F(CullingTest, OnlyTheInstancesInTheFrustumSurviveWithAllTheirData)
{
    m_instances = Row();
    MakeSource(m_instances, true, true);
    ASSERT_EQ(Cull(), 1);
    const std::vector<uint32_t> expected = Expected();
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), m_instances.size());
    EXPECT_EQ(Survivors(), expected);
}

TEST_F(CullingTest, WithoutColoursOrPreviousTransformsNoneAreMade)
{
    m_instances = Row();
    MakeSource(m_instances, false, false);
    ASSERT_EQ(Cull(), 1);
    EXPECT_EQ(m_destination.GetBuffer(Fwd::CloneInstanceData::kColours), nullptr);
    EXPECT_EQ(m_destination.GetBuffer(Fwd::CloneInstanceData::kPreviousTransforms), nullptr);
    EXPECT_EQ(Survivors(), Expected());
}

TEST_F(CullingTest, AHundredThousandInstancesAreAllTested)
{
    // 1,563 groups of 64 cover 100,000 instances; one group fewer would miss the last 32.
    m_instances.assign(100000, Instance{0.0f, 0.0f, 0.5f});
    for (uint32_t k = 0; k < m_instances.size(); ++k)
        m_instances[k].x = (k % 2) ? 0.0f : 5.0f;
    MakeSource(m_instances, false, false);
    ASSERT_EQ(Cull(), 1);
    const std::vector<uint32_t> survivors = Survivors();
    ASSERT_EQ(survivors.size(), 50000u);
    EXPECT_EQ(survivors.back(), 99999u);
}

TEST_F(CullingTest, WithoutTheSharedEffectEveryInstanceDraws)
{
    m_instances = Row();
    MakeSource(m_instances, false, false);
    m_manager = new Fwd::RenderManager();
    ASSERT_NE(m_manager->m_cloneCullingShader, nullptr);
    EXPECT_EQ(Fwd::GetCloneCullingShader(), m_manager->m_cloneCullingShader);
    Fwd::BaseShader* held = m_manager->m_cloneCullingShader;
    m_manager->m_cloneCullingShader = nullptr;
    EXPECT_EQ(Cull(), 0);
    EXPECT_EQ(m_destination.GetBuffer(Fwd::CloneInstanceData::kTransforms), nullptr);
    m_manager->m_cloneCullingShader = held;
}

TEST_F(CullingTest, LayerBoxesCullOnlyWithTwoTargetEntries)
{
    m_instances = Row();
    MakeSource(m_instances, false, false);
    Fwd::RenderLayer layerRecord;
    Fwd::RenderLayer otherRecord;
    Fwd::RenderLayer* layer = &layerRecord;
    Fwd::RenderLayer* other = &otherRecord;
    m_context.m_currentRenderLayer = layer;
    Fwd::RenderLayerTarget mine;
    mine.m_layer = layer;
    mine.m_flags = Fwd::RenderLayerTarget::kBoundsSet;
    const float lo[3] = {0.0f, -10.0f, -10.0f};
    const float hi[3] = {10.0f, 10.0f, 10.0f};
    std::copy(lo, lo + 3, mine.m_boundsMin);
    std::copy(hi, hi + 3, mine.m_boundsMax);

    // One entry: the frustum alone.
    Fwd::RenderLayerTargetList single;
    single.Add(mine);
    ASSERT_EQ(Cull(single), 1);
    EXPECT_EQ(Survivors(), Expected());
    m_destination.ReleaseBuffers();

    // Two entries, the last one the current layer's: only the part in its box stays.
    Fwd::RenderLayerTarget theirs = mine;
    theirs.m_layer = other;
    Fwd::RenderLayerTargetList both;
    both.Add(theirs);
    both.Add(mine);
    ASSERT_EQ(Cull(both), 1);
    std::vector<uint32_t> inBox;
    for (uint32_t k : Expected())
        if (m_instances[k].x + 0.5f >= 0.0f)
            inBox.push_back(k);
    ASSERT_LT(inBox.size(), Expected().size());
    EXPECT_EQ(Survivors(), inBox);
    m_destination.ReleaseBuffers();

    // The other layer's entry last: this layer keeps what lies outside the box.
    Fwd::RenderLayerTargetList reversed;
    reversed.Add(mine);
    reversed.Add(theirs);
    ASSERT_EQ(Cull(reversed), 1);
    std::vector<uint32_t> outside;
    for (uint32_t k : Expected())
        if (m_instances[k].x + 0.5f < 0.0f)
            outside.push_back(k);
    EXPECT_EQ(Survivors(), outside);
    m_context.m_currentRenderLayer = nullptr;
}

TEST_F(CullingTest, TheSharedEffectLivesWhileAManagerHoldsIt)
{
    auto* a = new Fwd::RenderManager();
    auto* b = new Fwd::RenderManager();
    ASSERT_NE(a->m_cloneCullingShader, nullptr);
    EXPECT_EQ(a->m_cloneCullingShader, b->m_cloneCullingShader);
    EXPECT_NE(a->m_cloneCullingShader->GetTechniqueByName("CullClonesSingleFrustum"), nullptr);
    a->Release();
    EXPECT_NE(Fwd::GetCloneCullingShader(), nullptr);
    b->Release();
    EXPECT_EQ(Fwd::GetCloneCullingShader(), nullptr);
}

// What an effect drawcall's callback sees of the context's instances.
struct Seen {
    D3D11::StructuredBuffer* transforms = nullptr;
    uint32_t count = 0;
};

void SeeInstances(Fwd::RenderContext& context, void* data)
{
    auto* seen = static_cast<Seen*>(data);
    seen->transforms = context.m_cloneInstanceData.GetBuffer(Fwd::CloneInstanceData::kTransforms);
    if (D3D11::StructuredBuffer* counts = context.m_cloneInstanceData.GetBuffer(Fwd::CloneInstanceData::kCounts)) {
        const auto bytes = Orvane::Test::FwdGpuTest::ReadBuffer(*counts);
        std::memcpy(&seen->count, bytes.data(), 4);
    }
}

TEST_F(CullingTest, AnInstancedEffectDrawcallDrawsTheCulledInstancesWhenTheFrameAllowsIt)
{
    m_instances = Row();
    MakeSource(m_instances, false, false);
    m_manager = new Fwd::RenderManager();
    m_manager->BeginFrame();
    m_context.m_renderManager = m_manager;
    m_context.m_cloneInstanceData = m_source;
    Fwd::EffectDrawcall* e = m_manager->AddEffectDrawcall(m_context, nullptr, nullptr);
    m_context.m_cloneInstanceData.Reset();
    Seen seen;
    e->m_callback = SeeInstances;
    e->m_callbackData = &seen;
    e->SetLocalBounds(kBoundsMin, kBoundsMax, Core::Matrix4());
    D3D11::StructuredBuffer* source = m_source.GetBuffer(Fwd::CloneInstanceData::kTransforms);

    const struct {
        uint8_t culling;
        int32_t pass;
        bool culled;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, -15, false}, {1, 4, false}, {1, -5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "culling " << int(c.culling) << " pass " << c.pass);
        m_manager->m_instanceCulling = c.culling;
        seen = Seen();
        e->Render(m_context, *m_manager, c.pass);
        if (c.culled) {
            EXPECT_NE(seen.transforms, source);
            EXPECT_EQ(seen.count, Expected().size());
        } else {
            EXPECT_EQ(seen.transforms, source);
            EXPECT_EQ(seen.count, static_cast<uint32_t>(m_instances.size()));
        }
        // The instances are the element's only while it draws.
        EXPECT_EQ(m_context.m_cloneInstanceData.GetBuffer(Fwd::CloneInstanceData::kTransforms), nullptr);
    }
    m_manager->BeginFrame();
}

} // namespace RenderManagerCullingTests
