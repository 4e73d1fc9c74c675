// The lines-from-image node: contours traced on the GPU from small images and read back
// (vertex positions, line indices and the indirect draw arguments), the tile and source
// rules, smoothing, the capacity checks, and the lines drawn into a target.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/ColourRampNode.h"
#include "fwd/LinesFromImageGeometryNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace LinesFromImageGeometryNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
using Node = Fwd::LinesFromImageGeometryNode;

// White where the predicate holds for the pixel, black elsewhere.
std::vector<uint32_t> Pixels(uint32_t width, uint32_t height, const std::function<bool(uint32_t, uint32_t)>& white)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = white(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
    return pixels;
}

// A disc of radius 20 round (32, 32) on a 64 x 64 image, tested at the pixel centres.
constexpr float kRadius = 20.0f;
bool InDisc(uint32_t x, uint32_t y)
{
    const float dx = static_cast<float>(x) + 0.5f - 32.0f;
    const float dy = static_cast<float>(y) + 0.5f - 32.0f;
    return dx * dx + dy * dy <= kRadius * kRadius;
}

TEST(LinesFromImageNode, InputsEnvelopesTypeAndSizes)
{
    Node node;
    Core::NodeInput* inputs[32];
    Scenegraph::InputList inputList(inputs, 32);
    node.GetInputs(inputList);
    ASSERT_GE(inputList.GetStoredCount(), 2u);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Video Source");
    EXPECT_STREQ(inputList.At(1)->GetName(), "Material");
    EXPECT_TRUE(node.m_videoSourceInput.AcceptsType(Fwd::ColourRampNode::kTypeId));
    EXPECT_TRUE(node.m_materialInput.AcceptsType(1871u));

    Scenegraph::Envelope* envelopes[256];
    Scenegraph::EnvelopeList envelopeList(envelopes, 256);
    node.GetEnvelopes(envelopeList);
    ASSERT_GE(envelopeList.GetStoredCount(), 2u);
    EXPECT_EQ(envelopeList.At(0), &node.m_visible);
    EXPECT_EQ(node.GetTypeId(), Scenegraph::Node::kTypeId * 3499u);
    EXPECT_EQ(node.m_smoothIterations, 0);

    // Work textures are sized in 64 bits: a 32-bit product would wrap to 0 here.
    EXPECT_EQ(Node::WorkTextureBytes(65536, 65536), 1ull << 34);
    EXPECT_GT(Node::WorkTextureBytes(8192, 8192), Node::kMaxTextureBytes);
    EXPECT_LE(Node::WorkTextureBytes(4096, 4096), Node::kMaxTextureBytes);
    for (const auto& [mode, entry] : {std::pair{-3, 11u}, {0, 0u}, {10, 10u}, {11, 11u}})
        EXPECT_EQ(Node::BlendStateIndex(mode), entry) << mode;
}

struct Traced {
    uint32_t m_vertexCount = 0;
    uint32_t m_drawIndexCount = 0;
    std::vector<float> m_positions;   // x, y, z, w per vertex, the first m_vertexCount
    std::vector<uint32_t> m_indices;  // the first m_drawIndexCount
};

class LinesFromImageGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = 1.0;
        m_node = std::make_unique<Node>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        m_node->m_visible.m_value = 1.0f;
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_node.reset();
        for (auto& ramp : m_ramps)
            ramp->m_rampTexture = nullptr;
        m_ramps.clear();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc = {1, 0};
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->CreateFromDesc(desc, pixels.data(), width * 4, 0));
        m_textures.push_back(texture);
        return texture;
    }

    // A source connected to "Video Source" that gives the image.
    void Source(uint32_t width, uint32_t height, const std::function<bool(uint32_t, uint32_t)>& white)
    {
        auto ramp = std::make_unique<Fwd::ColourRampNode>();
        ramp->m_flags |= Core::BaseNode::kFlagActive;
        ramp->SetEndTime(100.0);
        ramp->m_rampTexture = MakeTexture(width, height, Pixels(width, height, white));
        m_node->m_videoSourceInput.Connect(ramp.get());
        m_ramps.push_back(std::move(ramp));
    }

    static std::vector<uint8_t> ReadGpuBuffer(Gpu::Buffer* buffer, uint32_t words)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(words) * 4);
        auto* staging = new D3D11::StructuredBuffer();
        if (staging->CreateStaging(words, 4)) {
            D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->CopyResource(staging->GetBuffer(), buffer);
            if (const void* data = staging->LockRead(true)) {
                std::memcpy(bytes.data(), data, bytes.size());
                staging->Unlock();
            }
        }
        staging->Release();
        return bytes;
    }

    uint32_t Frame()
    {
        m_manager->BeginFrame();
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->Submit(m_context, *m_manager);
        return m_manager->GetEffectDrawcallCount();
    }

    // One frame, then what it traced.
    Traced Trace()
    {
        Frame();
        Traced out;
        if (!m_node->GetPositions() || !m_node->GetLineIndices() || !m_node->GetLineDrawArguments()) {
            ADD_FAILURE() << "nothing generated";
            return out;
        }
        const std::vector<uint8_t> count = ReadBuffer(*m_node->GetVertexCountBuffer());
        std::memcpy(&out.m_vertexCount, count.data(), 4);
        const std::vector<uint8_t> arguments = ReadGpuBuffer(m_node->GetLineDrawArguments()->GetBuffer(),
                                                               m_node->GetLineDrawArguments()->GetDesc().ByteWidth / 4);
        std::memcpy(&out.m_drawIndexCount, arguments.data(), 4);
        uint32_t instances = 0;
        std::memcpy(&instances, arguments.data() + 4, 4);
        EXPECT_EQ(instances, 1u);
        const std::vector<uint8_t> positions = ReadBuffer(*m_node->GetPositions());
        const uint32_t kept = std::min(out.m_vertexCount, Node::kMaxVertices);
        out.m_positions.resize(static_cast<size_t>(kept) * 4);
        if (!out.m_positions.empty())
            std::memcpy(out.m_positions.data(), positions.data(), out.m_positions.size() * 4);
        const std::vector<uint8_t> indices = ReadGpuBuffer(m_node->GetLineIndices()->GetBuffer(), 2 * Node::kMaxLines);
        out.m_indices.resize(std::min(out.m_drawIndexCount, 2 * Node::kMaxLines));
        if (!out.m_indices.empty())
            std::memcpy(out.m_indices.data(), indices.data(), out.m_indices.size() * 4);
        return out;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Node> m_node;
    std::vector<std::unique_ptr<Fwd::ColourRampNode>> m_ramps;
    std::vector<D3D11::Texture*> m_textures;
    std::vector<D3D11::RenderTarget*> m_targets;
};

// The image position of a vertex, in pixels.
void ToPixels(const Traced& t, uint32_t v, float size, float& px, float& py)
{
    px = (t.m_positions[4 * v] + 1.0f) * 0.5f * size;
    py = (1.0f - t.m_positions[4 * v + 1]) * 0.5f * size;
}

TEST_F(LinesFromImageGpuTest, AWhiteDiscTracesOneClosedContourAtItsRadius)
{
    Source(64, 64, InDisc);
    const Traced t = Trace();
    ASSERT_GT(t.m_vertexCount, 40u);
    // The draw takes its count from the GPU: two indices per line, one line per vertex on a
    // closed contour. The CPU-side counts stay the fixed maxima.
    EXPECT_EQ(t.m_drawIndexCount, 2 * t.m_vertexCount);
    EXPECT_EQ(m_node->GetGeometry()->m_primitiveCount, 131072u);
    EXPECT_EQ(m_node->GetGeometry()->m_vertexCount, 65536u);
    EXPECT_EQ(m_node->GetGeometry()->m_topology, Fwd::BaseGeometry::kTopologyLineList);

    for (uint32_t v = 0; v < t.m_vertexCount; ++v) {
        float px = 0, py = 0;
        ToPixels(t, v, 64.0f, px, py);
        EXPECT_NEAR(std::hypot(px - 32.0f, py - 32.0f), kRadius, 1.0f) << v;
        EXPECT_EQ(t.m_positions[4 * v + 2], 0.0f);
        EXPECT_EQ(t.m_positions[4 * v + 3], 1.0f);
    }
    // Every vertex ends exactly two lines, and walking from vertex 0 visits them all.
    std::vector<std::vector<uint32_t>> neighbours(t.m_vertexCount);
    for (size_t i = 0; i + 1 < t.m_indices.size(); i += 2) {
        ASSERT_LT(t.m_indices[i], t.m_vertexCount);
        ASSERT_LT(t.m_indices[i + 1], t.m_vertexCount);
        neighbours[t.m_indices[i]].push_back(t.m_indices[i + 1]);
        neighbours[t.m_indices[i + 1]].push_back(t.m_indices[i]);
    }
    for (uint32_t v = 0; v < t.m_vertexCount; ++v)
        ASSERT_EQ(neighbours[v].size(), 2u) << v;
    std::vector<bool> seen(t.m_vertexCount, false);
    uint32_t previous = 0, current = 0, visited = 0;
    do {
        seen[current] = true;
        ++visited;
        const uint32_t next = neighbours[current][0] != previous || visited == 1 ? neighbours[current][0]
                                                                                 : neighbours[current][1];
        previous = current;
        current = next;
    } while (current != 0 && visited <= t.m_vertexCount);
    EXPECT_EQ(visited, t.m_vertexCount);

    // The fixed sizes let the cache hand back the same entries the next frame.
    using Kind = D3D11::RenderTargetCache;
    const size_t buffers = Cache()->GetEntries(Kind::kStructuredBuffers).size();
    const size_t textures = Cache()->GetEntries(Kind::kTextures).size();
    const size_t indices = Cache()->GetEntries(Kind::kIndexBuffers).size();
    Trace();
    EXPECT_EQ(Cache()->GetEntries(Kind::kStructuredBuffers).size(), buffers);
    EXPECT_EQ(Cache()->GetEntries(Kind::kTextures).size(), textures);
    EXPECT_EQ(Cache()->GetEntries(Kind::kIndexBuffers).size(), indices);
}

TEST_F(LinesFromImageGpuTest, PartialTilesStayUntraced)
{
    // A vertical edge between columns edge - 1 and edge, over the whole height.
    struct Case {
        uint32_t m_width, m_height, m_edge;
        uint32_t m_lines;
    };
    const Case cases[] = {
        {64, 64, 58, 63}, // inside the last whole tile
        {60, 64, 58, 0},  // in the partial column of tiles
        {60, 64, 50, 63}, // left of it
        {64, 60, 50, 55}, // the partial row of tiles is cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_width << " x " << c.m_height << " edge " << c.m_edge);
        m_node->m_videoSourceInput.DisconnectAll();
        const uint32_t edge = c.m_edge;
        Source(c.m_width, c.m_height, [edge](uint32_t x, uint32_t) { return x >= edge; });
        const Traced t = Trace();
        EXPECT_EQ(t.m_drawIndexCount, 2 * c.m_lines);
        EXPECT_EQ(t.m_vertexCount, c.m_lines ? c.m_lines + 1 : 0u);
        for (uint32_t v = 0; v < t.m_vertexCount; ++v) {
            const float x = (t.m_positions[4 * v] + 1.0f) * 0.5f * static_cast<float>(c.m_width);
            EXPECT_NEAR(x, static_cast<float>(edge), 1e-3f);
        }
    }
}

TEST_F(LinesFromImageGpuTest, TheLastSourceThatYieldsAnImageIsTraced)
{
    Fwd::VideoProcessingBaseNode empty; // no output image
    empty.m_flags |= Core::BaseNode::kFlagActive;
    empty.SetEndTime(100.0);
    auto black = [](uint32_t, uint32_t) { return false; };

    Source(64, 64, InDisc);
    m_node->m_videoSourceInput.Connect(&empty);
    EXPECT_GT(Trace().m_drawIndexCount, 0u) << "a source without image leaves the disc";

    m_node->m_videoSourceInput.DisconnectAll();
    Source(64, 64, InDisc);
    Source(64, 64, black);
    EXPECT_EQ(Trace().m_drawIndexCount, 0u) << "the black image comes last";

    m_node->m_videoSourceInput.DisconnectAll();
    Source(64, 64, black);
    Source(64, 64, InDisc);
    EXPECT_GT(Trace().m_drawIndexCount, 0u) << "the disc comes last";

    // No source at all: nothing kept, nothing drawn.
    m_node->m_videoSourceInput.DisconnectAll();
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_node->GetPositions(), nullptr);
    EXPECT_EQ(m_node->GetLineIndices(), nullptr);
}

TEST_F(LinesFromImageGpuTest, SmoothingZeroSkipsAndEachPassPullsVerticesTogether)
{
    Source(64, 64, InDisc);
    auto meanRadius = [](const Traced& t) {
        double sum = 0.0;
        for (uint32_t v = 0; v < t.m_vertexCount; ++v) {
            float px = 0, py = 0;
            ToPixels(t, v, 64.0f, px, py);
            sum += std::hypot(px - 32.0f, py - 32.0f);
        }
        return t.m_vertexCount ? sum / t.m_vertexCount : 0.0;
    };
    const Traced raw = Trace();
    EXPECT_EQ(m_node->GetSmoothPassesRun(), 0u);
    // Unsmoothed vertices lie on the lines between pixel centres.
    for (uint32_t v = 0; v < raw.m_vertexCount; ++v) {
        float px = 0, py = 0;
        ToPixels(raw, v, 64.0f, px, py);
        const float fx = std::abs(px - 0.5f - std::round(px - 0.5f));
        const float fy = std::abs(py - 0.5f - std::round(py - 0.5f));
        EXPECT_LT(std::min(fx, fy), 1e-3f) << v;
    }

    m_node->m_smoothIterations = 3;
    const Traced smooth = Trace();
    EXPECT_EQ(m_node->GetSmoothPassesRun(), 3u);
    ASSERT_EQ(smooth.m_vertexCount, raw.m_vertexCount);
    EXPECT_EQ(smooth.m_drawIndexCount, raw.m_drawIndexCount);
    // Smoothed vertices leave the lines between pixel centres.
    uint32_t moved = 0;
    for (uint32_t v = 0; v < smooth.m_vertexCount; ++v) {
        float px = 0, py = 0;
        ToPixels(smooth, v, 64.0f, px, py);
        const float fx = std::abs(px - 0.5f - std::round(px - 0.5f));
        const float fy = std::abs(py - 0.5f - std::round(py - 0.5f));
        moved += std::min(fx, fy) > 1e-3f ? 1 : 0;
        EXPECT_NEAR(std::hypot(px - 32.0f, py - 32.0f), kRadius, 1.5f) << v;
    }
    EXPECT_GT(moved, smooth.m_vertexCount / 2);
    // Averaging on a convex contour pulls it inwards, a little.
    EXPECT_LT(meanRadius(smooth), meanRadius(raw));
    EXPECT_GT(meanRadius(smooth), meanRadius(raw) - 0.5);
}

TEST_F(LinesFromImageGpuTest, MoreContourThanCapacityIsCutAtTheBuffers)
{
    // A 256 x 256 checkerboard crosses every one of its 130,560 sample edges and makes two
    // lines in each of its 65,025 cells: past both fixed capacities.
    Source(256, 256, [](uint32_t x, uint32_t y) { return (x + y) % 2 == 0; });
    const Traced t = Trace();
    EXPECT_GT(t.m_drawIndexCount, 0u);
    EXPECT_LE(t.m_drawIndexCount, 2 * Node::kMaxLines);
    EXPECT_EQ(t.m_drawIndexCount % 2, 0u);
    // Every vertex slot but the one that marks a missing vertex is used, and counted so.
    EXPECT_EQ(t.m_vertexCount, Node::kMaxVertices - 1);
    for (uint32_t index : t.m_indices)
        ASSERT_LT(index, Node::kMaxVertices - 1);
}

TEST_F(LinesFromImageGpuTest, TheContourIsDrawnIntoTheTarget)
{
    // Identity view and projection: the image's -1 .. 1 square fills the target, depth 0.5.
    Source(64, 64, InDisc);
    m_node->m_world.SetTranslation(0.0f, 0.0f, 0.5f);
    ASSERT_EQ(Frame(), 1u);
    Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(drawcall->m_indirectArguments, m_node->GetLineDrawArguments());
    EXPECT_STREQ(drawcall->m_techniqueName, "LinesDefault");
    EXPECT_EQ(drawcall->m_visible, 1);
    // Drawn in the transparent pass, as a blended material would be.
    drawcall->m_transparent = 1;
    // Unlit red, so that the lines show without lights.
    drawcall->m_lit = 0;
    drawcall->m_material.m_lit = 0;
    drawcall->m_material.m_alphaMode = 2;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::copy(red, red + 4, drawcall->m_material.m_colour);
    m_manager->PrepareDrawcalls(m_context);

    constexpr uint32_t kSize = 64;
    auto* target = new D3D11::RenderTarget();
    m_targets.push_back(target);
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
    target->Clear(0);
    ASSERT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, 1), 0u);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    const std::vector<float> f = ReadFloats(target->GetTexture()->GetTexture2D());
    ASSERT_GE(f.size(), kSize * kSize * 4u);

    uint32_t onRing = 0, offRing = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float* p = &f[(y * kSize + x) * 4];
            if (p[0] + p[1] + p[2] + p[3] <= 0.0f)
                continue;
            const float r = std::hypot(static_cast<float>(x) + 0.5f - 32.0f, static_cast<float>(y) + 0.5f - 32.0f);
            if (std::abs(r - kRadius) < 2.0f)
                ++onRing;
            else
                ++offRing;
        }
    // Most of the ring's ~125 pixels, and nothing away from it.
    EXPECT_GT(onRing, 80u);
    EXPECT_EQ(offRing, 0u);
}

TEST_F(LinesFromImageGpuTest, VisibleBelowTheThresholdHidesTheLines)
{
    Source(64, 64, InDisc);
    m_node->m_visible.m_value = 0.00005f;
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_visible, 0);
    EXPECT_EQ(m_context.m_visibleSwitch, 1) << "restored after the submission";
    m_node->m_visible.m_value = 0.0001f;
    ASSERT_EQ(Frame(), 1u);
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_visible, 1);
}

TEST_F(LinesFromImageGpuTest, AnImageTooLargeForTheWorkTexturesIsNotTraced)
{
    // 6,000 x 6,000 one-byte pixels: each 32-bit work texture would need 144,000,000 bytes.
    Gpu::Texture2DDesc desc;
    desc.Width = 6000;
    desc.Height = 6000;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* large = new D3D11::Texture();
    m_textures.push_back(large);
    ASSERT_TRUE(large->CreateFromDesc(desc, nullptr, 0, 0));
    ASSERT_GT(Node::WorkTextureBytes(6000, 6000), Node::kMaxTextureBytes);
    auto ramp = std::make_unique<Fwd::ColourRampNode>();
    ramp->m_flags |= Core::BaseNode::kFlagActive;
    ramp->SetEndTime(100.0);
    ramp->m_rampTexture = large;
    m_node->m_videoSourceInput.Connect(ramp.get());
    m_ramps.push_back(std::move(ramp));

    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(m_node->GetPositions(), nullptr);
    EXPECT_EQ(m_node->GetLineIndices(), nullptr);
    EXPECT_TRUE(Cache()->GetEntries(D3D11::RenderTargetCache::kTextures).empty());
}

} // namespace LinesFromImageGeometryNodeTests
