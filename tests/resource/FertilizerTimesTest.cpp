#include "LogCapture.h"
#include "resource/FertilizerTimes.h"
#include "resource/ImportRecords.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace Orvane::Test {

namespace Res = OrvaneResource;

namespace {

// Points in a row along x, with links between the pairs given.
class FertilizerMesh {
public:
    explicit FertilizerMesh(const std::vector<float>& weights) : m_points(weights.size())
    {
        for (size_t i = 0; i < weights.size(); ++i) {
            m_points[i].m_position[0] = static_cast<float>(i);
            m_points[i].m_growth = weights[i];
        }
    }
    void Link(uint32_t a, uint32_t b)
    {
        Push(a, &m_points[b]);
        Push(b, &m_points[a]);
    }
    void Strip(uint32_t first, uint32_t last)
    {
        for (uint32_t i = first; i < last; ++i)
            Link(i, i + 1);
    }
    void Push(uint32_t point, Res::ImportPoint* neighbour)
    {
        m_links.push_back({neighbour, m_points[point].m_neighbours});
        m_points[point].m_neighbours = &m_links.back();
    }
    std::vector<float> Compute()
    {
        Res::FertilizerContext context;
        Res::ComputeFertilizerTimes(context, m_points.data(), static_cast<uint32_t>(m_points.size()));
        std::vector<float> times;
        for (const Res::ImportPoint& point : m_points)
            times.push_back(point.m_growthTime);
        return times;
    }
    Res::ImportPoint& Point(uint32_t i) { return m_points[i]; }

private:
    std::vector<Res::ImportPoint> m_points;
    std::deque<Res::NeighbourLink> m_links;
};

} // namespace

TEST(FertilizerTimes, StepsFromTheNearestSeedOverTheLargestCount)
{
    struct Case {
        std::vector<float> weights;
        std::vector<float> times;
    } cases[] = {
        {{0, 1, 1, 1, 1}, {0, 0.25f, 0.5f, 0.75f, 1}},
        {{0, 1, 1, 1, 0}, {0, 0.5f, 1, 0.5f, 0}},
        {{-0.005f, 1, 0.5f, 1, -1}, {0, 0.5f, 1, 0.5f, 0}}, // raised to 0: seeds; 0.5 is none
    };
    for (const Case& c : cases) {
        FertilizerMesh mesh(c.weights);
        mesh.Strip(0, 4);
        EXPECT_EQ(mesh.Compute(), c.times);
    }
}

TEST(FertilizerTimes, AnUnreachedPartStartsFromTheNearestReachedPoint)
{
    // A strip 0-1-2 seeded at 0, and a triangle 3, 4, 5 nearest to point 2 at its corner 3.
    FertilizerMesh mesh({0, 1, 1, 1, 1, 1});
    mesh.Strip(0, 2);
    mesh.Link(3, 4);
    mesh.Link(4, 5);
    mesh.Link(5, 3);
    for (uint32_t i = 3; i < 6; ++i)
        mesh.Point(i).m_position[1] = 10.0f;
    mesh.Point(3).m_position[0] = 2.0f;
    // Point 3 takes point 2's time 2, its corners 3: divided by the largest, 3.
    const std::vector<float> expected{0, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1, 1};
    const std::vector<float> times = mesh.Compute();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(times[i], expected[i]) << i;
    EXPECT_EQ(mesh.Point(4).m_predecessor, &mesh.Point(3));
    EXPECT_EQ(mesh.Point(0).m_predecessor, nullptr);
}

TEST(FertilizerTimes, TimesStayWhenNoPointIsWeightedOrNoSeedHasNeighbours)
{
    FertilizerMesh unweighted({-0.01f, -1.5f, -0.02f});
    unweighted.Strip(0, 2);
    unweighted.Point(1).m_growthTime = 0.3f;
    EXPECT_EQ(unweighted.Compute(), (std::vector<float>{-1, 0.3f, -1}));
    EXPECT_EQ(unweighted.Point(1).m_growth, -1.5f);

    FertilizerMesh isolated({0, 1, 0.005f});
    EXPECT_EQ(isolated.Compute(), (std::vector<float>{0, -1, 0}));
}

TEST(FertilizerTimes, AMissingNeighbourIsReportedAndSkipped)
{
    FertilizerMesh mesh({0, 1});
    mesh.Push(0, nullptr);
    mesh.Link(0, 1);
    LogCapture log;
    EXPECT_EQ(mesh.Compute(), (std::vector<float>{0, 1}));
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "ObjectLoaderFertilizer");
    EXPECT_EQ(records[0].expression, "adj->m_pAdjacency");
    EXPECT_EQ(records[0].text, "Invalid adjacency");
}

} // namespace Orvane::Test
