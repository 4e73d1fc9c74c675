// The 360-degree camera through the GPU: its view grid, the face copies into cube arrays and
// the mapping of every layout, checked on layers whose face grid is written directly (each
// face flat-coloured, or each texel holding the camera direction it shows), and the
// G-buffer channel resolves.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/PanoramaCameraNode.h"
#include "fwd/Primitive3DNode.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/VRUserInterface.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/CubeFaceTransform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace PanoramaCameraGpuTests {

using namespace Orvane;
using Rgba = std::array<float, 4>;
using Fwd::PanoramaCameraNode;

constexpr double kPi = 3.14159265358979323846;

// Flat colours of the faces +X, -X, +Y, -Y, +Z, -Z.
const Rgba kFaceColours[6] = {
    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},
};
enum Face { kPX, kNX, kPY, kNY, kPZ, kNZ };

// The cube face a direction selects (major axis).
int MajorFace(double x, double y, double z)
{
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az)
        return x > 0 ? kPX : kNX;
    if (ay >= az)
        return y > 0 ? kPY : kNY;
    return z > 0 ? kPZ : kNZ;
}

// The camera direction of texel (x, y) of face k: forward + s right + t up, t up the face.
Core::Vector3 FaceTexelDirection(int k, double x, double y, int b)
{
    const Core::Matrix4 r = Scenegraph::GetCubeFaceRotation(k);
    const double s = 2.0 * (x + 0.5) / b - 1.0;
    const double t = 1.0 - 2.0 * (y + 0.5) / b;
    Core::Vector3 d;
    d.x = static_cast<float>(r.m[2][0] + s * r.m[0][0] + t * r.m[1][0]);
    d.y = static_cast<float>(r.m[2][1] + s * r.m[0][1] + t * r.m[1][1]);
    d.z = static_cast<float>(r.m[2][2] + s * r.m[0][2] + t * r.m[1][2]);
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return Core::Vector3(d.x / l, d.y / l, d.z / l);
}

class PanoramaGpuTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_camera = std::make_unique<PanoramaCameraNode>();
        m_camera->m_nearClipEnvelope.m_value = 0.1f;
        m_camera->m_farClipEnvelope.m_value = 300.0f;
    }
    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        m_camera.reset();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // A layer of the face grid's size (4b x 2b, or 4b x 3b in stereo) with a float composite
    // target and a depth-stencil; the output has the layer's size unless given.
    void MakeLayer(int32_t b, bool stereo, int32_t outWidth = 0, int32_t outHeight = 0)
    {
        m_b = b;
        m_camera->m_faceSize = b;
        m_camera->m_stereoscopic = stereo ? 1 : 0;
        m_gridWidth = 4 * b;
        m_gridHeight = (stereo ? 3 : 2) * b;
        m_layer->m_compositionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
        m_layer->m_depthStencil = Cache()->LockDepthStencil(m_gridWidth, m_gridHeight, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        m_layer->m_sizeOverride[0] = static_cast<uint32_t>(outWidth ? outWidth : m_gridWidth);
        m_layer->m_sizeOverride[1] = static_cast<uint32_t>(outHeight ? outHeight : m_gridHeight);
        ClearDepth(1.0f);
    }
    D3D11::RenderTarget* Lock(uint32_t format)
    {
        return Cache()->LockRenderTarget(m_gridWidth, m_gridHeight, format, 1);
    }
    void ClearDepth(float depth)
    {
        D3D11::RenderDevice::CurrentContext()->ClearDepthStencilView(m_layer->m_depthStencil->GetView(),
                                                                      Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, depth, 0);
    }
    // Writes every texel of the face grid: view i (0..11), texel (x, y) of the face.
    void FillGrid(D3D11::RenderTarget* target, const std::function<Rgba(int, int, int)>& texel)
    {
        std::vector<float> data(static_cast<size_t>(m_gridWidth) * m_gridHeight * 4, 0.0f);
        for (int y = 0; y < m_gridHeight; ++y)
            for (int x = 0; x < m_gridWidth; ++x) {
                const int view = x / m_b + 4 * (y / m_b);
                const Rgba c = texel(view, x % m_b, y % m_b);
                std::memcpy(&data[(static_cast<size_t>(y) * m_gridWidth + x) * 4], c.data(), 16);
            }
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(target->GetTexture()->GetTexture2D(), 0, nullptr,
                                                                 data.data(), m_gridWidth * 16, 0);
    }
    void FillFlatFaces(D3D11::RenderTarget* target)
    {
        FillGrid(target, [](int view, int, int) { return kFaceColours[view % 6]; });
    }
    std::vector<float> Read(D3D11::RenderTarget* target) { return ReadFloats(target->GetTexture()->GetTexture2D()); }
    static Rgba At(const std::vector<float>& f, int width, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        if (i + 3 >= f.size()) {
            ADD_FAILURE() << "pixel " << x << ", " << y << " outside the image";
            return {-9, -9, -9, -9};
        }
        return {f[i], f[i + 1], f[i + 2], f[i + 3]};
    }
    Rgba Output(int x, int y) { return At(Read(m_layer->m_compositionBuffer), OutWidth(), x, y); }
    int OutWidth() const { return static_cast<int>(m_layer->m_sizeOverride[0]); }
    int OutHeight() const { return static_cast<int>(m_layer->m_sizeOverride[1]); }
    static void ExpectNear(const Rgba& actual, const Rgba& expected, float tolerance, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
    // Locked entries of the render-target cache, all kinds.
    size_t LockedEntries() const
    {
        size_t n = 0;
        for (uint32_t kind = 0; kind < D3D11::RenderTargetCache::kKindCount; ++kind)
            for (const auto* entry : Cache()->GetEntries(static_cast<D3D11::RenderTargetCache::Kind>(kind)))
                n += entry->IsLocked() ? 1 : 0;
        return n;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<PanoramaCameraNode> m_camera;
    int32_t m_b = 0;
    int32_t m_gridWidth = 0;
    int32_t m_gridHeight = 0;
};

// ---------------------------------------------------------------------------------------
// face table and mapping
// ---------------------------------------------------------------------------------------

// Each face texel holds the direction it shows (as colour 0.5 d + 0.5); read through the
// cube arrays and mapped to the 360 layout, every output pixel holds the direction the
// layout gives it. This holds only when the face order and orientation of the copied
// slices is the Direct3D cube-map one.
TEST_F(PanoramaGpuTest, FacesReadThroughTheCubeViewShowTheirDirections)
{
    MakeLayer(16, false);
    FillGrid(m_layer->m_compositionBuffer, [this](int view, int x, int y) {
        const Core::Vector3 d = FaceTexelDirection(view, x, y, m_b);
        return Rgba{0.5f * d.x + 0.5f, 0.5f * d.y + 0.5f, 0.5f * d.z + 0.5f, 1.0f};
    });
    m_camera->m_invertX = 1;
    m_camera->ComposeViews(m_context, m_manager);
    const std::vector<float> out = Read(m_layer->m_compositionBuffer);
    int checked = 0;
    for (int y = 2; y < OutHeight() - 2; y += 3)
        for (int x = 1; x < OutWidth() - 1; x += 3) {
            // The flipped coordinate of the pixel centre.
            const double u = 1.0 - (x + 0.5) / OutWidth();
            const double v = 1.0 - (y + 0.5) / OutHeight();
            const double l = kPi * (2 * u - 1), p = kPi / 2 * (2 * v - 1);
            const double d[3] = {-std::sin(l) * std::cos(p), std::sin(p), std::cos(l) * std::cos(p)};
            const Rgba c = At(out, OutWidth(), x, y);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(2.0 * c[a] - 1.0, d[a], 0.12) << "pixel " << x << ", " << y << " axis " << a;
            ++checked;
        }
    EXPECT_GT(checked, 50);
}

TEST_F(PanoramaGpuTest, LayoutsShowTheExpectedFaces)
{
    struct Probe {
        double u, v; // output pixel centre as a fraction of the size, v from the top
        int face;
    };
    struct Case {
        const char* name;
        int32_t mode;
        int32_t invertX, invertY;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"360 inverted", 0, 1, 0, {{0.5, 0.5, kPZ}, {0.25, 0.5, kNX}, {0.5, 0.0, kPY}, {0.75, 0.5, kPX}}},
        {"360 plain", 0, 0, 0, {{0.5, 0.5, kPZ}, {0.25, 0.5, kPX}, {0.5, 1.0, kNY}}},
        {"180", 1, 0, 0, {{1.0, 0.5, kPX}, {0.5, 0.5, kPZ}, {0.5, 0.0, kPY}}},
        {"180 flags", 1, 1, 1, {{1.0, 0.5, kPX}, {0.5, 0.5, kPZ}, {0.5, 0.0, kPY}}},
        {"6x1", 2, 0, 0, {{1 / 12.0, 0.5, kNX}, {3 / 12.0, 0.5, kPX}, {5 / 12.0, 0.5, kNY},
                          {7 / 12.0, 0.5, kPY}, {9 / 12.0, 0.5, kNZ}, {11 / 12.0, 0.5, kPZ}}},
        {"6x1 inverted", 2, 1, 1, {{1 / 12.0, 0.5, kNX}, {11 / 12.0, 0.5, kPZ}}},
        // Rows from the bottom: -X +X -Y below, +Y -Z +Z above.
        {"3x2", 3, 0, 0, {{1 / 6.0, 0.75, kNX}, {0.5, 0.75, kPX}, {5 / 6.0, 0.75, kNY},
                          {1 / 6.0, 0.25, kPY}, {0.5, 0.25, kNZ}, {5 / 6.0, 0.25, kPZ}}},
        {"2x3", 4, 0, 0, {{0.25, 5 / 6.0, kNX}, {0.75, 5 / 6.0, kPX}, {0.25, 0.5, kNY},
                          {0.75, 0.5, kPY}, {0.25, 1 / 6.0, kNZ}, {0.75, 1 / 6.0, kPZ}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLayer(8, false, 48, 24);
        FillFlatFaces(m_layer->m_compositionBuffer);
        m_camera->m_projectionMode = c.mode;
        m_camera->m_invertX = c.invertX;
        m_camera->m_invertY = c.invertY;
        m_camera->ComposeViews(m_context, m_manager);
        const std::vector<float> out = Read(m_layer->m_compositionBuffer);
        for (const Probe& p : c.probes) {
            const int x = std::min(OutWidth() - 1, static_cast<int>(p.u * OutWidth()));
            const int y = std::min(OutHeight() - 1, static_cast<int>(p.v * OutHeight()));
            ExpectNear(At(out, OutWidth(), x, y), kFaceColours[p.face], 0.02f, "probe");
        }
        m_layer->ReleaseTargets();
    }
}

// The warped 180 layout against its formula: zoom 1 halves the coordinate, the mask angle
// of 100 degrees starts the warp at r = 0.556.
TEST_F(PanoramaGpuTest, WarpedFisheyeWithZoomFollowsItsFormula)
{
    MakeLayer(8, false, 32, 32);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_camera->m_projectionMode = PanoramaCameraNode::kProjection180Warped;
    m_camera->m_vr180Zoom.m_value = 1.0f;
    m_camera->m_vr180MaskAngle.m_value = 100.0f;
    m_camera->m_vr180WarpAmount.m_value = 3.0f;
    m_camera->ComposeViews(m_context, m_manager);
    const std::vector<float> out = Read(m_layer->m_compositionBuffer);
    const double angle = 100.0 * 0.5 / 90.0;
    int checked = 0;
    for (int y = 1; y < 32; y += 2)
        for (int x = 1; x < 32; x += 2) {
            double px = (2.0 * (x + 0.5) / 32 - 1) * 0.5, py = (1 - 2.0 * (y + 0.5) / 32) * 0.5;
            const double r = std::hypot(px, py);
            const double s = std::sqrt(std::pow(std::fabs(px), 3) + std::pow(std::fabs(py), 3));
            const double w = std::max(r - angle, 0.0) * 3.0 * 0.35;
            px -= px / r * s * w;
            py -= py / r * s * w;
            const double r2 = std::hypot(px, py), t = r2 * kPi / 2;
            const double d[3] = {std::sin(t) * px / r2, std::sin(t) * py / r2, std::cos(t)};
            // Only pixels well inside one face.
            double sorted[3] = {std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};
            std::sort(sorted, sorted + 3);
            if (sorted[2] - sorted[1] < 0.15)
                continue;
            ExpectNear(At(out, 32, x, y), kFaceColours[MajorFace(d[0], d[1], d[2])], 0.02f, "warped");
            ++checked;
        }
    EXPECT_GT(checked, 20);
}

// The motion of the 360 layout: a constant face motion becomes the change of the layout
// coordinate that moving the direction along its screen derivatives gives.
TEST_F(PanoramaGpuTest, MotionOfThe360LayoutMatchesTheReference)
{
    MakeLayer(16, false, 32, 16);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_layer->m_motionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    const float mx = 0.3f, my = -0.2f;
    FillGrid(m_layer->m_motionBuffer, [&](int, int, int) { return Rgba{mx, my, 0, 0}; });
    m_camera->m_invertX = 1;
    m_camera->ComposeViews(m_context, m_manager);
    ASSERT_NE(m_layer->m_motionBuffer, nullptr);
    EXPECT_EQ(m_layer->m_motionBuffer->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R16G16_FLOAT));
    const std::vector<uint8_t> bytes = ReadBack(m_layer->m_motionBuffer->GetTexture()->GetTexture2D());
    auto dir = [&](int x, int y) {
        const double u = 1.0 - (x + 0.5) / 32, v = 1.0 - (y + 0.5) / 16;
        const double l = kPi * (2 * u - 1), p = kPi / 2 * (2 * v - 1);
        return std::array<double, 3>{-std::sin(l) * std::cos(p), std::sin(p), std::cos(l) * std::cos(p)};
    };
    // Top-left pixels of 2 x 2 quads, where per-quad and per-pixel derivatives agree.
    for (int y = 4; y < 12; y += 2)
        for (int x = 4; x < 28; x += 4) {
            // Derivatives per 2 x 2 quad, from its top-left pixel.
            const int x0 = x & ~1, y0 = y & ~1;
            const auto d = dir(x, y), a = dir(x0, y0), bx = dir(x0 + 1, y0), by = dir(x0, y0 + 1);
            double moved[3];
            for (int i = 0; i < 3; ++i)
                moved[i] = d[i] + 2 * mx * (bx[i] - a[i]) + 2 * my * (by[i] - a[i]);
            const double l = std::atan2(-moved[0], moved[2]);
            const double p = std::asin(std::clamp(moved[1], -1.0, 1.0));
            const double u = 1.0 - (x + 0.5) / 32, v = 1.0 - (y + 0.5) / 16;
            const double ex = l / kPi - (2 * u - 1), ey = 2 * p / kPi - (2 * v - 1);
            uint16_t h[2];
            std::memcpy(h, &bytes[(static_cast<size_t>(y) * 32 + x) * 4], 4);
            EXPECT_NEAR(Core::HalfToFloat(h[0]), ex, 2e-3) << x << ", " << y;
            EXPECT_NEAR(Core::HalfToFloat(h[1]), ey, 2e-3) << x << ", " << y;
        }
}

// ---------------------------------------------------------------------------------------
// resolve edge cases
// ---------------------------------------------------------------------------------------

TEST_F(PanoramaGpuTest, CameraObjectModeWithoutAnObjectGivesThe180Image)
{
    MakeLayer(8, false);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_camera->m_projectionMode = PanoramaCameraNode::kProjection180;
    m_camera->ComposeViews(m_context, m_manager);
    const std::vector<float> fisheye = Read(m_layer->m_compositionBuffer);
    m_layer->ReleaseTargets();

    MakeLayer(8, false);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_camera->m_projectionMode = PanoramaCameraNode::kProjectionMeshPositions;
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_EQ(Read(m_layer->m_compositionBuffer), fisheye);
}

TEST_F(PanoramaGpuTest, TargetsAreReplacedAndTheMotionTargetOnlyWhenPresent)
{
    MakeLayer(8, false);
    FillFlatFaces(m_layer->m_compositionBuffer);
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    D3D11::DepthStencil* depth = m_layer->m_depthStencil;
    const size_t locked = LockedEntries();
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_NE(m_layer->m_compositionBuffer, composite);
    EXPECT_NE(m_layer->m_depthStencil, depth);
    EXPECT_EQ(m_layer->m_compositionBuffer->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
    EXPECT_EQ(m_layer->m_motionBuffer, nullptr);
    // Old targets and the cubes went back: as many entries held as before.
    EXPECT_EQ(LockedEntries(), locked);

    m_layer->m_motionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    D3D11::RenderTarget* motion = m_layer->m_motionBuffer;
    m_camera->ComposeViews(m_context, m_manager);
    ASSERT_NE(m_layer->m_motionBuffer, nullptr);
    EXPECT_NE(m_layer->m_motionBuffer, motion);
    EXPECT_EQ(m_layer->m_motionBuffer->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R16G16_FLOAT));
    EXPECT_EQ(LockedEntries(), locked + 1);
}

TEST_F(PanoramaGpuTest, EffectWithoutTheTechniqueLeavesTheLayerAsRenderedAndLogsOnce)
{
    static const char* const kPartialEffect = R"(
float4 VS(uint id : SV_VertexID) : SV_Position { return float4(0, 0, 0, 1); }
float4 PS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 CopyTargetToFace { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("PartialPanoramaEffect", kPartialEffect, std::strlen(kPartialEffect), *effect));
    MakeLayer(8, false);
    FillFlatFaces(m_layer->m_compositionBuffer);
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    D3D11::DepthStencil* depth = m_layer->m_depthStencil;
    const std::vector<float> before = Read(composite);
    const size_t locked = LockedEntries();
    m_camera->SetEffect(effect);
    Orvane::Test::LogCapture log;
    m_camera->ComposeViews(m_context, m_manager);
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, composite);
    EXPECT_EQ(m_layer->m_depthStencil, depth);
    EXPECT_EQ(Read(composite), before);
    EXPECT_EQ(LockedEntries(), locked);
    EXPECT_EQ(log.Records().size(), 1u);
    // The channel resolve answers null and borrows nothing.
    EXPECT_EQ(m_camera->RenderGBufferChannel(0, m_context, m_manager), nullptr);
    EXPECT_EQ(LockedEntries(), locked);
    m_camera->SetEffect(nullptr);
    effect->Release();
}

// A camera object of two triangles given in clip coordinates: one inside the image looking
// along -X, one wholly right of it looking along +X.
class PanoramaMeshTest : public PanoramaGpuTest {
protected:
    void SetUp() override
    {
        PanoramaGpuTest::SetUp();
        const float positions[6][4] = {{-0.9f, -0.5f, 0, 1}, {-0.1f, -0.5f, 0, 1}, {-0.9f, 0.5f, 0, 1},
                                       {1.2f, -0.5f, 0, 1},  {2.0f, -0.5f, 0, 1},  {1.2f, 0.5f, 0, 1}};
        const float normals[6][4] = {{-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0},
                                     {1, 0, 0, 0},  {1, 0, 0, 0},  {1, 0, 0, 0}};
        const uint32_t indices[6] = {0, 1, 2, 3, 4, 5};
        m_positions = Make(6, 16, positions);
        m_normals = Make(6, 16, normals);
        m_indices = Make(6, 4, indices);
        m_object.SetEndTime(1000.0);
        m_object.m_geometry.m_positionBuffer = m_positions;
        m_object.m_geometry.m_normalBuffer = m_normals;
        m_object.m_geometry.m_indexBuffer = m_indices;
        m_camera->m_cameraObject.Connect(&m_object);
        m_camera->m_projectionMode = PanoramaCameraNode::kProjectionMeshPositions;
    }
    void TearDown() override
    {
        m_camera->m_cameraObject.DisconnectAll();
        m_object.m_geometry = Fwd::GeneratedMeshBuffers();
        for (D3D11::StructuredBuffer* b : {m_positions, m_normals, m_indices})
            b->Release();
        PanoramaGpuTest::TearDown();
    }
    static D3D11::StructuredBuffer* Make(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
    Fwd::Primitive3DNode m_object;
};

TEST_F(PanoramaMeshTest, TrianglesLandAtTheirPositionsMirroredByInvertX)
{
    const Rgba clear = {0, 0, 0, 0};
    for (int32_t invertX : {0, 1}) {
        SCOPED_TRACE(invertX);
        MakeLayer(8, false);
        FillFlatFaces(m_layer->m_compositionBuffer);
        m_camera->m_invertX = invertX;
        m_camera->ComposeViews(m_context, m_manager);
        const std::vector<float> out = Read(m_layer->m_compositionBuffer);
        // Clip (-0.7, -0.2) lies in the first triangle.
        const int inside = invertX ? 27 : 4, mirror = invertX ? 4 : 27;
        ExpectNear(At(out, 32, inside, 9), kFaceColours[kNX], 0.02f, "inside");
        ExpectNear(At(out, 32, mirror, 9), clear, 0.0f, "mirror place");
        // The triangle right of the image is clipped: no +X anywhere, the rest transparent.
        int covered = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgba c = At(out, 32, x, y);
                EXPECT_FALSE(c[0] > 0.5f && c[1] < 0.5f && c[2] < 0.5f) << x << ", " << y;
                covered += c[3] > 0.0f ? 1 : 0;
            }
        EXPECT_GT(covered, 10);
        EXPECT_LT(covered, 80);
        m_layer->ReleaseTargets();
    }
}

TEST_F(PanoramaMeshTest, ChannelResolveDrawsTheCameraObject)
{
    MakeLayer(8, false);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_camera->m_invertX = 0;
    D3D11::RenderTarget* target = m_camera->RenderGBufferChannel(PanoramaCameraNode::kChannelCompositeColour,
                                                                 m_context, m_manager);
    ASSERT_NE(target, nullptr);
    ExpectNear(At(Read(target), 32, 4, 9), kFaceColours[kNX], 0.02f, "inside");
    Cache()->UnlockRenderTarget(target);
}

// ---------------------------------------------------------------------------------------
// G-buffer channels
// ---------------------------------------------------------------------------------------

class PanoramaChannelTest : public PanoramaGpuTest {
protected:
    Rgba Resolve(int32_t channel, int x, int y)
    {
        D3D11::RenderTarget* target = m_camera->RenderGBufferChannel(channel, m_context, m_manager);
        EXPECT_NE(target, nullptr);
        if (!target)
            return {-1, -1, -1, -1};
        const Rgba c = At(Read(target), OutWidth(), x, y);
        Cache()->UnlockRenderTarget(target);
        return c;
    }
};

TEST_F(PanoramaChannelTest, IdentifierFalseColours)
{
    MakeLayer(8, false);
    m_layer->m_colourBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    struct Case {
        int id;
        Rgba colour;
    };
    const Case cases[] = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}, {6, {1, 0.5f, 0, 1}}, {42, {0.88f, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FillGrid(m_layer->m_colourBuffer, [&](int, int, int) { return Rgba{0.2f, 0.3f, 0.4f, c.id / 256.0f}; });
        ExpectNear(Resolve(PanoramaCameraNode::kChannelObjectIDFalseColours, 16, 8), c.colour, 1e-4f, "false colour");
        const float a = c.id / 256.0f;
        ExpectNear(Resolve(PanoramaCameraNode::kChannelObjectID, 16, 8), {a, a, a, 1}, 1e-4f, "plain");
    }
}

TEST_F(PanoramaChannelTest, DepthRawAndNormalised)
{
    MakeLayer(8, false);
    struct Case {
        float stored;
        int32_t channel;
        float expected;
    };
    const Case cases[] = {
        {1.0f, PanoramaCameraNode::kChannelDepthNormalised, 1.0f},
        {0.0f, PanoramaCameraNode::kChannelDepthNormalised, 0.2f / 300.1f},
        {1.0f, PanoramaCameraNode::kChannelDepth, 1.0f},
        {0.0f, PanoramaCameraNode::kChannelDepth, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        ClearDepth(c.stored);
        // Single precision: far + near - range is 0.2 to within 1e-5.
        ExpectNear(Resolve(c.channel, 16, 8), {c.expected, c.expected, c.expected, 1}, 1e-4f, "depth");
    }
}

TEST_F(PanoramaChannelTest, CameraSpaceNormalsTurnWithTheView)
{
    MakeLayer(8, false);
    m_layer->m_normalBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    FillGrid(m_layer->m_normalBuffer, [](int, int, int) { return Rgba{1, 0, 0, 0.5f}; });
    // A view turned a quarter about Y: world +X is camera -Z.
    m_context.m_view = Core::Matrix4::RotationY(static_cast<float>(kPi / 2));
    const Core::Vector3 turned = Core::TransformNormal(Core::Vector3(1, 0, 0), m_context.m_view);
    ExpectNear(Resolve(PanoramaCameraNode::kChannelNormalCamera, 16, 8), {turned.x, turned.y, turned.z, 0.5f}, 1e-4f,
               "camera space");
    ExpectNear(Resolve(PanoramaCameraNode::kChannelNormalWorld, 16, 8), {1, 0, 0, 0.5f}, 1e-4f, "world space");
}

TEST_F(PanoramaChannelTest, CubeLayoutOfAResolveIsMirroredByInvertX)
{
    MakeLayer(8, false, 48, 8);
    FillFlatFaces(m_layer->m_compositionBuffer);
    m_camera->m_projectionMode = PanoramaCameraNode::kProjectionCube61;
    m_camera->m_invertX = 1;
    // The camera's own resolve sets the flags on the shared effect first.
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_NE(m_layer->m_compositionBuffer, composite);
    ExpectNear(Output(4, 4), kFaceColours[kNX], 0.02f, "mapping keeps -X leftmost");
    // A fresh face grid for the channel resolve.
    Cache()->UnlockRenderTarget(m_layer->m_compositionBuffer);
    m_layer->m_compositionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    FillFlatFaces(m_layer->m_compositionBuffer);
    ExpectNear(Resolve(PanoramaCameraNode::kChannelCompositeColour, 4, 4), kFaceColours[kPZ], 0.02f, "resolve");
    ExpectNear(Resolve(PanoramaCameraNode::kChannelCompositeColour, 44, 4), kFaceColours[kNX], 0.02f, "resolve");
    EXPECT_EQ(m_camera->RenderGBufferChannel(PanoramaCameraNode::kChannelCount, m_context, m_manager), nullptr);
}

TEST_F(PanoramaChannelTest, StereoSideBySideFillsEachHalfFromItsEye)
{
    MakeLayer(8, true);
    m_camera->m_stereoLayout = 1;
    const Rgba left = {0.25f, 0.5f, 0.75f, 1}, right = {0.75f, 0.5f, 0.25f, 1};
    FillGrid(m_layer->m_compositionBuffer, [&](int view, int, int) { return view < 6 ? left : right; });
    ExpectNear(Resolve(PanoramaCameraNode::kChannelCompositeColour, 8, 12), left, 1e-4f, "left half");
    ExpectNear(Resolve(PanoramaCameraNode::kChannelCompositeColour, 24, 12), right, 1e-4f, "right half");
}

// Channel 16 fills its cube from the layer's motion target: still faces give the neutral
// 0.5, a moving one moves the resolved value; without a motion target the resolve still runs.
TEST_F(PanoramaChannelTest, MotionVectorsComeFromTheMotionTarget)
{
    MakeLayer(8, false);
    ExpectNear(Resolve(PanoramaCameraNode::kChannelMotionVectors, 16, 8), {0.5f, 0.5f, 0, 1}, 1e-3f, "no target");
    m_layer->m_motionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    FillGrid(m_layer->m_motionBuffer, [](int, int, int) { return Rgba{0, 0, 0, 0}; });
    ExpectNear(Resolve(PanoramaCameraNode::kChannelMotionVectors, 16, 8), {0.5f, 0.5f, 0, 1}, 1e-3f, "still");
    FillGrid(m_layer->m_motionBuffer, [](int, int, int) { return Rgba{0.5f, 0, 0, 0}; });
    const Rgba moving = Resolve(PanoramaCameraNode::kChannelMotionVectors, 16, 8);
    EXPECT_GT(std::fabs(moving[0] - 0.5f), 0.01f);
    EXPECT_NEAR(moving[1], 0.5f, 0.01f);
}

// World positions, stored or rebuilt from the depth through the face projections, against
// the position of the direction's point at that depth (camera at the origin).
TEST_F(PanoramaChannelTest, WorldPositionsWithAndWithoutTheBuffer)
{
    MakeLayer(16, false, 32, 16);
    m_camera->BuildProjection(1.0f);
    m_camera->PrepareViews(m_context);
    m_layer->m_multiViewSet = m_context.m_viewMultiViewSet;
    m_layer->m_colourBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    m_context.m_view = Core::Matrix4();

    // Stored positions: one per face.
    m_layer->m_worldSpacePositionBuffer = Lock(Gpu::FORMAT_R32G32B32A32_FLOAT);
    FillGrid(m_layer->m_worldSpacePositionBuffer,
             [](int view, int, int) { return Rgba{0.1f * view, 0.5f, 0.9f - 0.1f * view, 1}; });
    // The +Z face at the centre of the 360 image.
    ExpectNear(Resolve(PanoramaCameraNode::kChannelWorldPosition, 16, 8), {0.4f, 0.5f, 0.5f, 1}, 0.01f, "stored");
    Cache()->UnlockRenderTarget(m_layer->m_worldSpacePositionBuffer);
    m_layer->m_worldSpacePositionBuffer = nullptr;

    // Rebuilt: a depth giving z = 0.5 on every face.
    const Core::Matrix4& p = m_camera->m_projection;
    const float d = p.m[3][2] / 0.5f + p.m[2][2] + 0.0000001f;
    ClearDepth(d);
    // The point at depth 0.5 along the face's axis in the direction of an output pixel, kept
    // in 0..1 by the 8-bit cube. The layer has no sample-position buffer here, so the rebuilt
    // points sit half a texel off the texel centres.
    auto expected = [&](int x, int y) {
        const double u = (x + 0.5) / 32, v = 1.0 - (y + 0.5) / 16;
        const double l = kPi * (2 * u - 1), q = kPi / 2 * (2 * v - 1);
        const double d[3] = {-std::sin(l) * std::cos(q), std::sin(q), std::cos(l) * std::cos(q)};
        const double major = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
        Rgba c{0, 0, 0, 1};
        for (int a = 0; a < 3; ++a)
            c[a] = static_cast<float>(std::clamp(d[a] * 0.5 / major, 0.0, 1.0));
        return c;
    };
    ExpectNear(Resolve(PanoramaCameraNode::kChannelWorldPosition, 16, 8), expected(16, 8), 0.04f, "+Z rebuilt");
    // Unmirrored, a quarter from the left looks along +X.
    ExpectNear(Resolve(PanoramaCameraNode::kChannelWorldPosition, 8, 8), expected(8, 8), 0.04f, "+X rebuilt");
}

// ---------------------------------------------------------------------------------------
// views and the headset preview flags
// ---------------------------------------------------------------------------------------

TEST(PanoramaCameraViews, MonoAndStereoGrids)
{
    PanoramaCameraNode camera;
    Orvane::Core::NodeInput* inputBuffer[16];
    Scenegraph::InputList inputs(inputBuffer, 16);
    ASSERT_GT(camera.GetInputs(inputs), 1u);
    EXPECT_EQ(inputs.At(0), &camera.m_cameraObject);
    Fwd::RenderContext context;
    context.m_eyePosition = Core::Vector3(1, 2, 3);
    camera.m_nearClipEnvelope.m_value = 0.5f;
    camera.m_farClipEnvelope.m_value = 80.0f;
    camera.BuildProjection(1.5f);
    const Fwd::MultiViewSet& views = context.m_viewMultiViewSet;

    camera.PrepareViews(context);
    EXPECT_EQ(views.m_count, 6);
    EXPECT_EQ(views.m_cube, 1);
    EXPECT_EQ(views.m_viewWidth, 1024);
    const float corners[6][2] = {{0, 0}, {1024, 0}, {2048, 0}, {3072, 0}, {0, 1024}, {1024, 1024}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_x, corners[i][0]);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_y, corners[i][1]);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_width, 1024.0f);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_maxDepth, 1.0f);
        EXPECT_EQ(views.m_viewTransforms[i], Scenegraph::GetCubeFaceTransform(i));
        EXPECT_EQ(views.m_inverseViewTransforms[i], Scenegraph::GetCubeFaceRotation(i));
        EXPECT_EQ(views.m_viewProjections[i], Scenegraph::GetCubeFaceTransform(i) * camera.m_projection);
        EXPECT_FLOAT_EQ(views.m_near[i], 0.5f);
        EXPECT_FLOAT_EQ(views.m_far[i], 80.0f);
        EXPECT_FLOAT_EQ(views.m_eyePositions[i][2], 3.0f);
        EXPECT_EQ(views.m_viewWords[i], 0);
    }

    camera.m_stereoscopic = 1;
    camera.m_faceSize = 64;
    camera.PrepareViews(context);
    EXPECT_EQ(views.m_count, 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views.m_viewWords[i], i < 6 ? 0 : 1);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_x, static_cast<float>((i % 4) * 64));
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_y, static_cast<float>((i / 4) * 64));
        // Both eyes share the eye position and the face matrices.
        EXPECT_EQ(views.m_viewTransforms[i], Scenegraph::GetCubeFaceTransform(i % 6));
        EXPECT_FLOAT_EQ(views.m_eyePositions[i][0], 1.0f);
    }
}

TEST_F(PanoramaGpuTest, OutputSizeFallsBackFromFixedToViewportToDevice)
{
    m_device->SetProjectResolution(640, 360);
    Fwd::RenderLayer layer;
    int32_t w = 0, h = 0;
    PanoramaCameraNode::GetOutputSize(layer, m_context, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    m_context.m_viewportRect = Fwd::PixelRect{10, 20, 211, 121};
    PanoramaCameraNode::GetOutputSize(layer, m_context, w, h);
    EXPECT_EQ(w, 201);
    EXPECT_EQ(h, 101);
    layer.m_halfResolution = 1;
    PanoramaCameraNode::GetOutputSize(layer, m_context, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    layer.m_sizeOverride[0] = 96;
    PanoramaCameraNode::GetOutputSize(layer, m_context, w, h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 50);

    // No size at all: the layer is left as rendered and nothing is borrowed.
    m_device->SetProjectResolution(0, 0);
    MakeLayer(8, false);
    m_layer->m_sizeOverride[0] = 0;
    m_layer->m_sizeOverride[1] = 0;
    m_context.m_viewportRect = Fwd::PixelRect{};
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    const size_t locked = LockedEntries();
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, composite);
    EXPECT_EQ(LockedEntries(), locked);
    EXPECT_EQ(m_camera->RenderGBufferChannel(0, m_context, m_manager), nullptr);
}

// A device with a headset user interface.
class VRDevice : public D3D11::RenderDevice {
public:
    Core::BaseVRUserInterface* GetVRUserInterface() override { return &m_vr; }
    Fwd::VRUserInterface m_vr;
};

class PanoramaVRTest : public PanoramaGpuTest {
public:
    std::unique_ptr<D3D11::RenderDevice> NewDevice() const override { return std::make_unique<VRDevice>(); }
    Fwd::VRUserInterface& VR() { return static_cast<VRDevice*>(m_device.get())->m_vr; }
};

TEST_F(PanoramaVRTest, PreviewFlagsFollowTheCameraEvenWithoutALayer)
{
    m_manager->m_usedLayers.Clear();
    m_camera->m_stereoscopic = 1;
    m_camera->m_invertX = 1;
    m_camera->m_invertY = 0;
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_TRUE(VR().m_previewStereoscopic);
    EXPECT_TRUE(VR().m_previewInvertX);
    EXPECT_FALSE(VR().m_previewInvertY);
    m_manager->m_usedLayers.PushBack(m_layer);

    // A layer without a depth-stencil is not resolved either; the flags still follow.
    MakeLayer(8, false);
    Cache()->UnlockDepthStencil(m_layer->m_depthStencil);
    m_layer->m_depthStencil = nullptr;
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    m_camera->m_invertX = 0;
    m_camera->m_invertY = 1;
    m_camera->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, composite);
    EXPECT_FALSE(VR().m_previewStereoscopic);
    EXPECT_FALSE(VR().m_previewInvertX);
    EXPECT_TRUE(VR().m_previewInvertY);
}

} // namespace PanoramaCameraGpuTests
