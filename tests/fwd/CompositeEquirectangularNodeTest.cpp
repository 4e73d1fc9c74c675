// The composite equirectangular node: the drawcall it records (sort bias, colour, technique,
// the queued face copy), the cube array its job fills from the six face images, and the
// pictures its effect draws, read back from a float target.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Half.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CompositeEquirectangularNode.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/Image2DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace CompositeEquirectangularNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

using Rgba = std::array<float, 4>;
using Node = Fwd::CompositeEquirectangularNode;

constexpr uint32_t kSize = 33; // odd: the centre and the edge middles are pixels

// Texel colours of the six inputs, in input order -X, +X, -Y, +Y, -Z, +Z.
const uint32_t kInputTexels[Node::kFaceCount] = {0xFF00FF00u, 0xFF0000FFu, 0xFF00FFFFu,
                                                 0xFFFF0000u, 0xFFFFFF00u, 0xFFFF00FFu};

Rgba Unpack(uint32_t texel)
{
    return {static_cast<float>(texel & 0xFF) / 255.0f, static_cast<float>((texel >> 8) & 0xFF) / 255.0f,
            static_cast<float>((texel >> 16) & 0xFF) / 255.0f, static_cast<float>(texel >> 24) / 255.0f};
}

void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

const Fwd::EffectDrawcallParameter* FindParameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    for (uint32_t i = 0; i < drawcall.m_parameters.GetCount(); ++i)
        if (drawcall.m_parameters.At(i)->m_name == name)
            return drawcall.m_parameters.At(i);
    return nullptr;
}

// An effect without "CopyTargetToFace".
constexpr const char* kNoCopyEffect = R"(
float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 PS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 CubeToPanorama { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL);
    SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";

class CompositeEquirectangularTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_node = std::make_unique<Node>();
        for (Scenegraph::Envelope* envelope : {&m_node->m_colourR, &m_node->m_colourG, &m_node->m_colourB,
                                               &m_node->m_colourA, &m_node->m_alpha, &m_node->m_fishEyeAngle,
                                               &m_node->m_alphaSortBias})
            envelope->m_value = envelope->GetDefaultValue();
        m_node->m_blendMode = 1;
    }
    void TearDown() override
    {
        // Queued jobs are given back before their node goes.
        m_manager->BeginFrame();
        for (auto& source : m_sources)
            source->GetVideoNodeInput().DisconnectAll();
        for (uint32_t i = 0; i < Node::kFaceCount; ++i)
            m_node->GetFaceInput(static_cast<Node::Face>(i)).DisconnectAll();
        m_device->GetDeviceContext()->ClearState();
        m_node.reset();
        m_sources.clear();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        if (m_custom)
            m_custom->Release();
        FwdGpuTest::TearDown();
    }
    D3D11::Texture* NewTexture(uint32_t size, uint32_t texel)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = size;
        desc.Height = size;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        const std::vector<uint32_t> texels(static_cast<size_t>(size) * size, texel);
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->CreateFromDesc(desc, texels.data(), size * 4, 0));
        m_textures.push_back(texture);
        return texture;
    }
    // Connects an image source of `size` flat-coloured texels to every input but `skip`.
    void ConnectFaces(uint32_t size, int skip = -1)
    {
        for (uint32_t i = 0; i < Node::kFaceCount; ++i) {
            if (static_cast<int>(i) == skip)
                continue;
            auto source = std::make_unique<Fwd::Image2DNode>();
            source->m_imageTexture = NewTexture(size, kInputTexels[i]);
            source->SetEndTime(100.0);
            m_node->GetFaceInput(static_cast<Node::Face>(i)).Connect(source.get());
            m_sources.push_back(std::move(source));
        }
    }
    void Submit()
    {
        m_manager->BeginFrame();
        m_manager->m_linearSpaceLighting = m_linear;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.UpdateViewProjectionMatrices();
        m_device->SetViewportRect(0, 0, kSize, kSize);
        m_node->Submit(m_context, *m_manager);
        m_manager->PrepareDrawcalls(m_context);
    }
    Fwd::EffectDrawcall& OnlyDrawcall()
    {
        EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
        return *m_manager->GetEffectDrawcallAt(0);
    }
    // One frame: submission, the face copy, then the drawcall into a cleared float target.
    std::vector<float> Draw()
    {
        Submit();
        m_node->GetJob()->Execute(m_context, *m_manager);
        D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        frame->Clear(0);
        D3D11::RenderTarget* targets[1] = {frame};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        OnlyDrawcall().Render(m_context, *m_manager, 1);
        m_device->PopRenderTargets();
        m_device->GetDeviceContext()->ClearState();
        std::vector<float> pixels = ReadFloats(frame->GetTexture()->GetTexture2D());
        Cache()->UnlockRenderTarget(frame);
        return pixels;
    }
    // Drawcalls blend with the render manager's states, which write the layer's coverage
    // into alpha: pictures compare red, green and blue.
    static void ExpectPixel(const Rgba& actual, const Rgba& expected, const char* what)
    {
        ExpectColour(actual, expected, what, 3);
    }
    static float Brightness(const Rgba& pixel) { return pixel[0] + pixel[1] + pixel[2]; }
    static Rgba At(const std::vector<float>& pixels, uint32_t x, uint32_t y)
    {
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    static void ExpectColour(const Rgba& actual, const Rgba& expected, const char* what, int channels = 4)
    {
        constexpr float tolerance = 2e-3f;
        for (int c = 0; c < channels; ++c)
            EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
    // Slice `slice` of the node's cube array as floats (four per texel).
    std::vector<float> Slice(uint32_t slice)
    {
        D3D11::TextureArray* cube = m_node->GetCubeArray();
        Gpu::Texture2DDesc desc = cube->GetDesc();
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* staging = nullptr;
        EXPECT_EQ(m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging), Gpu::S_OK);
        std::vector<float> floats;
        if (!staging)
            return floats;
        Gpu::Context* context = m_device->GetDeviceContext();
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, cube->GetTexture2D(), slice * cube->GetMipLevels(),
                                       nullptr);
        Gpu::MappedSubresource mapped;
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK) {
            for (uint32_t y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                    y * static_cast<size_t>(mapped.RowPitch));
                for (uint32_t x = 0; x < desc.Width * 4; ++x)
                    floats.push_back(Core::HalfToFloat(row[x]));
            }
            context->Unmap(staging, 0);
        }
        staging->Release();
        return floats;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Node> m_node;
    std::vector<std::unique_ptr<Fwd::Image2DNode>> m_sources;
    std::vector<D3D11::Texture*> m_textures;
    Fwd::BaseShader* m_custom = nullptr;
    int32_t m_linear = 0; // the render manager's linear-lighting flag for the frame
};

TEST_F(CompositeEquirectangularTest, SubmissionRecordsSortBiasColourTechniqueAndTheFaceCopy)
{
    struct Row {
        int32_t blendMode, background, mode;
        float alpha;
        Rgba colour;
        float sortOffset;
        const char* technique;
    };
    const Row rows[] = {
        {1, 0, 0, 0.5f, {1, 1, 1, 0.5f}, 3.0f, "CubeToPanorama"},
        {7, 1, 1, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}, 3.0f + 1e8f, "CubeToFishEye"},
        {9, 0, 2, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}, 3.0f, nullptr},
    };
    Set(m_node->m_alphaSortBias, 3.0f);
    Set(m_node->m_fishEyeAngle, 180.0f);
    m_node->m_invertX = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.blendMode);
        m_node->m_blendMode = row.blendMode;
        m_node->m_setAsBackground = row.background;
        m_node->m_mode = row.mode;
        Set(m_node->m_alpha, row.alpha);
        const int32_t draws = m_context.m_drawCounter;
        Submit();
        const Fwd::EffectDrawcall& drawcall = OnlyDrawcall();
        EXPECT_FLOAT_EQ(drawcall.m_sortOffset, row.sortOffset);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(drawcall.m_material.m_colour[c], row.colour[c]) << "colour " << c;
        EXPECT_EQ(drawcall.m_material.m_blendMode, row.blendMode);
        if (row.technique)
            EXPECT_STREQ(drawcall.m_techniqueName, row.technique);
        else
            EXPECT_EQ(drawcall.m_techniqueName, nullptr);
        EXPECT_EQ(drawcall.m_ownerNode, m_node.get());
        EXPECT_EQ(drawcall.m_boundsTest, 0);
        ASSERT_NE(FindParameter(drawcall, "INVERTX"), nullptr);
        EXPECT_EQ(FindParameter(drawcall, "INVERTX")->m_int, 1);
        ASSERT_NE(FindParameter(drawcall, "FISHEYEANGLE"), nullptr);
        EXPECT_FLOAT_EQ(FindParameter(drawcall, "FISHEYEANGLE")->m_values[0], 3.14159265f);
        EXPECT_EQ(m_context.m_drawCounter, draws + 1);
        ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
        EXPECT_EQ(*m_manager->m_preRenderJobs.At(0), m_node->GetJob());
        EXPECT_EQ(m_node->GetJob()->GetPriority(), 25000);
    }
    // A disabled node records nothing.
    m_node->m_enabled = 0;
    Submit();
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
}

TEST_F(CompositeEquirectangularTest, FaceCopyKeepsTheTopLeftOfLargerImagesAndZeroBeyondSmallerOnes)
{
    // An 8-texel slice from 4-texel images: the top-left quarter holds the image, the rest
    // is transparent black; the unconnected +Y input leaves only its slice empty.
    m_node->m_faceSize = 8;
    ConnectFaces(4, Node::kPositiveY);
    Submit();
    m_node->GetJob()->Execute(m_context, *m_manager);
    ASSERT_NE(m_node->GetCubeArray(), nullptr);
    EXPECT_EQ(m_node->GetCubeArray()->GetWidth(), 8u);
    const uint32_t inputOfSlice[6] = {Node::kPositiveX, Node::kNegativeX, Node::kPositiveY,
                                      Node::kNegativeY, Node::kPositiveZ, Node::kNegativeZ};
    for (uint32_t h = 0; h < 6; ++h) {
        SCOPED_TRACE(h);
        const std::vector<float> slice = Slice(h);
        ASSERT_EQ(slice.size(), 8u * 8u * 4u);
        const Rgba colour = h == 2 ? Rgba{0, 0, 0, 0} : Unpack(kInputTexels[inputOfSlice[h]]);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const Rgba expected = x < 4 && y < 4 ? colour : Rgba{0, 0, 0, 0};
                const float* t = &slice[(y * 8 + x) * 4];
                ExpectColour({t[0], t[1], t[2], t[3]}, expected, "slice texel");
            }
    }
    // The next run gives the array back before borrowing again.
    const uint64_t locked = Cache()->GetLockedMemorySizeKB();
    m_node->GetJob()->Execute(m_context, *m_manager);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), locked);
}

TEST_F(CompositeEquirectangularTest, FaceSizeIsNotClampedAndAMissingCopyClearsTheArray)
{
    m_custom = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("nocopy.fx", kNoCopyEffect, std::strlen(kNoCopyEffect), *m_custom));
    // A reused array first holds another user's texels.
    D3D11::TextureArray* stale = Cache()->LockTextureArray(16, 16, 6, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                           Gpu::FORMAT_R16G16B16A16_FLOAT, true, 1, false, 0, 0);
    ASSERT_NE(stale, nullptr);
    for (uint32_t h = 0; h < 6; ++h)
        (*stale->GetSliceRenderTargets().At(h))->Clear(0xFFFFFFFFu);
    Cache()->UnlockTextureArray(stale);
    m_node->SetCustomEffect(m_custom);
    m_node->m_faceSize = 16;
    ConnectFaces(16);
    Submit();
    m_node->GetJob()->Execute(m_context, *m_manager);
    ASSERT_EQ(m_node->GetCubeArray(), stale);
    for (uint32_t h = 0; h < 6; ++h)
        for (float value : Slice(h))
            ASSERT_EQ(value, 0.0f) << "slice " << h;

    // Sizes beyond the cameras' 4096 limit and below their 64 pass as given.
    m_node->m_faceSize = 2048;
    m_node->GetJob()->Execute(m_context, *m_manager);
    ASSERT_NE(m_node->GetCubeArray(), nullptr);
    EXPECT_EQ(m_node->GetCubeArray()->GetWidth(), 2048u);
}

TEST_F(CompositeEquirectangularTest, PanoramaFillsTheTargetWithTheFacesInTheirDirections)
{
    m_node->m_faceSize = 8;
    ConnectFaces(8, Node::kPositiveY);
    m_node->m_mode = Node::kModeEquirectangular;
    m_node->m_invertX = 1;
    m_node->m_invertY = 0;
    std::vector<float> pixels = Draw();
    const Rgba nothing = {0, 0, 0, 0};
    ExpectPixel(At(pixels, kSize / 2, kSize / 2), Unpack(kInputTexels[Node::kPositiveZ]), "centre");
    ExpectPixel(At(pixels, kSize / 4, kSize / 2), Unpack(kInputTexels[Node::kNegativeX]), "quarter width");
    ExpectPixel(At(pixels, 3 * kSize / 4, kSize / 2), Unpack(kInputTexels[Node::kPositiveX]), "three quarters");
    ExpectPixel(At(pixels, kSize / 2, 0), Unpack(kInputTexels[Node::kNegativeY]), "top edge");
    // The bottom edge looks up, where the unconnected input left its slice empty.
    ExpectPixel(At(pixels, kSize / 2, kSize - 1), nothing, "bottom edge");

    m_node->m_invertY = 1;
    pixels = Draw();
    ExpectPixel(At(pixels, kSize / 2, 0), nothing, "top edge, inverted");
    ExpectPixel(At(pixels, kSize / 2, kSize - 1), Unpack(kInputTexels[Node::kNegativeY]), "bottom edge, inverted");
}

TEST_F(CompositeEquirectangularTest, TheTransformPlacesThePictureInScreenCoordinates)
{
    m_node->m_faceSize = 8;
    ConnectFaces(8);
    m_node->m_mode = Node::kModeFishEye;
    m_node->m_invertX = 0;
    // "Position X" 0.5, "Scale X" and "Scale Y" 0.5: the right half, the middle half of the height.
    m_node->m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    m_node->m_world.SetTranslation(0.5f, 0.0f, 0.0f);
    const std::vector<float> pixels = Draw();
    for (uint32_t y = 0; y < kSize; y += 4)
        for (uint32_t x = 0; x < kSize; x += 4) {
            const bool inside = x > kSize / 2 + 1 && y > kSize / 4 + 1 && y < 3 * kSize / 4 - 1;
            const bool outside = x < kSize / 2 - 1 || y < kSize / 4 - 1 || y > 3 * kSize / 4 + 1;
            if (inside)
                EXPECT_GT(Brightness(At(pixels, x, y)), 0.5f) << x << ", " << y;
            if (outside)
                EXPECT_EQ(Brightness(At(pixels, x, y)), 0.0f) << x << ", " << y;
        }
    // Fisheye 180: the middle of the quad's right edge looks along +X, its centre along +Z.
    ExpectPixel(At(pixels, kSize - 1, kSize / 2), Unpack(kInputTexels[Node::kPositiveX]), "right edge");
    ExpectPixel(At(pixels, 3 * kSize / 4, kSize / 2), Unpack(kInputTexels[Node::kPositiveZ]), "quad centre");
}

TEST_F(CompositeEquirectangularTest, TheDrawStateColourTintsAndLinearLightingRaisesToTwoPointTwo)
{
    m_node->m_faceSize = 8;
    ConnectFaces(8);
    Set(m_node->m_colourR, 0.5f);
    const Rgba centre = Unpack(kInputTexels[Node::kPositiveZ]); // (1, 0, 1)
    for (int32_t linear : {0, 1}) {
        SCOPED_TRACE(linear);
        m_linear = linear;
        const std::vector<float> pixels = Draw();
        const float red = linear ? std::pow(0.5f * centre[0], 2.2f) : 0.5f * centre[0];
        ExpectPixel(At(pixels, kSize / 2, kSize / 2), {red, centre[1], centre[2], 1.0f}, "centre");
    }
}

} // namespace CompositeEquirectangularNodeTests
