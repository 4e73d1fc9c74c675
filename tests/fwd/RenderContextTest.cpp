#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/RenderContext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace Orvane;
using Core::Matrix4;
using Fwd::RenderContext;

namespace {

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << "," << c;
}

// The values every reset must bring back, whatever the context held before.
void ExpectResetValues(const RenderContext& context)
{
    EXPECT_EQ(context.m_objectIndex, 1);
    EXPECT_FLOAT_EQ(context.m_cameraNear, 0.1f);
    EXPECT_FLOAT_EQ(context.m_cameraFar, 1000.0f);
    EXPECT_EQ(context.m_cameraNode, nullptr);
    EXPECT_EQ(context.m_drawState.m_cloneUVStride, 0x10000000u);
    for (float delta : context.m_drawState.m_cloneUVDeltas)
        EXPECT_EQ(delta, 0.0f);
    EXPECT_FLOAT_EQ(context.m_vertexAnimationRandomness, 0.1f);
    EXPECT_EQ(context.m_vertexAnimationSource, nullptr);
    EXPECT_FLOAT_EQ(context.m_depthOfFieldSetting, 10.0f);
    for (const Fwd::RefinementRecord& record : context.m_refinement) {
        EXPECT_EQ(record.m_handles[0], 0u);
        EXPECT_EQ(record.m_handles[1], 0u);
        EXPECT_EQ(record.m_level, 1000);
        EXPECT_EQ(record.m_values[0], 1.0f);
        EXPECT_EQ(record.m_values[1], 0.0f);
        EXPECT_EQ(record.m_values[2], -1.0f);
    }
    EXPECT_EQ(context.m_subViewport[0], FLT_MAX);
    EXPECT_EQ(context.m_subViewport[1], FLT_MAX);
    EXPECT_EQ(context.m_subViewport[2], -FLT_MAX);
    EXPECT_EQ(context.m_subViewport[3], -FLT_MAX);
    EXPECT_EQ(context.m_subViewportSwitches[0], 0);
    EXPECT_EQ(context.m_subViewportSwitches[1], 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(context.m_sceneBoundsMin[i], -FLT_MAX);
        EXPECT_EQ(context.m_sceneBoundsMax[i], FLT_MAX);
    }
    for (float value : context.m_pointShadowPositionAttenuation)
        EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(context.m_pointShadowTransforms, nullptr);
    EXPECT_EQ(context.m_viewMultiViewSet.m_count, 0);
    EXPECT_EQ(context.m_activeMultiViewSet.m_count, 0);
    EXPECT_EQ(context.m_activeMultiViewSet.m_projections[3], Matrix4());
    EXPECT_EQ(context.m_renderLayerTargets.GetCount(), 0u);
    EXPECT_EQ(context.m_lights.GetCount(), 0u);
    EXPECT_EQ(context.m_envmaps.GetCount(), 0u);
    EXPECT_EQ(context.m_pointCaches.GetCount(), 0u);
    EXPECT_EQ(context.m_currentRenderLayer, nullptr);
    EXPECT_EQ(context.m_lightLayer, nullptr);
    EXPECT_EQ(context.m_cloneInstanceData.m_count, 0u);
    EXPECT_EQ(context.m_cloneInstanceData.m_cloneTransform, Matrix4());
    EXPECT_EQ(context.m_objectDeformContext.m_objectPositionBuffer, nullptr);
    EXPECT_FLOAT_EQ(context.m_objectDeformContext.m_lineThickness, 0.01f);
    EXPECT_EQ(context.m_material.m_textures[0].m_texture, nullptr);
    EXPECT_FLOAT_EQ(context.m_secondMaterial.m_roughness, 0.5f);
    EXPECT_EQ(context.m_postProcessRenderTarget, nullptr);
    EXPECT_EQ(context.m_postProcessDepthTarget, nullptr);
    EXPECT_EQ(context.m_postProcessGlowTarget, nullptr);
    EXPECT_EQ(context.m_backgroundColour[3], 0.0f);
    EXPECT_EQ(context.m_hemisphereColour1[0], 0.0f);
    EXPECT_EQ(context.m_refinementCounter, 0);
    EXPECT_EQ(context.m_denoiserHistory, 0);
    EXPECT_EQ(context.m_currentEyeIndex, 0);
    EXPECT_EQ(context.m_captureFlag, 0);
    EXPECT_EQ(context.m_trailingFlag, 0);
}

} // namespace

TEST(RenderContextTest, ConstructionValues)
{
    RenderContext context;
    ExpectResetValues(context);
    for (float z : context.m_opacityShadowZValues)
        EXPECT_EQ(z, 1.0f);
    EXPECT_FLOAT_EQ(context.m_exponentialShadowK, 30.0f);
    for (const Matrix4& m : context.m_shadowMatrices)
        EXPECT_EQ(m, Matrix4());
    EXPECT_EQ(context.m_auxiliaryMatrix, Matrix4());
    EXPECT_EQ(context.m_view, Matrix4());
    EXPECT_EQ(context.m_projection, Matrix4());
    EXPECT_EQ(context.m_previousView, Matrix4());
    EXPECT_EQ(context.m_previousWorld, Matrix4());
    EXPECT_EQ(context.m_outputRect.m_x1, 0);
    EXPECT_EQ(context.m_viewportRect.m_y1, 0);
    EXPECT_EQ(context.m_renderingValue, 1);
    EXPECT_FLOAT_EQ(context.m_vrResolutionScale, 1.0f);
}

TEST(RenderContextTest, ResetRestoresWhateverThePreviousViewLeft)
{
    RenderContext context;
    context.m_objectIndex = 9;
    context.m_cameraNear = 3.0f;
    context.m_cameraFar = 40.0f;
    context.m_drawState.m_cloneUVStride = 4;
    context.m_drawState.m_cloneUVDeltas[5] = 2.0f;
    context.m_vertexAnimationRandomness = 0.7f;
    context.m_depthOfFieldSetting = 1.0f;
    context.m_refinement[2].m_level = 4;
    context.m_refinement[3].m_values[2] = 8.0f;
    context.m_subViewport[0] = -0.5f;
    context.m_subViewportSwitches[0] = 1;
    context.m_subViewportSwitches[1] = 1;
    context.m_sceneBoundsMin[1] = 0.0f;
    context.m_sceneBoundsMax[2] = 0.0f;
    context.m_pointShadowPositionAttenuation[2] = 0.0f;
    context.m_viewMultiViewSet.m_count = 2;
    context.m_activeMultiViewSet.m_count = 6;
    context.m_activeMultiViewSet.m_projections[3] = Translation(1.0f, 0.0f, 0.0f);
    Fwd::RenderLayerTarget target;
    for (int i = 0; i < 6; ++i)
        context.m_renderLayerTargets.Add(target);
    context.m_lights.PushBack(Fwd::LightListEntry());
    context.m_envmaps.PushBack(nullptr);
    context.m_pointCaches.PushBack(nullptr);
    context.m_cloneInstanceData.m_count = 5;
    context.m_cloneInstanceData.m_cloneTransform = Translation(0.0f, 2.0f, 0.0f);
    context.m_objectDeformContext.m_lineThickness = 0.5f;
    context.m_material.m_roughness = 0.1f;
    context.m_secondMaterial.m_roughness = 0.2f;
    context.m_backgroundColour[3] = 1.0f;
    context.m_hemisphereColour1[0] = 1.0f;
    context.m_refinementCounter = 3;
    context.m_denoiserHistory = 4;
    context.m_currentEyeIndex = 1;
    context.m_captureFlag = 1;
    context.m_trailingFlag = 1;
    context.m_vrResolutionScale = 0.5f;
    context.m_exponentialShadowK = 12.0f;
    context.m_opacityShadowZValues[4] = 0.25f;

    Orvane::Test::LogCapture capture;
    context.Reset();

    ExpectResetValues(context);
    EXPECT_TRUE(capture.Records().empty());
    // The scene sets the resolution scale again before drawing; the shadow values are the
    // light's, set once.
    EXPECT_FLOAT_EQ(context.m_vrResolutionScale, 0.0f);
    EXPECT_FLOAT_EQ(context.m_exponentialShadowK, 12.0f);
    EXPECT_FLOAT_EQ(context.m_opacityShadowZValues[4], 0.25f);
}

// Without a device there is no cache to give a target back to: the slot is reported and
// cleared all the same.
TEST(RenderContextTest, ResetReportsEachHeldPostProcessTarget)
{
    struct Case {
        D3D11::RenderTarget* RenderContext::* slot;
        const char* expression;
        int line;
    };
    const Case cases[] = {
        {&RenderContext::m_postProcessRenderTarget, "m_postProcessRenderTarget == 0", 218},
        {&RenderContext::m_postProcessDepthTarget, "m_postProcessDepthTarget == 0", 219},
        {&RenderContext::m_postProcessGlowTarget, "m_postProcessGlowTarget == 0", 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        RenderContext context;
        auto* target = new D3D11::RenderTarget();
        context.*c.slot = target;
        Orvane::Test::LogCapture capture;
        context.Reset();
        EXPECT_EQ(context.*c.slot, nullptr);
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "RenderContext");
        EXPECT_EQ(records[0].line, c.line);
        EXPECT_EQ(records[0].expression, c.expression);
        target->Release();
    }
}

TEST(RenderContextTest, FurtherPostProcessSlotsAreClearedSilently)
{
    RenderContext context;
    auto* target = new D3D11::RenderTarget();
    context.m_postProcessTargets[0] = target;
    context.m_postProcessTargets[1] = target;
    Orvane::Test::LogCapture capture;
    context.Reset();
    EXPECT_EQ(context.m_postProcessTargets[0], nullptr);
    EXPECT_EQ(context.m_postProcessTargets[1], nullptr);
    EXPECT_TRUE(capture.Records().empty());
    target->Release();
}

class RenderContextGpuTest : public Test::FwdGpuTest {};

// A target still held at a reset goes back to the cache: its entry is idle again and the
// next borrower of the same kind gets it.
TEST_F(RenderContextGpuTest, ResetGivesHeldTargetsBackToTheCache)
{
    D3D11::RenderTargetCache* cache = Cache();
    ASSERT_NE(cache, nullptr);
    const uint64_t lockedBefore = cache->GetLockedMemorySizeKB();
    RenderContext context;
    context.m_postProcessRenderTarget = cache->LockRenderTarget(64, 64, 28, 1);
    context.m_postProcessDepthTarget = cache->LockRenderTarget(64, 64, 41, 1);
    context.m_postProcessGlowTarget = cache->LockRenderTarget(32, 32, 28, 1);
    ASSERT_NE(context.m_postProcessRenderTarget, nullptr);
    D3D11::RenderTarget* colour = context.m_postProcessRenderTarget;
    EXPECT_GT(cache->GetLockedMemorySizeKB(), lockedBefore);

    Orvane::Test::LogCapture capture;
    context.Reset();
    EXPECT_EQ(capture.Records().size(), 3u);
    EXPECT_EQ(cache->GetLockedMemorySizeKB(), lockedBefore);
    D3D11::RenderTarget* again = cache->LockRenderTarget(64, 64, 28, 1);
    EXPECT_EQ(again, colour);
    cache->UnlockRenderTarget(again);
}

// ---------------------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------------------

TEST(RenderContextTest, PreviousViewProjectionPairsThePreviousMatrices)
{
    RenderContext context;
    context.m_view = Translation(1.0f, 2.0f, 3.0f);
    context.m_projection = Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    context.UpdateViewProjectionMatrices();
    EXPECT_EQ(context.m_previousViewProjection, Matrix4());
    EXPECT_EQ(context.m_viewProjection, context.m_view * context.m_projection);
    ExpectNear(context.m_inverseView, Translation(-1.0f, -2.0f, -3.0f));
    ExpectNear(context.m_inverseViewProjection * context.m_viewProjection, Matrix4(), 1e-4f);

    context.m_previousView = Translation(0.0f, 1.0f, 0.0f);
    context.m_previousProjection = Matrix4::Scaling(2.0f, 2.0f, 1.0f);
    context.UpdateViewProjectionMatrices();
    EXPECT_EQ(context.m_previousViewProjection, context.m_previousView * context.m_previousProjection);
}

// Products keep row-vector order: the world's translation is applied before the view's
// scale, so it is scaled too.
TEST(RenderContextTest, WorldMatricesAreRowVectorProducts)
{
    RenderContext context;
    context.m_world = Translation(1.0f, 0.0f, 0.0f);
    context.m_view = Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    context.m_projection = Matrix4::Scaling(1.0f, 3.0f, 1.0f);
    context.m_previousWorld = Translation(0.0f, 0.0f, 5.0f);
    context.m_previousView = Matrix4::Scaling(4.0f, 4.0f, 4.0f);
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    EXPECT_EQ(context.m_worldView.m[3][0], 2.0f);
    EXPECT_EQ(context.m_worldViewProjection.m[3][0], 2.0f);
    EXPECT_EQ(context.m_worldViewProjection.m[1][1], 6.0f);
    EXPECT_EQ(context.m_previousWorldView.m[3][2], 20.0f);
    EXPECT_EQ(context.m_previousWorldViewProjection, context.m_previousWorld * context.m_previousViewProjection);
    ExpectNear(context.m_inverseWorld, Translation(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(context.m_normalMatrix, context.m_inverseWorld.Transposed());
    ExpectNear(context.m_inverseWorldView * context.m_worldView, Matrix4());
    ExpectNear(context.m_inverseWorldViewProjection * context.m_worldViewProjection, Matrix4());
}

TEST(RenderContextTest, UpdateWorldMatricesRecomputesTheCloneInverseTranspose)
{
    RenderContext context;
    context.m_cloneInstanceData.m_cloneTransform = Translation(0.0f, 3.0f, 0.0f) * Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    context.m_cloneInstanceData.m_cloneTransformInverseTranspose = Translation(9.0f, 9.0f, 9.0f);
    context.UpdateWorldMatrices();
    ExpectNear(context.m_cloneInstanceData.m_cloneTransformInverseTranspose,
               Matrix4::Inverse(context.m_cloneInstanceData.m_cloneTransform).Transposed());
    EXPECT_NEAR(context.m_cloneInstanceData.m_cloneTransformInverseTranspose.m[0][0], 0.5f, 1e-6f);
}

TEST(RenderContextTest, SingularWorldKeepsThePlainProduct)
{
    RenderContext context;
    context.m_world = Matrix4::Scaling(1.0f, 0.0f, 1.0f);
    context.m_view = Translation(0.0f, 0.0f, 4.0f);
    context.m_projection = Matrix4::PerspectiveFov(1.0f, 1.0f, 0.1f, 100.0f);
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    EXPECT_EQ(context.m_worldViewProjection, context.m_world * context.m_viewProjection);
    EXPECT_EQ(context.m_worldView, context.m_world * context.m_view);
    Matrix4 expected;
    Core::MatrixInverse(expected, context.m_world, false);
    const float* got = context.m_inverseWorld.Data();
    const float* want = expected.Data();
    for (int i = 0; i < 16; ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else
            EXPECT_EQ(got[i], want[i]) << i;
    }
}

TEST(RenderContextTest, CopyTransformStateCopiesMatricesAndTimes)
{
    RenderContext source;
    source.m_world = Translation(1.0f, 0.0f, 0.0f);
    source.m_local = Translation(2.0f, 0.0f, 0.0f);
    source.m_parentWorld = Translation(3.0f, 0.0f, 0.0f);
    source.m_previousWorld = Translation(4.0f, 0.0f, 0.0f);
    source.m_extraMatrix = Translation(5.0f, 0.0f, 0.0f);
    source.m_time = 1.5;
    source.m_secondTime = 2.5;
    source.m_deltaTime = 0.04;
    source.m_globalTime = 7.0;
    source.m_timeSourceTime = 8.0;
    source.m_view = Translation(6.0f, 0.0f, 0.0f);
    Scenegraph::TransformContext snapshot;
    RenderContext::CopyTransformState(snapshot, source);
    RenderContext destination;
    RenderContext::CopyTransformState(destination, snapshot);
    EXPECT_EQ(destination.m_world, source.m_world);
    EXPECT_EQ(destination.m_local, source.m_local);
    EXPECT_EQ(destination.m_parentWorld, source.m_parentWorld);
    EXPECT_EQ(destination.m_previousWorld, source.m_previousWorld);
    EXPECT_EQ(destination.m_extraMatrix, source.m_extraMatrix);
    EXPECT_EQ(destination.m_time, 1.5);
    EXPECT_EQ(destination.m_secondTime, 2.5);
    EXPECT_EQ(destination.m_deltaTime, 0.04);
    EXPECT_EQ(destination.m_globalTime, 7.0);
    EXPECT_EQ(destination.m_timeSourceTime, 8.0);
    EXPECT_EQ(destination.m_view, Matrix4());
}

// ---------------------------------------------------------------------------------------
// Projection crops
// ---------------------------------------------------------------------------------------

namespace {

// Clip-space x and y (after the division by w) of a view-space point.
Core::Vector2 ClipXY(const Matrix4& projection, float x, float y, float z)
{
    const Core::Vector4 c = Core::TransformVector4(Core::Vector4(x, y, z, 1.0f), projection);
    return Core::Vector2(c.x / c.w, c.y / c.w);
}

} // namespace

TEST(RenderContextTest, SubViewportWiderThanTheDeviceSquareOnlyMovesTheCentre)
{
    RenderContext context;
    const Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 1.0f, 0.1f, 100.0f);
    const float rect[4] = {-1.0f, -2.0f, 3.0f, 2.0f}; // 4 wide, 4 high, centre (1, 0)
    std::copy(rect, rect + 4, context.m_subViewport);
    const Matrix4 cropped = context.CropProjectionToSubViewport(projection);
    EXPECT_EQ(cropped.m[0][0], projection.m[0][0]);
    EXPECT_EQ(cropped.m[1][1], projection.m[1][1]);
    EXPECT_FLOAT_EQ(cropped.m[2][0], projection.m[2][0] - 1.0f);
    EXPECT_FLOAT_EQ(cropped.m[2][1], projection.m[2][1]);
}

TEST(RenderContextTest, SubViewportQuarterFillsTheTarget)
{
    RenderContext context;
    const Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 1.0f, 0.1f, 100.0f);
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(rect, rect + 4, context.m_subViewport);
    const Matrix4 cropped = context.CropProjectionToSubViewport(projection);
    EXPECT_FLOAT_EQ(cropped.m[0][0], projection.m[0][0] * 2.0f);
    EXPECT_FLOAT_EQ(cropped.m[1][1], projection.m[1][1] * 2.0f);
    EXPECT_FLOAT_EQ(cropped.m[2][0], -1.0f);
    EXPECT_FLOAT_EQ(cropped.m[2][1], -1.0f);
}

TEST(RenderContextTest, EmptyCropRectanglesLeaveTheProjection)
{
    const Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    RenderContext context;
    const float flat[4] = {0.5f, -1.0f, 0.5f, 1.0f};
    std::copy(flat, flat + 4, context.m_subViewport);
    EXPECT_EQ(context.CropProjectionToSubViewport(projection), projection);

    const Fwd::PixelRect full{0, 0, 256, 128};
    EXPECT_EQ(RenderContext::CropProjectionToRect(projection, Fwd::PixelRect{0, 0, 0, 128}, full), projection);
    EXPECT_EQ(RenderContext::CropProjectionToRect(projection, full, Fwd::PixelRect{10, 10, 10, 20}), projection);
    EXPECT_EQ(RenderContext::CropProjectionToRect(projection, full, Fwd::PixelRect{10, 10, 20, 10}), projection);
}

TEST(RenderContextTest, RectCropEqualToTheFullRectangleChangesNothing)
{
    const Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    const Fwd::PixelRect full{0, 0, 256, 128};
    EXPECT_EQ(RenderContext::CropProjectionToRect(projection, full, full), projection);
}

// The top-left quarter of the pixel rectangle maps its corners to the clip-space corners:
// its top-left pixel corner to (-1, 1), the full rectangle's centre to (1, -1).
TEST(RenderContextTest, RectCropMapsAQuarterToTheWholeTarget)
{
    const Matrix4 projection = Matrix4::PerspectiveFov(1.0f, 2.0f, 0.1f, 100.0f);
    const Fwd::PixelRect full{0, 0, 256, 128};
    const Fwd::PixelRect quarter{0, 0, 128, 64};
    const Matrix4 cropped = RenderContext::CropProjectionToRect(projection, full, quarter);
    const float z = 10.0f;
    // View-space points that the uncropped projection puts at clip (-1, 1) and (0, 0).
    const float left = -z / projection.m[0][0];
    const float top = z / projection.m[1][1];
    const Core::Vector2 corner = ClipXY(cropped, left, top, z);
    EXPECT_NEAR(corner.x, -1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    const Core::Vector2 centre = ClipXY(cropped, 0.0f, 0.0f, z);
    EXPECT_NEAR(centre.x, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.y, -1.0f, 1e-5f);
}
