// The skybox node: its cube rendered face by face from the node's position (read back from
// 32-pixel cubes), the image fill, the cube blur, stereo cubes, and the visible sky drawcall.
#include "fwd/SkyboxNode.h"

#include "Core/Math/Half.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace SkyboxNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kEdge = 32;
using Colour = std::array<float, 4>;

// A flat red, opaque, depth-tested.
const char* const kRedSource =
    "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
    "RasterizerState NoCull { CullMode = None; };\n"
    "DepthStencilState Depth { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS; };\n"
    "float4 FillVS(float3 position : POSITION) : SV_Position "
    "{ return mul(float4(position, 1.0), WorldViewProjection); }\n"
    "float4 FillPS() : SV_Target { return float4(1.0, 0.0, 0.0, 1.0); }\n"
    "technique11 Fill { pass P0 { SetRasterizerState(NoCull); SetDepthStencilState(Depth, 0); "
    "SetVertexShader(CompileShader(vs_5_0, FillVS())); SetPixelShader(CompileShader(ps_5_0, FillPS())); } }\n";

// A child that records an opaque quad drawcall at a fixed world placement, and counts its
// updates.
class QuadChild : public Scenegraph::Node {
public:
    QuadChild() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        ++m_submits;
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = "Fill";
        drawcall->m_transparent = 0;
        drawcall->m_boundsTest = 0;
        drawcall->m_objectState.m_transform.m_world = m_placement;
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    Core::Matrix4 m_placement;
    int m_submits = 0;
};

// Empties the manager's frame lists and unbinds the GPU state before the test's nodes,
// whose jobs and geometries they hold, go.
class FrameEnd {
public:
    explicit FrameEnd(Fwd::RenderManager* manager) : m_manager(manager) {}
    ~FrameEnd()
    {
        m_manager->BeginFrame();
        D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearState();
    }

private:
    Fwd::RenderManager* m_manager;
};

class SkyboxTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_red = new Fwd::BaseShader();
        EXPECT_TRUE(m_red->CreateFromSource("red.fx", kRedSource, std::strlen(kRedSource), nullptr, nullptr, 0))
            << m_red->GetErrorText();
        m_quad = Fwd::CreateQuadGeometry(false, false, false);
        m_manager = new Fwd::RenderManager();
        m_child.m_geometry = m_quad;
        m_child.m_effect = m_red;
        // The upper half of a square on the plane z = 10: x -5..5, y 1..5.
        m_child.m_placement = Core::Matrix4::Scaling(5.0f, 2.0f, 1.0f);
        m_child.m_placement.SetTranslation(0.0f, 3.0f, 10.0f);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        m_quad->Release();
        m_red->Release();
        for (D3D11::RenderTarget* image : m_images)
            Cache()->UnlockRenderTarget(image);
        FwdGpuTest::TearDown();
    }

    // One frame: the node is traversed, the manager prepares and runs its pre-render jobs.
    void RunFrame(Fwd::SkyboxNode& sky)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, 64, 64};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.AccumulatedSamples() = 0;
        m_context.m_view = m_view;
        m_context.m_cameraNode = m_camera;
        m_context.m_projection = Core::Matrix4::PerspectiveFov(1.5f, 1.0f, 0.1f, 100.0f);
        m_context.UpdateViewProjectionMatrices();
        for (int i = 0; i < 4; ++i)
            m_context.m_backgroundColour[i] = kClear[i];
        sky.EvaluateEnvelopes(m_context, 1.0, 0);
        sky.Update(nullptr, &m_context, m_manager);
        m_manager->PrepareDrawcalls(m_context);
        m_manager->RunPreRenderJobs(m_context);
    }

    Fwd::SkyboxNode& MakeSky(Fwd::SkyboxNode& sky)
    {
        sky.SetEndTime(1000.0);
        sky.m_resolution = kEdge;
        return sky;
    }

    // An image whose upper half is `top` and lower half `bottom` (32 x 32, RGBA8).
    Core::BaseTexture* Image(uint32_t top, uint32_t bottom)
    {
        D3D11::RenderTarget* image = Cache()->LockRenderTarget(32, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_images.push_back(image);
        image->Clear(top);
        if (bottom != top) {
            // The lower half through a viewport-sized clear of a second target and a copy.
            D3D11::RenderTarget* lower = Cache()->LockRenderTarget(32, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
            lower->Clear(bottom);
            Gpu::Box box{0, 16, 0, 32, 32, 1};
            m_device->GetDeviceContext()->CopySubresourceRegion(image->GetTexture()->GetTexture2D(), 0, 0, 16, 0,
                                                                lower->GetTexture()->GetTexture2D(), 0, &box);
            Cache()->UnlockRenderTarget(lower);
        }
        return image->GetTexture();
    }

    // Face k of a cube as float RGBA, row 0 at the top.
    std::vector<float> Face(D3D11::TextureArray* cube, uint32_t face)
    {
        std::vector<float> out;
        if (!cube)
            return out;
        Gpu::Texture2DDesc desc = cube->GetDesc();
        desc.ArraySize = 1;
        desc.MipLevels = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* staging = nullptr;
        Gpu::Device* device = m_device->GetDevice();
        Gpu::Context* context = m_device->GetDeviceContext();
        if (device->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
            return out;
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, cube->GetTexture2D(), face * cube->GetMipLevels(),
                                       nullptr);
        Gpu::MappedSubresource mapped;
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            for (uint32_t y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(mapped.pData) +
                                                                    static_cast<size_t>(y) * mapped.RowPitch);
                for (uint32_t x = 0; x < desc.Width * 4; ++x)
                    out.push_back(Core::HalfToFloat(row[x]));
            }
            context->Unmap(staging, 0);
        }
        staging->Release();
        return out;
    }
    // A half-float target as float RGBA, row 0 at the top.
    static std::vector<float> FloatPixels(const D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        std::vector<float> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = Core::HalfToFloat(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        return out;
    }
    static Colour At(const std::vector<float>& face, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kEdge + x) * 4;
        if (i + 3 >= face.size())
            return {-1, -1, -1, -1};
        return {face[i], face[i + 1], face[i + 2], face[i + 3]};
    }
    static bool Near(const Colour& a, const Colour& b, float tolerance = 0.02f)
    {
        for (int i = 0; i < 4; ++i)
            if (std::fabs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }
    const Fwd::EffectDrawcall* Tagged(const Fwd::SkyboxNode& sky, int32_t tag) const
    {
        for (uint32_t i = 0; i < m_manager->GetEffectDrawcallCount(); ++i) {
            const Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(i);
            if (drawcall->m_ownerNode == &sky && drawcall->m_tag == tag)
                return drawcall;
        }
        return nullptr;
    }

    static constexpr Colour kClear{0.0f, 0.0f, 0.25f, 1.0f};
    static constexpr Colour kRed{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Colour kGreen{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Colour kBlue{0.0f, 0.0f, 1.0f, 1.0f};

    Fwd::BaseShader* m_red = nullptr;
    Fwd::BaseGeometry* m_quad = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Core::Matrix4 m_view;
    Core::BaseNode* m_camera = nullptr;
    QuadChild m_child;
    std::vector<D3D11::RenderTarget*> m_images;
};

} // namespace

TEST(SkyboxNodeMath, TypeEnvelopesAndFaceTables)
{
    Fwd::SkyboxNode sky;
    EXPECT_EQ(sky.GetTypeId(), 3u * 3323u);
    EXPECT_TRUE(sky.IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_EQ(sky.GetJob()->GetPriority(), 5000);
    Scenegraph::Envelope* envelopeBuffer[64];
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 64);
    sky.GetEnvelopes(envelopes);
    const struct {
        const char* name;
        float value;
    } tail[] = {{"Brightness", 1},  {"Dual Paraboloid Brightness", 1},  {"Size", 500},
                {"Blur Amount", 0}, {"Dual Paraboloid Blur Amount", 0}, {"Source Scale X", 1},
                {"Source Scale Y", 1}};
    ASSERT_GE(envelopes.GetCount(), 7u);
    const uint32_t first = envelopes.GetCount() - 7;
    for (uint32_t i = 0; i < 7; ++i) {
        const Scenegraph::Envelope* envelope = envelopes.At(first + i);
        EXPECT_STREQ(envelope->m_name, tail[i].name);
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), tail[i].value) << tail[i].name;
    }
    Core::NodeInput* inputBuffer[16];
    Scenegraph::InputList inputs(inputBuffer, 16);
    sky.GetInputs(inputs);
    ASSERT_GT(inputs.GetCount(), 0u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Skybox Image");
    EXPECT_EQ(sky.m_imageSourceMapping, 1);
    EXPECT_EQ(sky.m_resolution, 1024);
    EXPECT_EQ(sky.m_dynamic, 1);
    EXPECT_EQ(sky.m_renderSkybox, 1);
    EXPECT_EQ(sky.m_lockToCamera, 0);

    // Each face looks along its axis with a right-handed-free, orthonormal frame.
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < 6; ++k) {
        const Core::Matrix4 r = Fwd::SkyboxNode::FaceRotation(k);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r.m[2][c], directions[k][c]) << k;
    }
    const Core::Matrix4 p = Fwd::SkyboxNode::FaceProjection();
    EXPECT_FLOAT_EQ(p.m[2][2], 1.00004f);
    EXPECT_FLOAT_EQ(p.m[3][2], -0.200008f);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
}

TEST_F(SkyboxTest, AChildOnPlusZAppearsUprightInFaceFourAndTheCubeIsReusedNextFrame)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.AddChild(&m_child);
    RunFrame(sky);
    ASSERT_NE(sky.GetCubeMap(), nullptr);
    EXPECT_EQ(sky.GetCubeMap()->GetWidth(), static_cast<uint32_t>(kEdge));
    EXPECT_EQ(sky.GetCubeMap()->GetDesc().ArraySize, 6u);
    EXPECT_EQ(sky.GetRightCubeMap(), nullptr);
    EXPECT_EQ(m_child.m_submits, 1);

    const std::vector<float> front = Face(sky.GetCubeMap(), 4);
    EXPECT_TRUE(Near(At(front, 16, 10), kRed)) << At(front, 16, 10)[0];
    EXPECT_TRUE(Near(At(front, 16, 22), kClear));
    EXPECT_TRUE(Near(At(front, 2, 10), kClear));
    for (uint32_t k : {0u, 1u, 2u, 3u, 5u}) {
        const std::vector<float> other = Face(sky.GetCubeMap(), k);
        EXPECT_TRUE(Near(At(other, 16, 16), kClear)) << k;
    }

    // The next frame borrows the same cube: the cache keys do not change.
    D3D11::TextureArray* first = sky.GetCubeMap();
    const size_t cached = Cache()->GetEntries(D3D11::RenderTargetCache::kTextureArrays).size();
    RunFrame(sky);
    EXPECT_EQ(sky.GetCubeMap(), first);
    EXPECT_EQ(Cache()->GetEntries(D3D11::RenderTargetCache::kTextureArrays).size(), cached);
    sky.RemoveAllChildren();
}

TEST_F(SkyboxTest, BlurAboveOneThousandthBorrowsASecondCube)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.AddChild(&m_child);
    const uint64_t cubeBytes = 8ull * kEdge * kEdge * 6;
    const struct {
        float amount;
        uint64_t extra;
    } cases[] = {{0.0f, 0}, {0.001f, 0}, {0.0011f, cubeBytes}};
    uint64_t plain = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        sky.GetBlurAmountEnvelope().SetDefaultValue(c.amount);
        Cache()->PushAllocTally();
        RunFrame(sky);
        const uint64_t tally = Cache()->PopAllocTally();
        if (c.amount == 0.0f)
            plain = tally;
        EXPECT_EQ(tally, plain + c.extra);
        ASSERT_NE(sky.GetCubeMap(), nullptr);
    }
    // Blurred, the red edge spreads into the clear colour below it.
    sky.GetBlurAmountEnvelope().SetDefaultValue(0.5f);
    RunFrame(sky);
    const Colour edge = At(Face(sky.GetCubeMap(), 4), 16, 16);
    EXPECT_GT(edge[0], 0.02f);
    EXPECT_LT(edge[0], 0.98f);
    sky.RemoveAllChildren();
}

TEST_F(SkyboxTest, ImageFillFollowsTheMappingAndBrightnessZeroLeavesItOut)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.m_imageSourceMapping = Fwd::SkyboxNode::kMappingEquirectangular;
    sky.SetImage(Image(0xFF00FF00u, 0xFF0000FFu)); // green above, blue below
    sky.AddChild(&m_child);
    RunFrame(sky);
    ASSERT_NE(Tagged(sky, Fwd::SkyboxNode::kTagImageFill), nullptr);
    // Up is green, down is blue; the child still covers the upper front.
    EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 2), 16, 16), kGreen));
    EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 3), 16, 16), kBlue));
    const std::vector<float> front = Face(sky.GetCubeMap(), 4);
    EXPECT_TRUE(Near(At(front, 16, 10), kRed));
    EXPECT_TRUE(Near(At(front, 16, 28), kBlue));

    sky.GetImageBrightnessEnvelope().SetDefaultValue(0.0f);
    RunFrame(sky);
    EXPECT_EQ(Tagged(sky, Fwd::SkyboxNode::kTagImageFill), nullptr);
    const std::vector<float> dark = Face(sky.GetCubeMap(), 4);
    EXPECT_TRUE(Near(At(dark, 16, 10), kRed));
    EXPECT_TRUE(Near(At(dark, 16, 28), kClear));
    EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 2), 16, 16), kClear));
    sky.RemoveAllChildren();
}

TEST_F(SkyboxTest, StereoRendersTwoCubesAndTheSecondEyeReadsTheLowerHalf)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.m_stereoscopic = 1;
    sky.m_imageSourceMapping = Fwd::SkyboxNode::kMappingEquirectangular;
    sky.SetImage(Image(0xFF00FF00u, 0xFF0000FFu));
    RunFrame(sky);
    ASSERT_NE(sky.GetCubeMap(), nullptr);
    ASSERT_NE(sky.GetRightCubeMap(), nullptr);
    EXPECT_NE(sky.GetCubeMap(), sky.GetRightCubeMap());
    // Straight ahead sits halfway down each eye's half.
    EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 4), 16, 16), kGreen));
    EXPECT_TRUE(Near(At(Face(sky.GetRightCubeMap(), 4), 16, 16), kBlue));
    const Fwd::EffectDrawcall* visible = Tagged(sky, Fwd::SkyboxNode::kTagVisibleSky);
    ASSERT_NE(visible, nullptr);
    ASSERT_EQ(visible->m_passTechniqueCount, 2u);
    EXPECT_STREQ(visible->m_passTechniques[0].m_technique->GetName(), "RenderStereoSkybox");
    EXPECT_STREQ(visible->m_passTechniques[1].m_technique->GetName(), "RenderStereoSkyboxGBuffer");
}

TEST_F(SkyboxTest, TheColourPassShowsTheCubeUprightAroundTheCamera)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.AddChild(&m_child);
    RunFrame(sky);
    ASSERT_NE(sky.GetCubeMap(), nullptr);

    // The colour pass of the scene's own layer, looking along +z with the faces' projection:
    // the sky samples the cube through GL cube sampling and shows face 4 as it was drawn.
    Fwd::RenderLayer sceneLayer;
    D3D11::RenderTarget* target = Cache()->LockRenderTarget(kEdge, kEdge, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::DepthStencil* depth = Cache()->LockDepthStencil(kEdge, kEdge, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    ASSERT_NE(target, nullptr);
    target->Clear(0xFF000000u);
    m_device->GetDeviceContext()->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH, 1.0f, 0);
    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, depth, false));
    m_context.m_currentRenderLayer = &sceneLayer;
    m_context.m_view = Core::Matrix4();
    m_context.m_projection = Fwd::SkyboxNode::FaceProjection();
    m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kEdge, kEdge};
    m_context.UpdateViewProjectionMatrices();
    EXPECT_EQ(m_manager->BuildBufferedDrawcallList(m_context, 0), 1u); // the sky, not the child
    m_manager->RenderBufferedDrawcalls(m_context, 0);
    m_device->PopRenderTargets();
    m_context.m_currentRenderLayer = nullptr;

    const std::vector<float> view = FloatPixels(target);
    EXPECT_TRUE(Near(At(view, 16, 10), kRed));
    EXPECT_TRUE(Near(At(view, 16, 22), kClear));
    Cache()->UnlockRenderTarget(target);
    Cache()->UnlockDepthStencil(depth);
    sky.RemoveAllChildren();
}

TEST_F(SkyboxTest, TheImageBlurFillsATargetOfTwiceTheResolutionUntilTheImageChanges)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.m_resolution = 16;
    sky.m_imageSourceMapping = Fwd::SkyboxNode::kMappingEquirectangular;
    sky.SetImage(Image(0xFF00FF00u, 0xFF00FF00u));
    RunFrame(sky);
    EXPECT_EQ(sky.GetBlurredImage(), nullptr); // no image blur asked for

    sky.GetImageBlurAmountEnvelope().SetDefaultValue(0.05f);
    RunFrame(sky);
    D3D11::RenderTarget* blurred = sky.GetBlurredImage();
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->GetWidth(), 32u);
    EXPECT_EQ(blurred->GetHeight(), 32u);
    EXPECT_EQ(blurred->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R16G16B16A16_FLOAT));
    // A blur of one colour is that colour, and the fill reads the blurred image.
    EXPECT_TRUE(Near(At(FloatPixels(blurred), 16, 16), kGreen));
    const std::vector<float> front = Face(sky.GetCubeMap(), 4);
    EXPECT_TRUE(Near(At(front, 0, 0), kGreen)); // the whole face is green
    RunFrame(sky);
    EXPECT_EQ(sky.GetBlurredImage(), blurred); // unchanged: kept

    // A new image gives the blurred one back; an inactive node gives back everything.
    sky.SetImage(Image(0xFF0000FFu, 0xFF0000FFu));
    EXPECT_EQ(sky.GetBlurredImage(), nullptr);
    RunFrame(sky);
    EXPECT_NE(sky.GetBlurredImage(), nullptr);
    sky.OnInactive();
    EXPECT_EQ(sky.GetBlurredImage(), nullptr);
    EXPECT_EQ(sky.GetCubeMap(), nullptr);
    EXPECT_EQ(sky.GetSourceTexture(), nullptr);
}

// The node that stands for an environment map in the source-cube test, and its cube.
Scenegraph::Node g_environmentSource;
D3D11::TextureArray* g_environmentCube = nullptr;

D3D11::TextureArray* EnvironmentCube(Core::BaseNode* node, Fwd::RenderContext&)
{
    return node == &g_environmentSource ? g_environmentCube : nullptr;
}

TEST_F(SkyboxTest, AnEnvironmentMapSourceFillsTheCubeFaceForFace)
{
    // The source cube: green on +Z, blue elsewhere.
    g_environmentCube = Cache()->LockTextureArray(8, 8, 6, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                  Gpu::FORMAT_R16G16B16A16_FLOAT, true, 1, false, 0, 0);
    ASSERT_NE(g_environmentCube, nullptr);
    for (uint32_t k = 0; k < 6; ++k) {
        const float colour[4] = {0.0f, k == 4 ? 1.0f : 0.0f, k == 4 ? 0.0f : 1.0f, 1.0f};
        m_device->GetDeviceContext()->ClearRenderTargetView(
            (*g_environmentCube->GetSliceRenderTargets().At(k))->GetView(), colour);
    }
    Fwd::SkyboxNode::SetSourceCubeQuery(&EnvironmentCube);
    {
        Fwd::SkyboxNode sky;
        FrameEnd frameEnd(m_manager);
        MakeSky(sky);
        sky.GetImageInput().Connect(&g_environmentSource);
        RunFrame(sky);
        const Fwd::EffectDrawcall* fill = Tagged(sky, Fwd::SkyboxNode::kTagImageFill);
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->m_passTechniques[0].m_technique, nullptr);
        EXPECT_STREQ(fill->m_passTechniques[0].m_technique->GetName(), "FillSkyboxCubemap");
        EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 4), 16, 16), kGreen));
        EXPECT_TRUE(Near(At(Face(sky.GetCubeMap(), 0), 16, 16), kBlue));
        sky.GetImageInput().DisconnectAll();
    }
    Fwd::SkyboxNode::SetSourceCubeQuery(nullptr);
    Cache()->UnlockTextureArray(g_environmentCube);
    g_environmentCube = nullptr;
}

TEST_F(SkyboxTest, ADisabledSkyboxNeitherDrawsNorUpdatesItsChildren)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    sky.AddChild(&m_child);
    sky.m_enabled = 0;
    RunFrame(sky);
    EXPECT_EQ(m_child.m_submits, 0);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_EQ(sky.GetCubeMap(), nullptr);
    sky.RemoveAllChildren();
}

TEST_F(SkyboxTest, TheVisibleSkyIsUnlitSortedLastAndLockedToACameraOnlyWhenThereIsOne)
{
    Fwd::SkyboxNode sky;
    FrameEnd frameEnd(m_manager);
    MakeSky(sky);
    for (uint32_t i = 0; i < 3; ++i)
        sky.GetTransformEnvelope(i)->SetDefaultValue(1.0f + static_cast<float>(i)); // at (1, 2, 3)
    sky.m_lockToCamera = 1;
    m_view.SetTranslation(-10.0f, -20.0f, -30.0f); // a camera at (10, 20, 30)
    RunFrame(sky);
    const Fwd::EffectDrawcall* visible = Tagged(sky, Fwd::SkyboxNode::kTagVisibleSky);
    ASSERT_NE(visible, nullptr);
    EXPECT_FLOAT_EQ(visible->m_sortOffset, 10000.0f);
    EXPECT_EQ(visible->m_material.m_lit, 0);
    EXPECT_EQ(visible->m_material.m_castsShadows, 0);
    EXPECT_EQ(visible->m_material.m_backfaceCullMode, 1);
    EXPECT_EQ(visible->m_material.m_alphaMode, 0);
    EXPECT_EQ(visible->m_boundsTest, 0);
    EXPECT_STREQ(visible->m_passTechniques[0].m_technique->GetName(), "RenderSkybox");
    EXPECT_EQ(visible->m_passTechniques[1].m_passId, -5);
    // No camera: the sky stays at the node.
    EXPECT_FLOAT_EQ(visible->m_objectState.m_transform.m_world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(visible->m_objectState.m_transform.m_world.m[3][2], 3.0f);

    Scenegraph::CameraNode camera;
    m_camera = &camera;
    RunFrame(sky);
    visible = Tagged(sky, Fwd::SkyboxNode::kTagVisibleSky);
    ASSERT_NE(visible, nullptr);
    EXPECT_NEAR(visible->m_objectState.m_transform.m_world.m[3][0], 10.0f, 1e-4f);
    EXPECT_NEAR(visible->m_objectState.m_transform.m_world.m[3][1], 20.0f, 1e-4f);
    EXPECT_NEAR(visible->m_objectState.m_transform.m_world.m[3][2], 30.0f, 1e-4f);
    m_camera = nullptr;
}

} // namespace SkyboxNodeTests
