#include "FwdGpuTest.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/GPUSort.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderSharedStructures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace GPUSortTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
using Element = std::pair<uint32_t, uint32_t>;

constexpr uint32_t kInvalid = 0xFFFFFFFF;

class DispatchRecorder : public Fwd::ShaderTestHook {
public:
    DispatchRecorder() { Fwd::BaseShader::SetTestHook(this); }
    ~DispatchRecorder() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        else if (event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.emplace_back(m_technique, event.m_values[0]);
    }
    std::string m_technique;
    std::vector<std::pair<std::string, uint32_t>> m_dispatches;
};

class GPUSortTest : public Orvane::Test::FwdGpuTest {
protected:
    // Sorts the elements on the GPU and reads back every position of the result.
    std::vector<Element> Sort(const std::vector<Element>& input, uint32_t fill = 0)
    {
        std::vector<Fwd::SortElement> records;
        for (const Element& e : input)
            records.push_back({e.first, e.second});
        auto* source = new D3D11::StructuredBuffer();
        EXPECT_TRUE(source->Create(static_cast<uint32_t>(records.size()), 8, false, false, records.data()));
        // The cache hands the sort this buffer back, holding `fill`.
        D3D11::StructuredBuffer* previous = Cache()->LockStructuredBuffer(static_cast<uint32_t>(input.size()), 8, false, false);
        previous->ClearUAV(fill);
        Cache()->UnlockStructuredBuffer(previous);

        Fwd::GPUSort sort;
        Fwd::RenderContext context;
        EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
        D3D11::StructuredBuffer* result = sort.Sort(context, source);
        EXPECT_NE(result, nullptr);
        source->Release();
        std::vector<Element> out;
        if (!result)
            return out;
        EXPECT_EQ(result->GetElementCount(), input.size());
        // Only the result is still borrowed.
        EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), input.size() * 8 / 1024);
        const std::vector<uint8_t> bytes = ReadBuffer(*result);
        Cache()->UnlockStructuredBuffer(result);
        EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
        for (size_t i = 0; i + 8 <= bytes.size() && out.size() < input.size(); i += 8) {
            uint32_t v[2];
            std::memcpy(v, bytes.data() + i, 8);
            out.emplace_back(v[0], v[1]);
        }
        return out;
    }
};

// The CPU reference: the elements that take part, in the order of their cells.
std::vector<Element> ReferenceByCell(const std::vector<Element>& input)
{
    std::vector<Element> kept;
    for (const Element& e : input)
        if (e.first != kInvalid && (e.first >> 4) < 16384)
            kept.push_back(e);
    std::stable_sort(kept.begin(), kept.end(), [](const Element& a, const Element& b) { return (a.first >> 4) < (b.first >> 4); });
    return kept;
}

TEST_F(GPUSortTest, ElementsComeOutGroupedByCellEachOnceWithTheCountAtTheFront)
{
    std::mt19937 random(7);
    std::vector<Element> input;
    for (uint32_t i = 0; i < 1000; ++i)
        input.emplace_back(random() % 262144u, i);
    for (uint32_t k = 0; k < 16; ++k) // keys 0..15 share cell 0
        input[100 + k].first = 15 - k;
    input[3].first = kInvalid;
    input[500].first = kInvalid;
    input[777].first = 300000; // past the cell table: left out
    input[778].first = 262144;
    const std::vector<Element> expected = ReferenceByCell(input);
    ASSERT_EQ(expected.size(), 996u);

    const std::vector<Element> result = Sort(input, 0xABABABAB);
    ASSERT_EQ(result.size(), input.size());
    std::vector<Element> front(result.begin(), result.begin() + expected.size());
    for (size_t i = 1; i < front.size(); ++i)
        ASSERT_LE(front[i - 1].first >> 4, front[i].first >> 4) << "position " << i;
    // Inside a cell the order is free: compare as sets.
    std::vector<Element> sortedFront = front, sortedExpected = expected;
    std::sort(sortedFront.begin(), sortedFront.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedFront, sortedExpected);
    // Cell 0 holds at least keys 0..15 at the very front.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_LT(front[i].first, 16u);
    // The rest keeps what the borrowed buffer held.
    for (size_t i = expected.size(); i < result.size(); ++i)
        EXPECT_EQ(result[i], Element(0xABABABAB, 0xABABABAB)) << "position " << i;
}

TEST_F(GPUSortTest, WithOnlyInvalidKeysNothingIsWritten)
{
    const std::vector<Element> input(70, Element(kInvalid, 5));
    const std::vector<Element> result = Sort(input, 0x12345678);
    ASSERT_EQ(result.size(), input.size());
    for (const Element& e : result)
        EXPECT_EQ(e, Element(0x12345678, 0x12345678));
}

TEST_F(GPUSortTest, TheCellCountsReduceThroughThreeLevelsAndScanTopDown)
{
    DispatchRecorder recorder;
    const std::vector<Element> result = Sort({{40, 1}, {3, 2}, {17, 3}});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], Element(3, 2));
    EXPECT_EQ(result[1], Element(17, 3));
    EXPECT_EQ(result[2], Element(40, 1));
    const std::vector<std::pair<std::string, uint32_t>> expected{
        {"GenerateCellCounts", 1},     {"CountElements", 256},         {"CountElements", 4},
        {"GenerateCellAddresses0", 1}, {"GenerateCellAddresses", 4},   {"GenerateCellAddresses", 256},
        {"GenerateCellIndices", 1},
    };
    EXPECT_EQ(recorder.m_dispatches, expected);
}

TEST_F(GPUSortTest, SortsShareOneEffect)
{
    EXPECT_EQ(Fwd::GPUSort::GetSharedEffect(), nullptr);
    {
        Fwd::GPUSort first;
        Fwd::GPUSort second;
        ASSERT_NE(Fwd::GPUSort::GetSharedEffect(), nullptr);
        EXPECT_EQ(Fwd::GPUSort::GetSharedEffect()->GetRefCount(), 2u);
        EXPECT_EQ(first.GetNumCells(), 16384u);
        EXPECT_EQ(first.GetCellBitShift(), 4u);
    }
    EXPECT_EQ(Fwd::GPUSort::GetSharedEffect(), nullptr);
}

} // namespace GPUSortTests
