// The environment-map node: when its cube is rebuilt, what the cube holds (read back face
// by face from 32-texel cubes), how the mips are prefiltered, the generate job's priority,
// and what the node queues.
#include "FwdGpuTest.h"
#include "GBufferTestWriter.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/PlanarEnvmapNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyboxNode.h"
#include "fwd/VideoSourceNode.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace EnvironmentMapNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

using Rgba = std::array<float, 4>;
using Node = Fwd::EnvironmentMapNode;

constexpr uint32_t kCubeSize = 32;

void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

// A node that offers a cube, as a skybox does.
class CubeSourceNode : public Scenegraph::Node, public Fwd::EnvmapCubeSource {
public:
    D3D11::TextureArray* GetEnvmapSourceCube() const override { return m_cube; }
    bool IsEnvmapSourceDynamic() const override { return m_dynamic; }
    D3D11::TextureArray* m_cube = nullptr;
    bool m_dynamic = false;
};

// The Direct3D direction of a face texel (uv from the face's top-left corner).
std::array<float, 3> FaceDirection(uint32_t face, float u, float v)
{
    const float x = 2.0f * u - 1.0f;
    const float y = 2.0f * v - 1.0f;
    std::array<float, 3> d;
    switch (face) {
    case 0: d = {1.0f, -y, -x}; break;
    case 1: d = {-1.0f, -y, x}; break;
    case 2: d = {x, 1.0f, y}; break;
    case 3: d = {x, -1.0f, -y}; break;
    case 4: d = {x, -y, 1.0f}; break;
    default: d = {-x, -y, -1.0f}; break;
    }
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] / l, d[1] / l, d[2] / l};
}

class EnvironmentMapTest : public Orvane::Test::FwdGpuTest, public Fwd::ShaderTestHook {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_node = std::make_unique<Node>();
        m_node->SetEndTime(100.0);
        for (Scenegraph::Envelope* e : {&m_node->m_brightness, &m_node->m_specularAmount, &m_node->m_diffuseAmount,
                                        &m_node->m_sampleQuality, &m_node->m_maxInputBrightness})
            e->m_value = e->GetDefaultValue();
        // Cheap blurs: 8 samples.
        Set(m_node->m_sampleQuality, 0.0f);
        m_node->m_resolution = kCubeSize;
        m_layer.m_backgroundColour[0] = 0.25f;
        m_layer.m_backgroundColour[1] = 0.5f;
        m_layer.m_backgroundColour[2] = 0.75f;
        m_layer.m_backgroundColour[3] = 1.0f;
        BeginFrame();
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_manager->BeginFrame();
        m_node->m_imageInput.DisconnectAll();
        m_device->GetDeviceContext()->ClearState();
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        for (D3D11::TextureArray* array : m_arrays)
            array->Release();
        FwdGpuTest::TearDown();
    }
    void BeginFrame()
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_currentRenderLayer = &m_layer;
        m_context.m_time = m_context.m_globalTime = 1.0;
    }
    void Generate() { m_node->GetGenerateJob()->Execute(m_context, *m_manager); }

    D3D11::Texture* NewTexture(uint32_t width, uint32_t height, const std::vector<float>& texels)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc.Count = 1;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->CreateFromDesc(desc, texels.data(), width * 16, 0));
        m_textures.push_back(texture);
        return texture;
    }
    // A float cube whose texels encode their own direction: (d * 0.5 + 0.5, 1).
    D3D11::TextureArray* NewDirectionCube(uint32_t size)
    {
        std::vector<std::vector<float>> faces(6);
        const void* data[6];
        for (uint32_t f = 0; f < 6; ++f) {
            for (uint32_t y = 0; y < size; ++y)
                for (uint32_t x = 0; x < size; ++x) {
                    const auto d = FaceDirection(f, (x + 0.5f) / size, (y + 0.5f) / size);
                    faces[f].insert(faces[f].end(),
                                    {d[0] * 0.5f + 0.5f, d[1] * 0.5f + 0.5f, d[2] * 0.5f + 0.5f, 1.0f});
                }
            data[f] = faces[f].data();
        }
        Gpu::Texture2DDesc desc;
        desc.Width = size;
        desc.Height = size;
        desc.MipLevels = 1;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc.Count = 1;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = Gpu::RESOURCE_MISC_TEXTURECUBE;
        auto* cube = new D3D11::TextureArray();
        EXPECT_TRUE(cube->CreateFromDescPerSlice(desc, data, size * 16, 0));
        m_arrays.push_back(cube);
        return cube;
    }
    // Slice `face` of level `mip` of the node's cube as floats (four per texel).
    std::vector<float> Face(uint32_t face, uint32_t mip = 0)
    {
        D3D11::TextureArray* cube = m_node->GetCube();
        std::vector<float> floats;
        if (!cube)
            return floats;
        Gpu::Texture2DDesc desc = cube->GetDesc();
        desc.Width = std::max(1u, desc.Width >> mip);
        desc.Height = std::max(1u, desc.Height >> mip);
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* staging = nullptr;
        EXPECT_EQ(m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging), Gpu::S_OK);
        if (!staging)
            return floats;
        Gpu::Context* context = m_device->GetDeviceContext();
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, cube->GetTexture2D(), face * cube->GetMipLevels() + mip,
                                       nullptr);
        Gpu::MappedSubresource mapped;
        const bool wide = desc.Format == Gpu::FORMAT_R32G32B32A32_FLOAT;
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK) {
            for (uint32_t y = 0; y < desc.Height; ++y) {
                const auto* row = static_cast<const uint8_t*>(mapped.pData) + y * static_cast<size_t>(mapped.RowPitch);
                for (uint32_t x = 0; x < desc.Width * 4; ++x) {
                    if (wide) {
                        float f;
                        std::memcpy(&f, row + x * 4, 4);
                        floats.push_back(f);
                    } else {
                        floats.push_back(Core::HalfToFloat(reinterpret_cast<const uint16_t*>(row)[x]));
                    }
                }
            }
            context->Unmap(staging, 0);
        }
        staging->Release();
        return floats;
    }
    static Rgba At(const std::vector<float>& texels, uint32_t size, uint32_t x, uint32_t y)
    {
        const size_t i = (static_cast<size_t>(y) * size + x) * 4;
        if (i + 3 >= texels.size())
            return {-1, -1, -1, -1};
        return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
    }
    static void ExpectColour(const Rgba& actual, const Rgba& expected, const std::string& what, int channels = 4,
                             float tolerance = 2e-3f)
    {
        for (int c = 0; c < channels; ++c)
            EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
    int32_t IntParam(const char* semantic)
    {
        int32_t value = -1;
        D3D11::ShaderParam* p = m_node->GetActiveShader()->GetParameterBySemantic(semantic);
        if (p && p->GetVariable())
            p->GetVariable()->AsScalar()->GetInt(&value);
        return value;
    }

    // Shader events: the technique of every draw, with the blur source view and roughness.
    struct Draw {
        std::string technique;
        Gpu::ShaderResourceView* source;
        float roughness;
    };
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect || event.m_kind == Fwd::ShaderEvent::kDispatch)
            m_dispatches.push_back(m_technique);
        if (event.m_kind != Fwd::ShaderEvent::kDraw || event.m_shader != m_node->GetActiveShader())
            return;
        Draw draw{m_technique, nullptr, -1.0f};
        if (D3D11::ShaderParam* p = event.m_shader->GetParameterBySemantic("ENVMAPCUBEMAP"))
            draw.source = p->GetVariable()->AsShaderResource()->GetResource();
        if (D3D11::ShaderParam* p = event.m_shader->GetParameterBySemantic("ROUGHNESSLEVEL"))
            p->GetVariable()->AsScalar()->GetFloat(&draw.roughness);
        m_draws.push_back(draw);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_layer;
    std::unique_ptr<Node> m_node;
    std::vector<D3D11::Texture*> m_textures;
    std::vector<D3D11::TextureArray*> m_arrays;
    std::string m_technique;
    std::vector<Draw> m_draws;
    std::vector<std::string> m_dispatches;
};

TEST_F(EnvironmentMapTest, WithoutASourceTheFacesHoldTheClearColourAndOnlyRGBChangesRebuild)
{
    ASSERT_NE(m_node->GetActiveShader(), nullptr);
    for (const int32_t linear : {0, 1}) {
        SCOPED_TRACE(linear);
        m_manager->m_linearSpaceLighting = linear;
        Generate();
        ASSERT_NE(m_node->GetCube(), nullptr);
        const float g = linear ? 2.2f : 1.0f;
        const Rgba expected{std::pow(0.25f, g), std::pow(0.5f, g), std::pow(0.75f, g), 1.0f};
        for (uint32_t face = 0; face < 6; ++face)
            for (const uint32_t mip : {0u, 5u}) {
                const uint32_t size = kCubeSize >> mip;
                const std::vector<float> texels = Face(face, mip);
                ExpectColour(At(texels, size, 0, 0), expected, "corner", 4, 3e-3f);
                ExpectColour(At(texels, size, size / 2, size / 2), expected, "centre", 4, 3e-3f);
            }
    }

    struct Row {
        int channel;
        float delta;
        bool rebuilds;
    };
    const Row rows[] = {{0, 0.00005f, false}, {1, 0.0002f, true}, {2, -0.0002f, true}, {3, 0.5f, false}};
    m_manager->m_linearSpaceLighting = 0;
    Generate();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        const uint32_t builds = m_node->GetBuildCount();
        D3D11::TextureArray* cube = m_node->GetCube();
        m_layer.m_backgroundColour[row.channel] += row.delta;
        Generate();
        EXPECT_EQ(m_node->GetBuildCount(), builds + (row.rebuilds ? 1u : 0u));
        // A rebuild borrows the cube it gave back: same cache key, no new allocation.
        EXPECT_EQ(m_node->GetCube(), cube);
        // Nothing changed: the cube stays.
        Generate();
        EXPECT_EQ(m_node->GetBuildCount(), builds + (row.rebuilds ? 1u : 0u));
    }
    // Without a layer the colour is transparent black.
    m_context.m_currentRenderLayer = nullptr;
    Generate();
    ExpectColour(At(Face(4), kCubeSize, 3, 3), {0, 0, 0, 0}, "no layer");
}

TEST_F(EnvironmentMapTest, TheInputClampAndTheResolutionRebuildAndTheClampLimitsTheImage)
{
    // A bright flat image, clamped to 2 before it is mapped.
    m_node->SetImage(NewTexture(8, 4, std::vector<float>(8 * 4 * 4, 5.0f)));
    m_node->SetImageSourceMapping(Node::kEquirectangular);
    Set(m_node->m_maxInputBrightness, 2.0f);
    Generate();
    Generate(); // the first build came from a new source: one more
    ExpectColour(At(Face(0), kCubeSize, 7, 9), {2.0f, 2.0f, 2.0f, 5.0f}, "clamped");

    struct Row {
        float maxInput;
        int32_t resolution;
        bool rebuilds;
    };
    const Row rows[] = {{2.005f, 32, false}, {2.02f, 32, true}, {2.02f, 16, true}, {2.02f, 16, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        const uint32_t builds = m_node->GetBuildCount();
        Set(m_node->m_maxInputBrightness, row.maxInput);
        m_node->m_resolution = row.resolution;
        Generate();
        EXPECT_EQ(m_node->GetBuildCount(), builds + (row.rebuilds ? 1u : 0u));
        ASSERT_NE(m_node->GetCube(), nullptr);
        EXPECT_EQ(m_node->GetCube()->GetWidth(), static_cast<uint32_t>(row.resolution));
    }
    // The scene's pre-pass queues the generate job of an enabled node only.
    EXPECT_TRUE(m_node->IsActive(m_context, *m_manager));
    ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
    EXPECT_EQ(*m_manager->m_preRenderJobs.At(0), m_node->GetGenerateJob());
    BeginFrame();
    m_node->m_enabled = 0;
    EXPECT_FALSE(m_node->IsActive(m_context, *m_manager));
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
}

TEST_F(EnvironmentMapTest, BlurSampleCountsFollowTheSampleQuality)
{
    struct Row {
        float quality;
        int32_t samples, root;
    };
    const Row rows[] = {{0.0f, 8, 4}, {0.05f, 12, 4}, {0.09f, 23, 4}, {0.1f, 25, 5}, {1.0f, 256, 16}, {10.0f, 1024, 32}};
    m_node->m_resolution = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quality);
        Set(m_node->m_sampleQuality, row.quality);
        const uint32_t builds = m_node->GetBuildCount();
        Generate();
        EXPECT_EQ(m_node->GetBuildCount(), builds + 1) << "a new sample count rebuilds";
        EXPECT_EQ(IntParam("NUMBLURSAMPLES"), row.samples);
        EXPECT_EQ(IntParam("NUMBLURSAMPLESQSRT"), row.root);
    }
}

TEST_F(EnvironmentMapTest, MipsBelowTheTopAreBlurredFromAtMostMipSix)
{
    m_node->m_resolution = 512;
    Fwd::BaseShader::SetTestHook(this);
    Generate();
    Fwd::BaseShader::SetTestHook(nullptr);
    D3D11::TextureArray* cube = m_node->GetCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetMipLevels(), 10u);
    EXPECT_EQ(cube->GetWidth(), 512u);
    // The flat fill, then one draw per mip below the top.
    ASSERT_EQ(m_draws.size(), 10u);
    EXPECT_EQ(m_draws[0].technique, "RenderFlatColourToEnvmap");
    const auto& views = cube->GetLevelShaderViews();
    for (uint32_t i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_draws[i].technique, i <= 2 ? "BlurCubemapBoxFilter" : "BlurCubemap");
        EXPECT_EQ(m_draws[i].source, *views.At(std::min(i - 1, 6u)));
        EXPECT_FLOAT_EQ(m_draws[i].roughness, static_cast<float>(i) / 10.0f);
    }
    // The blurred mips of a flat colour keep it.
    ExpectColour(At(Face(2, 9), 1, 0, 0), {0.25f, 0.5f, 0.75f, 1.0f}, "mip 9", 4, 3e-3f);
    EXPECT_EQ(Node::MipCount(1), 1u);
    EXPECT_EQ(Node::MipCount(255), 8u);
}

TEST_F(EnvironmentMapTest, EquirectangularImageOfSixRegionsGivesTheFaceCentreColours)
{
    // Each texel is coloured by the axis its direction is closest to.
    const Rgba axisColours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                 {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    constexpr uint32_t w = 128;
    constexpr uint32_t h = 64;
    std::vector<float> texels;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float longitude = ((x + 0.5f) / w - 0.5f) * 2.0f * 3.14159265f;
            const float latitude = (0.5f - (y + 0.5f) / h) * 3.14159265f;
            const float d[3] = {std::sin(longitude) * std::cos(latitude), std::sin(latitude),
                                std::cos(longitude) * std::cos(latitude)};
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (std::fabs(d[a]) > std::fabs(d[axis]))
                    axis = a;
            const Rgba& c = axisColours[axis * 2 + (d[axis] < 0.0f ? 1 : 0)];
            texels.insert(texels.end(), c.begin(), c.end());
        }
    m_node->SetImage(NewTexture(w, h, texels));
    m_node->SetImageSourceMapping(Node::kEquirectangular);
    Generate();
    ASSERT_NE(m_node->GetCube(), nullptr);
    EXPECT_EQ(m_node->GetCube()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
    for (uint32_t face = 0; face < 6; ++face)
        ExpectColour(At(Face(face), kCubeSize, kCubeSize / 2, kCubeSize / 2), axisColours[face],
                     "face " + std::to_string(face));

    // The same image and mapping keep the cube; another mapping gives it back.
    const uint32_t builds = m_node->GetBuildCount();
    m_node->SetImageSourceMapping(Node::kEquirectangular);
    EXPECT_NE(m_node->GetCube(), nullptr);
    Generate();
    EXPECT_EQ(m_node->GetBuildCount(), builds);
    m_node->SetImageSourceMapping(Node::kSpherical);
    EXPECT_EQ(m_node->GetCube(), nullptr);
    Generate();
    EXPECT_EQ(m_node->GetBuildCount(), builds + 1);
}

TEST_F(EnvironmentMapTest, ACubeSourceIsCopiedTexelForTexelInTheDirect3DLayout)
{
    // Reading a cube with the direction of each of its own texels gives the texel back: the
    // GL cube lookups agree with the faces' Direct3D layout (row 0 at the top).
    CubeSourceNode source;
    source.SetEndTime(100.0);
    source.m_cube = NewDirectionCube(kCubeSize);
    m_node->m_imageInput.Connect(&source);
    Fwd::BaseShader::SetTestHook(this);
    Generate();
    Fwd::BaseShader::SetTestHook(nullptr);
    ASSERT_FALSE(m_draws.empty());
    EXPECT_EQ(m_draws[0].technique, "RenderCubemapToEnvmap");
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<float> texels = Face(face);
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {kCubeSize - 1, 0}, {5, 20}, {31, 31}}) {
            const auto d = FaceDirection(face, (x + 0.5f) / kCubeSize, (y + 0.5f) / kCubeSize);
            ExpectColour(At(texels, kCubeSize, x, y), {d[0] * 0.5f + 0.5f, d[1] * 0.5f + 0.5f, d[2] * 0.5f + 0.5f, 1},
                         "face " + std::to_string(face) + " texel " + std::to_string(x) + "," + std::to_string(y),
                         4, 4e-3f);
        }
    }
    // A static source that keeps its cube keeps ours (after the one more build that follows
    // every build from a changed source); a dynamic one rebuilds every frame.
    Generate();
    const uint32_t builds = m_node->GetBuildCount();
    Generate();
    EXPECT_EQ(m_node->GetBuildCount(), builds);
    source.m_dynamic = true;
    Generate();
    Generate();
    EXPECT_EQ(m_node->GetBuildCount(), builds + 2);
    m_node->m_imageInput.DisconnectAll();
}

TEST_F(EnvironmentMapTest, AVideoSourceRebuildsOnEveryNewFrameAndOnceMoreAfterItStops)
{
    Fwd::VideoSourceNode video;
    video.SetEndTime(100.0);
    const std::vector<float> red(4 * 4 * 4, 0.0f);
    D3D11::Texture* frame = NewTexture(4, 4, red);
    video.SetFrame(frame, true);
    EXPECT_EQ(video.GetOutputTexture(), frame);
    EXPECT_TRUE(video.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    EXPECT_EQ(video.GetTypeId() % 3391, 0u);
    m_node->m_imageInput.Connect(&video);

    std::vector<uint32_t> builds;
    const bool newFrames[] = {true, true, true, false, false, false};
    for (const bool isNew : newFrames) {
        video.SetFrame(frame, isNew);
        Generate();
        builds.push_back(m_node->GetBuildCount());
    }
    EXPECT_EQ(builds, (std::vector<uint32_t>{1, 2, 3, 4, 4, 4}));
    m_node->m_imageInput.DisconnectAll();
}

TEST_F(EnvironmentMapTest, AVideoSourceShowsItsFrameUntilAProcessingOutputExists)
{
    Fwd::VideoSourceNode video;
    EXPECT_EQ(video.GetOutputTexture(), nullptr);
    D3D11::Texture* frame = NewTexture(4, 4, std::vector<float>(4 * 4 * 4, 1.0f));
    video.SetFrame(frame, true);
    EXPECT_TRUE(video.HasNewFrame());
    EXPECT_EQ(video.GetOutputTexture(), frame);
    video.m_outputCopy = Cache()->LockRenderTarget(4, 4, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    ASSERT_NE(video.m_outputCopy, nullptr);
    EXPECT_EQ(video.GetOutputTexture(), video.m_outputCopy->GetTexture());
    // An inactive source gives its outputs back and shows its frame again.
    video.OnInactive();
    EXPECT_EQ(video.m_outputCopy, nullptr);
    EXPECT_EQ(video.GetOutputTexture(), frame);
    video.SetFrame(frame, false);
    EXPECT_FALSE(video.HasNewFrame());
}

TEST_F(EnvironmentMapTest, CubeSourcesRaiseTheGenerateJobPriority)
{
    CubeSourceNode skybox;
    Node other;
    Fwd::VideoSourceNode video;
    for (Scenegraph::BaseNode* node : std::initializer_list<Scenegraph::BaseNode*>{&skybox, &other, &video})
        node->SetEndTime(100.0);

    struct Row {
        Scenegraph::BaseNode* source;
        bool enabled;
        int32_t priority;
    };
    const Row rows[] = {{nullptr, true, 99}, {&video, true, 99}, {&skybox, true, 7000},
                        {&skybox, false, 99}, {&other, true, 7000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        m_node->m_imageInput.DisconnectAll();
        if (row.source) {
            row.source->m_enabled = row.enabled ? 1 : 0;
            m_node->m_imageInput.Connect(row.source);
        }
        BeginFrame();
        m_node->Submit(m_context, *m_manager);
        EXPECT_EQ(m_node->GetGenerateJob()->GetPriority(), row.priority);
    }
    m_node->m_imageInput.DisconnectAll();
}

TEST_F(EnvironmentMapTest, SkyboxAndEnvironmentMapFeedEachOther)
{
    // Each accepts the other as its image, and a sky raises the generate job like any cube source.
    Fwd::SkyboxNode sky;
    EXPECT_TRUE(sky.GetImageInput().AcceptsType(Fwd::EnvironmentMapNode::kTypeId));
    EXPECT_TRUE(m_node->m_imageInput.AcceptsType(Fwd::SkyboxNode::kTypeId));
    sky.SetEndTime(100.0);
    m_node->m_imageInput.Connect(&sky);
    BeginFrame();
    m_node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_node->GetGenerateJob()->GetPriority(), Fwd::EnvmapGenerateJob::kCubeSourcePriority);
    sky.m_enabled = 0;
    BeginFrame();
    m_node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_node->GetGenerateJob()->GetPriority(), Fwd::EnvmapGenerateJob::kPriority);
    m_node->m_imageInput.DisconnectAll();

    // The sky takes the generated cube of an active environment map, nothing from others.
    Generate();
    ASSERT_NE(m_node->GetCube(), nullptr);
    EXPECT_EQ(Fwd::EnvironmentMapNode::CubeForSkybox(m_node.get(), m_context), m_node->GetCube());
    EXPECT_EQ(Fwd::EnvironmentMapNode::CubeForSkybox(&sky, m_context), nullptr);
    EXPECT_EQ(Fwd::EnvironmentMapNode::CubeForSkybox(nullptr, m_context), nullptr);
    m_node->m_enabled = 0;
    EXPECT_EQ(Fwd::EnvironmentMapNode::CubeForSkybox(m_node.get(), m_context), nullptr);
    m_node->m_enabled = 1;
}

TEST_F(EnvironmentMapTest, SubmissionPublishesTheEntryAndQueuesTheApplyOnlyAfterPassMinusFive)
{
    Set(m_node->m_brightness, 0.5f);
    m_node->m_applyMode = Node::kRefraction;

    // Without pass -5 only the generate job is queued, and it still builds the cube.
    m_node->Submit(m_context, *m_manager);
    ASSERT_EQ(m_context.m_envmaps.GetCount(), 1u);
    const Fwd::EnvmapEntry* entry = *m_context.m_envmaps.At(0);
    EXPECT_EQ(entry->m_node, m_node.get());
    EXPECT_FLOAT_EQ(entry->m_brightness, 0.5f);
    EXPECT_EQ(entry->m_mode, 1);
    ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
    EXPECT_EQ(*m_manager->m_preRenderJobs.At(0), m_node->GetGenerateJob());
    m_manager->RunPreRenderJobs(m_context);
    EXPECT_NE(m_node->GetCube(), nullptr);

    BeginFrame();
    Fwd::RenderPass* pass = m_manager->GetRenderPass(-5);
    m_node->Submit(m_context, *m_manager);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*pass->m_postJobs.At(0), m_node->GetRenderJob());

    // A disabled node queues nothing; an inactive one gives its cube back.
    BeginFrame();
    m_node->m_enabled = 0;
    m_node->Submit(m_context, *m_manager);
    EXPECT_EQ(m_context.m_envmaps.GetCount(), 0u);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    m_node->OnInactive();
    EXPECT_EQ(m_node->GetCube(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Application over a test G-buffer: a 64 x 64 floor seen from above by an orthographic
// camera; the left half drawn with material 0, the right half with material 1.
// ---------------------------------------------------------------------------------------

constexpr uint32_t kLayerSize = 64;

class EnvironmentMapApplyTest : public Orvane::Test::FwdGpuTest, public Fwd::ShaderTestHook {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->m_deferredShading = 1;
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = Fwd::PixelRect{0, 0, kLayerSize, kLayerSize};
        m_context.m_viewportRect = m_context.m_outputRect;
        m_context.m_time = m_context.m_globalTime = 1.0;
        // View: right +x, up +z, forward -y, eye at (0, 10, 0); orthographic over -4..4.
        const float view[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 10, 1}};
        const float projection[4][4] = {{0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1.0f / 20.0f, 0},
                                        {0, 0, -1.0f / 20.0f, 1}};
        std::memcpy(m_context.m_view.m, view, sizeof(view));
        std::memcpy(m_context.m_projection.m, projection, sizeof(projection));
        m_context.m_eyePosition = Core::Vector3(0.0f, 10.0f, 0.0f);
        m_context.UpdateViewProjectionMatrices();
        m_layer = new Fwd::RenderLayer();
        m_layer->m_deferred = 1;
        m_layer->m_useLighting = 1;
        m_layer->m_backgroundColour[0] = m_layer->m_backgroundColour[1] = m_layer->m_backgroundColour[2] = 0.5f;
        m_manager->m_usedLayers.PushBack(m_layer);
        m_context.m_currentRenderLayer = m_layer;
        m_renderer = new Fwd::DeferredRenderer();

        m_node = std::make_unique<Node>();
        m_node->SetEndTime(100.0);
        for (Scenegraph::Envelope* e : {&m_node->m_brightness, &m_node->m_specularAmount, &m_node->m_diffuseAmount,
                                        &m_node->m_sampleQuality, &m_node->m_maxInputBrightness})
            e->m_value = e->GetDefaultValue();
        Set(m_node->m_brightness, 1.0f);
        Set(m_node->m_sampleQuality, 0.0f);
        m_node->m_resolution = 16;

        // Object 3 drew material 0, object 38 material 1.
        const int32_t objects[2] = {3, 38};
        for (int i = 0; i < 2; ++i) {
            m_owners[i].SetEndTime(100.0);
            m_elements[i].m_ownerNode = &m_owners[i];
            m_elements[i].m_objectState.m_objectIndex = objects[i];
            m_elements[i].m_drawState.m_materialIndex = i;
            m_manager->m_allElements.PushBack(&m_elements[i]);
        }
        PrepareFloor();
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_manager->m_allElements.Clear();
        m_manager->m_usedLayers.Clear();
        m_node->m_objectsInput.DisconnectAll();
        m_node.reset();
        m_layer->m_materialParametersBuffer = nullptr;
        m_layer->ReleaseTargets();
        m_layer->ReleaseGBuffer();
        delete m_layer;
        if (m_materials)
            m_materials->Release();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        delete m_renderer;
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    void PrepareFloor()
    {
        std::vector<Fwd::GBufferTestValue> values(kLayerSize * kLayerSize);
        for (uint32_t y = 0; y < kLayerSize; ++y)
            for (uint32_t x = 0; x < kLayerSize; ++x) {
                Fwd::GBufferTestValue v = Orvane::Test::MakeGBufferValue(0.8f, 0.6f, 0.4f, true);
                v.m_normal[0] = 0.0f;
                v.m_normal[1] = 1.0f;
                v.m_normal[2] = 0.0f;
                v.m_specular[0] = 0.0f;
                v.m_specular[1] = 0.3f;
                v.m_specular[2] = 0.5f;
                v.m_materialIndex = x < kLayerSize / 2 ? 0 : 1;
                v.m_depth = 9.0f / 20.0f;
                values[y * kLayerSize + x] = v;
            }
        const float background[4] = {0, 0, 0, 0};
        Orvane::Test::WriteTestGBuffer(*m_device, *m_layer, kLayerSize, 1, values, float(kLayerSize),
                                       float(kLayerSize), background);
        Fwd::MaterialProperties materials[2] = {};
        m_materials = new D3D11::StructuredBuffer();
        ASSERT_TRUE(m_materials->Create(2, sizeof(Fwd::MaterialProperties), false, false, materials));
        m_layer->m_materialParametersBuffer = m_materials;
        m_device->SetViewportRect(0, 0, 4 * kLayerSize, 3 * kLayerSize);
        m_renderer->GenerateTileLists(m_context);
        ASSERT_NE(m_layer->m_tileInfoBuffer, nullptr);
        ASSERT_NE(m_layer->m_msaaLightingBuffer, nullptr);
    }
    // Red, green and blue of the lighting buffer at a pixel.
    std::array<float, 3> Lighting(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y)
    {
        const uint32_t element = Fwd::GetLightingElement(0, Fwd::GetTilePixelIndex(x, y, kLayerSize / 8),
                                                         kLayerSize * kLayerSize);
        uint32_t w[2] = {};
        if (bytes.size() >= (element + 1) * 8u)
            std::memcpy(w, bytes.data() + element * 8u, 8);
        return {Core::HalfToFloat(uint16_t(w[0] & 0xFFFF)), Core::HalfToFloat(uint16_t(w[1] & 0xFFFF)),
                Core::HalfToFloat(uint16_t(w[0] >> 16))};
    }
    // Builds the cube, clears the lighting and applies; the lighting buffer's bytes.
    std::vector<uint8_t> Apply()
    {
        m_node->Generate(m_context);
        EXPECT_NE(m_node->GetCube(), nullptr);
        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        m_dispatches.clear();
        Fwd::BaseShader::SetTestHook(this);
        m_node->GetRenderJob()->Execute(m_context, *m_manager);
        Fwd::BaseShader::SetTestHook(nullptr);
        return ReadBuffer(*m_layer->m_msaaLightingBuffer);
    }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect && event.m_shader == m_node->GetActiveShader())
            m_dispatches.push_back(m_technique);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    D3D11::StructuredBuffer* m_materials = nullptr;
    std::unique_ptr<Node> m_node;
    Scenegraph::Node m_owners[2];
    Fwd::EffectRenderElement m_elements[2];
    std::string m_technique;
    std::vector<std::string> m_dispatches;
};

TEST_F(EnvironmentMapApplyTest, AReflectionChangesOnlyThePixelsOfTheConnectedObjects)
{
    struct Row {
        Scenegraph::BaseNode* connected;
        bool left, right;
    };
    const Row rows[] = {{nullptr, true, true}, {&m_owners[0], true, false}, {&m_owners[1], false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        m_node->m_objectsInput.DisconnectAll();
        if (row.connected)
            m_node->m_objectsInput.Connect(row.connected);
        const std::vector<uint8_t> bytes = Apply();
        EXPECT_EQ(m_dispatches, (std::vector<std::string>{"AnalyseTiles", "ApplyEnvmapReflection"}));
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{5, 7}, {30, 60}, {33, 2}, {63, 40}}) {
            const bool affected = x < kLayerSize / 2 ? row.left : row.right;
            const auto light = Lighting(bytes, x, y);
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (affected) {
                // A grey environment of 0.5 on an albedo of (0.8, 0.6, 0.4), specularity 0.5.
                EXPECT_NEAR(light[0], 0.5f * 0.5f + 0.5f * 0.8f, 0.02f);
                EXPECT_NEAR(light[2], 0.5f * 0.5f + 0.5f * 0.4f, 0.02f);
            } else {
                EXPECT_EQ(light, (std::array<float, 3>{0, 0, 0}));
            }
        }
    }
}

TEST_F(EnvironmentMapApplyTest, ApplyModesPickTheirKernelAndModeThreeAppliesNothing)
{
    const std::pair<int32_t, const char*> modes[] = {
        {Node::kRefraction, "ApplyEnvmapRefraction"}, {Node::kDirectMapping, "ApplyEnvmapAsMapping"}, {3, nullptr}};
    for (const auto& [mode, technique] : modes) {
        SCOPED_TRACE(mode);
        m_node->m_applyMode = mode;
        const std::vector<uint8_t> bytes = Apply();
        std::vector<std::string> expected{"AnalyseTiles"};
        if (technique)
            expected.push_back(technique);
        EXPECT_EQ(m_dispatches, expected);
        const auto light = Lighting(bytes, 10, 10);
        if (technique) {
            EXPECT_GT(light[0], 0.1f);
        } else {
            EXPECT_EQ(light, (std::array<float, 3>{0, 0, 0}));
        }
    }
    // Without a cube nothing runs.
    m_node->OnInactive();
    m_dispatches.clear();
    m_node->m_applyMode = Node::kReflection;
    Fwd::BaseShader::SetTestHook(this);
    m_node->Apply(m_context, *m_manager);
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_TRUE(m_dispatches.empty());
}

TEST_F(EnvironmentMapApplyTest, TheObjectMaskSetsBitIndexModThirtyTwo)
{
    Fwd::EffectRenderElement more[3];
    const int32_t indices[3] = {37, 255, 256};
    for (int i = 0; i < 3; ++i) {
        more[i].m_ownerNode = &m_owners[0];
        more[i].m_objectState.m_objectIndex = indices[i];
        m_manager->m_allElements.PushBack(&more[i]);
    }
    Scenegraph::Node unused;
    EXPECT_EQ(Node::ComputeObjectMask(m_node->m_objectsInput, *m_manager), ~0u);
    m_node->m_objectsInput.Connect(&unused);
    EXPECT_EQ(Node::ComputeObjectMask(m_node->m_objectsInput, *m_manager), 0u);
    m_node->m_objectsInput.Connect(&m_owners[0]);
    // 3, 37 -> 5, 255 -> 31; 256 sets nothing.
    EXPECT_EQ(Node::ComputeObjectMask(m_node->m_objectsInput, *m_manager), (1u << 3) | (1u << 5) | (1u << 31));
    // A node recorded as the drawing node's source counts as it.
    m_node->m_objectsInput.DisconnectAll();
    Scenegraph::Node source;
    m_owners[1].m_sourceNodeLink = &source;
    m_node->m_objectsInput.Connect(&source);
    EXPECT_EQ(Node::ComputeObjectMask(m_node->m_objectsInput, *m_manager), 1u << (38 % 32));
    m_owners[1].m_sourceNodeLink = nullptr;
    m_node->m_objectsInput.DisconnectAll();
    m_manager->m_allElements.Clear();
}

// ---------------------------------------------------------------------------------------
// The planar environment map over the same floor.
// ---------------------------------------------------------------------------------------

class PlanarEnvmapApplyTest : public EnvironmentMapApplyTest {
protected:
    void SetUp() override
    {
        EnvironmentMapApplyTest::SetUp();
        m_planar = std::make_unique<Fwd::PlanarEnvmapNode>();
        m_planar->SetEndTime(100.0);
        Set(m_planar->m_brightness, 1.0f);
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        // Queued jobs are given back before their node goes.
        m_manager->BeginFrame();
        m_planar->m_objectsInput.DisconnectAll();
        m_planar.reset();
        if (m_custom)
            m_custom->Release();
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        EnvironmentMapApplyTest::TearDown();
    }
    D3D11::Texture* NewImage(uint32_t width, uint32_t height, const Rgba& colour)
    {
        std::vector<float> texels;
        for (uint32_t i = 0; i < width * height; ++i)
            texels.insert(texels.end(), colour.begin(), colour.end());
        Gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.SampleDesc.Count = 1;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->CreateFromDesc(desc, texels.data(), width * 16, 0));
        m_textures.push_back(texture);
        return texture;
    }
    std::vector<uint8_t> ApplyPlanar()
    {
        m_layer->m_msaaLightingBuffer->ClearUAV(0);
        m_draws = 0;
        m_dispatches.clear();
        m_sampler = nullptr;
        Fwd::BaseShader::SetTestHook(this);
        m_planar->GetJob()->Execute(m_context, *m_manager);
        Fwd::BaseShader::SetTestHook(nullptr);
        return ReadBuffer(*m_layer->m_msaaLightingBuffer);
    }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_shader != m_planar->GetActiveShader())
            return;
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_technique = std::string(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDraw && m_technique == "DownsampleEnvmap")
            ++m_draws;
        if (event.m_kind == Fwd::ShaderEvent::kDispatchIndirect) {
            m_dispatches.push_back(m_technique);
            if (D3D11::ShaderParam* p = event.m_shader->GetParameterByName("EnvmapTextureSampler"))
                m_sampler = p->GetVariable()->AsSampler()->GetSampler(0);
        }
    }

    std::unique_ptr<Fwd::PlanarEnvmapNode> m_planar;
    std::vector<D3D11::Texture*> m_textures;
    Fwd::BaseShader* m_custom = nullptr;
    uint32_t m_draws = 0;
    Gpu::SamplerState* m_sampler = nullptr;
};

TEST_F(PlanarEnvmapApplyTest, TheImageLightsOnlyTheConnectedObjectsThroughTheWrapSampler)
{
    ASSERT_NE(m_planar->GetActiveShader(), nullptr);
    m_planar->SetImage(NewImage(4, 4, {1.0f, 0.5f, 0.25f, 1.0f}));
    m_planar->m_wrapU = 5; // acts as 1
    m_planar->m_wrapV = 2;
    m_planar->m_objectsInput.Connect(&m_owners[0]);
    const std::vector<uint8_t> bytes = ApplyPlanar();
    EXPECT_EQ(m_dispatches, (std::vector<std::string>{"AnalyseTiles", "ApplyEnvmap"}));
    EXPECT_EQ(Fwd::PlanarEnvmapNode::SamplerEntry(1, 2), 27u);
    EXPECT_EQ(Fwd::PlanarEnvmapNode::SamplerEntry(5, 6), 27u);
    EXPECT_EQ(m_sampler, m_manager->GetSamplerState(27));
    // The image times the albedo (0.8, 0.6, 0.4) on the left half only.
    const auto left = Lighting(bytes, 10, 20);
    EXPECT_NEAR(left[0], 0.8f, 0.01f);
    EXPECT_NEAR(left[1], 0.3f, 0.01f);
    EXPECT_NEAR(left[2], 0.1f, 0.01f);
    EXPECT_EQ(Lighting(bytes, 50, 20), (std::array<float, 3>{0, 0, 0}));
}

TEST_F(PlanarEnvmapApplyTest, TheMipChainHasEightLevelsFrom256Texels)
{
    struct Row {
        uint32_t width, height, levels;
    };
    const Row rows[] = {{255, 1024, 1}, {256, 256, 8}, {1024, 255, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        m_planar->SetImage(NewImage(row.width, row.height, {0.5f, 0.5f, 0.5f, 1.0f}));
        ApplyPlanar();
        EXPECT_EQ(m_draws, row.levels);
        EXPECT_EQ(Fwd::PlanarEnvmapNode::MipLevelsFor(row.width, row.height), row.levels);
    }
}

TEST_F(PlanarEnvmapApplyTest, NoLayerNoPassMinusFiveOrNoSourceMeansNoWork)
{
    m_planar->SetImage(NewImage(4, 4, {1, 1, 1, 1}));
    // Submission queues the job after pass -5 only.
    m_planar->Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    Fwd::RenderPass* pass = m_manager->GetRenderPass(-5);
    m_planar->Submit(m_context, *m_manager);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*pass->m_postJobs.At(0), m_planar->GetJob());

    m_manager->m_usedLayers.Clear();
    ApplyPlanar();
    EXPECT_EQ(m_draws, 0u);
    EXPECT_TRUE(m_dispatches.empty());
    m_manager->m_usedLayers.PushBack(m_layer);
    m_planar->SetImage(nullptr);
    ApplyPlanar();
    EXPECT_TRUE(m_dispatches.empty());
}

TEST_F(PlanarEnvmapApplyTest, WithoutDownsamplingTheSourceIsApplied)
{
    // The built-in effect without its downsampling technique.
    const char* text = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Fwd::FindBuiltInEffectSource("PlanarEnvmapShader", &text, &size));
    std::string source(text, size);
    const size_t start = source.find("technique11 DownsampleEnvmap");
    const size_t end = source.find("technique11 AnalyseTiles");
    ASSERT_NE(start, std::string::npos);
    source.erase(start, end - start);
    m_custom = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("nodownsample.fx", source.data(), source.size(), *m_custom));
    m_planar->m_customShader = m_custom;
    m_planar->SetImage(NewImage(4, 4, {1.0f, 1.0f, 1.0f, 1.0f}));
    const std::vector<uint8_t> bytes = ApplyPlanar();
    EXPECT_EQ(m_draws, 0u);
    const auto light = Lighting(bytes, 40, 40);
    EXPECT_NEAR(light[0], 0.8f, 0.01f);
    EXPECT_NEAR(light[2], 0.4f, 0.01f);
}

} // namespace EnvironmentMapNodeTests
