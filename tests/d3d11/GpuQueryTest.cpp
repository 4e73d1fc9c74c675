#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/GpuQuery.h"
#include "platform/gpu/Query.h"

#include <cstring>
#include <vector>

namespace Orvane::Test {

using namespace D3D11;

using GpuQueryTest = D3D11Test;

TEST_F(GpuQueryTest, GetDataOncePerEnd)
{
    auto* query = new Query();
    ASSERT_TRUE(query->Create(Gpu::QUERY_TIMESTAMP));
    EXPECT_FALSE(query->GetData()) << "nothing pending before End";
    EXPECT_TRUE(query->End());
    EXPECT_TRUE(query->IsPending());
    EXPECT_TRUE(query->GetData());
    EXPECT_FALSE(query->IsPending());
    const uint64_t first = query->GetResultUInt64();
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(query->GetData());
    EXPECT_EQ(query->GetResultUInt64(), first);
    // A later timestamp is not earlier.
    EXPECT_TRUE(query->End());
    EXPECT_TRUE(query->GetData());
    EXPECT_GE(query->GetResultUInt64(), first);
    query->Release();
}

TEST_F(GpuQueryTest, DisjointKindSurvivesLossAndReset)
{
    auto* query = new Query();
    ASSERT_TRUE(query->Create(Gpu::QUERY_TIMESTAMP_DISJOINT));
    EXPECT_TRUE(query->Begin());
    EXPECT_TRUE(query->End());
    EXPECT_TRUE(query->OnLostDevice());
    EXPECT_EQ(query->GetQuery(), nullptr);
    EXPECT_FALSE(query->IsPending());
    ASSERT_TRUE(query->OnResetDevice());
    ASSERT_NE(query->GetQuery(), nullptr);
    EXPECT_EQ(query->GetKind(), static_cast<uint32_t>(Gpu::QUERY_TIMESTAMP_DISJOINT));
    EXPECT_EQ(query->GetQuery()->GetDataSize(), 16u);
    // The result area is filled with all 16 bytes: frequency and a cleared disjoint flag.
    EXPECT_TRUE(query->Begin());
    EXPECT_TRUE(query->End());
    ASSERT_TRUE(query->GetData());
    EXPECT_EQ(query->GetResultUInt64(), 1000000000u);
    uint32_t disjoint = 1;
    std::memcpy(&disjoint, query->GetResult() + 8, sizeof(disjoint));
    EXPECT_EQ(disjoint, 0u);
    query->Release();
}

TEST_F(GpuQueryTest, InvalidQueries)
{
    auto* query = new Query();
    LogCapture cap;
    EXPECT_FALSE(query->Begin());
    EXPECT_FALSE(query->End());
    EXPECT_FALSE(query->GetData());
    EXPECT_FALSE(query->Create(1)); // occlusion queries are not offered
    EXPECT_EQ(query->GetQuery(), nullptr);
    EXPECT_FALSE(query->End());
    query->Release();
    // The platform layer may add its own reason for the refusal; these are the query's.
    std::vector<LogRecord> records;
    for (const auto& record : cap.Records())
        if (record.file == "Query")
            records.push_back(record);
    ASSERT_EQ(records.size(), 5u) << cap.DebugOutput();
    for (size_t i : {0u, 1u, 2u, 4u})
        EXPECT_EQ(records[i].text, "invalid query");
    EXPECT_EQ(records[3].text, "unable to create query");
    EXPECT_EQ(records[3].level, 1);
}

// A removed device answers an error, not "not ready": the wait ends with false and the
// previous result stays.
TEST_F(GpuQueryTest, DeviceErrorEndsTheWait)
{
    auto* query = new Query();
    ASSERT_TRUE(query->Create(Gpu::QUERY_TIMESTAMP));
    ASSERT_TRUE(query->End());
    ASSERT_TRUE(query->GetData());
    const uint64_t before = query->GetResultUInt64();
    ASSERT_TRUE(query->End());
    Dev()->InjectRemovedReason(Gpu::DXGI_ERROR_DEVICE_REMOVED);
    LogCapture cap;
    EXPECT_FALSE(query->GetData());
    EXPECT_EQ(query->GetResultUInt64(), before);
    ASSERT_EQ(cap.Records().size(), 1u) << cap.DebugOutput();
    EXPECT_EQ(cap.Records()[0].level, 1);
    Dev()->InjectRemovedReason(Gpu::S_OK);
    query->Release();
}

TEST_F(GpuQueryTest, TimeStampPairs)
{
    EXPECT_DOUBLE_EQ(TimeStampQuery::SecondsBetween(5000000000ull, 5001000000ull, 1000000000ull), 0.001);
    EXPECT_DOUBLE_EQ(TimeStampQuery::SecondsBetween(0, 1000000, 1000000000ull), 0.001);

    auto* start = new TimeStampQuery();
    auto* end = new TimeStampQuery();
    ASSERT_TRUE(start->Create());
    ASSERT_TRUE(end->Create());
    start->Take();
    Ctx()->Flush();
    end->Take();
    EXPECT_TRUE(start->GetTimeStamp()->IsPending());
    EXPECT_TRUE(start->GetDisjoint()->IsPending());
    ASSERT_TRUE(start->Resolve());
    ASSERT_TRUE(end->Resolve());
    EXPECT_EQ(start->GetFrequency(), 1000000000u);
    EXPECT_GE(end->GetTicks(), start->GetTicks());
    EXPECT_GE(TimeStampQuery::SecondsBetween(*start, *end), 0.0);
    EXPECT_LT(TimeStampQuery::SecondsBetween(*start, *end), 10.0);
    start->Release();
    end->Release();
}

} // namespace Orvane::Test
