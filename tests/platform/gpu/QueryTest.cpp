// Timestamp and disjoint queries.
#include "RenderFixture.h"

#include "LogCapture.h"
#include "platform/gpu/Query.h"

namespace Orvane::Test {

using namespace Gpu;

namespace {

class QueryTest : public RenderTest {
protected:
    Query* Make(uint32_t kind)
    {
        QueryDesc desc;
        desc.Query = kind;
        Query* query = nullptr;
        EXPECT_EQ(Dev()->CreateQuery(&desc, &query), S_OK);
        return Own(query);
    }

    uint64_t Wait(Query* query)
    {
        uint64_t value = 0;
        Result result;
        while ((result = Ctx()->GetData(query, &value, sizeof(value), 0)) == S_FALSE) {
        }
        EXPECT_EQ(result, S_OK);
        return value;
    }
};

} // namespace

TEST_F(QueryTest, TimestampsIncreaseAndAnswerFalseBeforeEnd)
{
    Query* first = Make(QUERY_TIMESTAMP);
    Query* second = Make(QUERY_TIMESTAMP);
    Query* disjoint = Make(QUERY_TIMESTAMP_DISJOINT);
    uint64_t value = 0;
    EXPECT_EQ(Ctx()->GetData(first, &value, sizeof(value), 0), S_FALSE);
    QueryDataTimestampDisjoint frequency;
    EXPECT_EQ(Ctx()->GetData(disjoint, &frequency, sizeof(frequency), 0), S_FALSE);

    Ctx()->Begin(disjoint);
    Ctx()->End(first);
    const Target target = MakeTarget(64, 64);
    SetTarget(target);
    for (int i = 0; i < 20; ++i)
        DrawTriangles({{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}}, {1, 0, 0, 1});
    Ctx()->End(second);
    Ctx()->End(disjoint);

    const uint64_t start = Wait(first);
    const uint64_t end = Wait(second);
    EXPECT_GT(start, 0u);
    EXPECT_GT(end, start);
    EXPECT_EQ(Ctx()->GetData(disjoint, &frequency, sizeof(frequency), 0), S_OK);
    EXPECT_EQ(frequency.Frequency, 1000000000u);
    EXPECT_EQ(frequency.Disjoint, 0);
    EXPECT_EQ(Ctx()->GetData(first, nullptr, 0, ASYNC_GETDATA_DONOTFLUSH), S_OK) << "polling only";

    LogCapture capture;
    EXPECT_EQ(Ctx()->GetData(first, &frequency, sizeof(frequency), 0), E_INVALIDARG);
    QueryDesc occlusion;
    occlusion.Query = QUERY_OCCLUSION;
    Query* refused = nullptr;
    EXPECT_EQ(Dev()->CreateQuery(&occlusion, &refused), E_INVALIDARG);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(capture.Contains("not offered"));

    Dev()->InjectRemovedReason(DXGI_ERROR_DEVICE_RESET);
    EXPECT_EQ(Ctx()->GetData(first, &value, sizeof(value), 0), DXGI_ERROR_DEVICE_REMOVED);
}

} // namespace Orvane::Test
