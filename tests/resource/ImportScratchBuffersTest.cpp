#include "LogCapture.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include <gtest/gtest.h>

namespace Orvane::Test {

namespace Res = OrvaneResource;

TEST(ImportScratchBuffers, ItemsKeepTheirAddressesAcrossPagesAndResetReusesThem)
{
    Res::ObjectLoadTemporaryBuffers* pools = Res::ObjectLoadTemporaryBuffers::GetInstance();
    Res::PagedItemBuffer<Res::MeshVertex>& pool = pools->m_vertexInstanceBuffer;
    Res::MeshVertex* first = pool.AllocateItem();
    for (uint32_t i = 1; i < 1024; ++i)
        pool.AllocateItem();
    EXPECT_EQ(pool.GetNumPages(), 1u);
    Res::MeshVertex* item1024 = pool.AllocateItem();
    EXPECT_EQ(pool.GetNumPages(), 2u);
    EXPECT_NE(item1024, first + 1024); // a page of its own, not the first page's tail
    for (uint32_t i = 0; i < 3000; ++i)
        pool.AllocateItem();
    EXPECT_EQ(pool.GetItem(1024), item1024);
    EXPECT_EQ(pools->GetVertexInstance(1024), item1024);
    EXPECT_EQ(pool.GetNumItems(), 4025u);

    pools->Reset();
    EXPECT_EQ(pool.GetNumItems(), 0u);
    EXPECT_EQ(pool.GetNumPages(), 4u); // pages stay for the next layer
    EXPECT_EQ(pool.AllocateItem(), first);
    pools->Release();
}

TEST(ImportScratchBuffers, TheInstanceLivesUntilTheLastReferenceGoes)
{
    ASSERT_EQ(Res::ObjectLoadTemporaryBuffers::GetRegistered(), nullptr);
    Res::ObjectLoadTemporaryBuffers* a = Res::ObjectLoadTemporaryBuffers::GetInstance();
    Res::ObjectLoadTemporaryBuffers* b = Res::ObjectLoadTemporaryBuffers::GetInstance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    b->Release();
    EXPECT_EQ(Res::ObjectLoadTemporaryBuffers::GetRegistered(), a);
    a->Release();
    EXPECT_EQ(Res::ObjectLoadTemporaryBuffers::GetRegistered(), nullptr);
}

TEST(ImportScratchBuffers, AVertexInstancePastTheCountIsReportedAndNull)
{
    LogCapture log;
    Res::ObjectLoadTemporaryBuffers* pools = Res::ObjectLoadTemporaryBuffers::GetInstance();
    pools->m_vertexInstanceBuffer.AllocateItem();
    EXPECT_NE(pools->GetVertexInstance(0), nullptr);
    EXPECT_EQ(pools->GetVertexInstance(1), nullptr);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "ObjectLoaderAllocator");
    EXPECT_EQ(records[0].expression, "idx < m_vertexInstanceBuffer.GetNumItems()");
    pools->Release();
}

TEST(ImportScratchBuffers, ASecondLiveInstanceIsReportedAndRegistered)
{
    LogCapture log;
    auto* first = new Res::ObjectLoadTemporaryBuffers();
    auto* second = new Res::ObjectLoadTemporaryBuffers();
    EXPECT_EQ(Res::ObjectLoadTemporaryBuffers::GetRegistered(), second);
    first->Release(); // not the registered one: reported, registration cleared anyway
    EXPECT_EQ(Res::ObjectLoadTemporaryBuffers::GetRegistered(), nullptr);
    second->Release();
    std::vector<std::string> expressions;
    for (const LogRecord& record : log.Records())
        expressions.push_back(record.expression);
    EXPECT_EQ(expressions, (std::vector<std::string>{"m_instance == 0", "m_instance == this", "m_instance == this"}));
}

TEST(ImportTangents, TriangleFrameIsScaledByTheTextureAreaUnlessItIsZero)
{
    Res::ImportCorner records[3] = {};
    auto set = [&](float u0, float v0, float u1, float v1, float u2, float v2) {
        const float uv[3][2] = {{u0, v0}, {u1, v1}, {u2, v2}};
        for (int i = 0; i < 3; ++i) {
            records[i].m_uvs[0][0] = uv[i][0];
            records[i].m_uvs[0][1] = uv[i][1];
        }
    };
    const Res::TangentCorner a{{0, 0, 0}, &records[0]};
    const Res::TangentCorner b{{2, 0, 0}, &records[1]};
    const Res::TangentCorner c{{0, 4, 0}, &records[2]};

    // u along x, v along y over half the texture: d = 0.25, T = (2 * 0.5) * 4, B = (4 * 0.5) * 4.
    set(0, 0, 0.5f, 0, 0, 0.5f);
    Res::ComputeTriangleTangents(a, b, c);
    for (const Res::ImportCorner& r : records) {
        EXPECT_FLOAT_EQ(r.m_tangent[0], 4.0f);
        EXPECT_FLOAT_EQ(r.m_tangent[1], 0.0f);
        EXPECT_FLOAT_EQ(r.m_bitangent[1], 8.0f);
    }

    // Every corner at one texture coordinate row: d = 0, so r = 1 and T = (Pb - Pa) dv2 - (Pc - Pa) dv1.
    set(0, 0, 1, 0.25f, 2, 0.5f);
    Res::ComputeTriangleTangents(a, b, c);
    EXPECT_FLOAT_EQ(records[0].m_tangent[0], 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(records[0].m_tangent[1], -4.0f * 0.25f);
    EXPECT_FLOAT_EQ(records[2].m_bitangent[0], -2.0f * 2.0f);
    EXPECT_FLOAT_EQ(records[2].m_bitangent[1], 4.0f * 1.0f);

    // The same record twice: nothing changes.
    records[0].m_tangent[0] = 99.0f;
    Res::ComputeTriangleTangents(a, a, c);
    EXPECT_EQ(records[0].m_tangent[0], 99.0f);
}

TEST(ImportTangents, OrthogonalisedTangentAndItsHandedness)
{
    const float n[3] = {0, 0, 1};
    struct Case {
        float t[3];
        float b[3];
        float expected[4];
    } cases[] = {
        {{2, 0, 3}, {0, 1, 0}, {1, 0, 0, -1}},  // (n x t) . b > 0: w = -1
        {{2, 0, 3}, {0, -1, 0}, {1, 0, 0, 1}},  // mirrored bitangent: w = +1
        {{0, 0, 5}, {0, 1, 0}, {0, 0, 0, 1}},   // parallel to n: stays zero, s = 0 gives +1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected[3]);
        float out[4] = {7, 7, 7, 7};
        Res::OrthogonaliseTangent(out, n, c.t, c.b);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]);
    }
}

} // namespace Orvane::Test
