#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/ProfilerCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orvane::Core;

namespace {

// Records the rectangles it is asked to draw; everything else draws nothing.
class RecordingDrawContext : public BaseDrawContext {
public:
    struct Rect {
        Vector2 min, max;
        Colour colour;
    };
    std::vector<Rect> rects;

    void RenderRect(const Vector2& min, const Vector2& max, const Colour& colour) override
    {
        rects.push_back({min, max, colour});
    }
    void RenderRectAtDepth(const Vector3&, const Vector2&, const Colour&) override {}
    void RenderLines(const Vector2*, uint32_t, const Colour&) override {}
    void RenderThickPolyline(const Vector2*, uint32_t, const Colour&, float) override {}
    void RenderPolygon(const Vector2*, uint32_t, const Colour&) override {}
    void RenderText(const char*, float, const char*, const Vector2&, float, const Colour&, float) override {}
    int32_t GetTextWidth(const char*, float, const char*) override { return 0; }
    void RenderLines3D(const Vector3*, uint32_t, const Colour&) override {}
    BaseTexture* FindTexture(const char*) override { return nullptr; }
    BaseTexture* FindTextureById(int32_t) override { return nullptr; }
    BaseTexture* CreateTexture(int32_t, const char*, const uint8_t*, uint32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    void RenderTextureRegion(BaseTexture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&,
                             const Colour&, int32_t) override
    {
    }
    void RenderTextureRegionMasked(BaseTexture*, BaseTexture*, const Vector2&, const Vector2&, const Vector2&,
                                   const Vector2&, const Colour&, int32_t) override
    {
    }
};

Vector4 ToClip(const BaseDrawContext& dc, float px, float py)
{
    return TransformVector4(Vector4(px, py, 0.5f, 1.0f), dc.m_modelTransform * dc.m_viewportTransform);
}

} // namespace

TEST(BaseDrawContextTest, ViewportTransformMapsPixelsToClipSpace)
{
    RecordingDrawContext dc;
    EXPECT_EQ(dc.m_modelTransform, Matrix4());
    EXPECT_EQ(dc.m_viewportTransform, Matrix4());

    dc.SetViewportTransform(0, 0, 1920, 1080);
    const Vector4 topLeft = ToClip(dc, 0, 0);
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(topLeft.z, 0.5f);
    EXPECT_FLOAT_EQ(topLeft.w, 1.0f);
    const Vector4 bottomRight = ToClip(dc, 1920, 1080);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    const Vector4 centre = ToClip(dc, 960, 540);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);

    // An offset viewport; the model transform is left alone.
    dc.m_modelTransform = Matrix4::Scaling(2, 2, 1);
    dc.SetViewportTransform(100, 50, 200, 100);
    EXPECT_EQ(dc.m_modelTransform, Matrix4::Scaling(2, 2, 1));
    dc.m_modelTransform = Matrix4();
    const Vector4 corner = ToClip(dc, 300, 150);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, -1.0f);
    const Vector4 origin = ToClip(dc, 100, 50);
    EXPECT_FLOAT_EQ(origin.x, -1.0f);
    EXPECT_FLOAT_EQ(origin.y, 1.0f);
}

TEST(BaseDrawContextTest, GradientRectDrawsTheTopColourAndIsReferenceCounted)
{
    auto* dc = new RecordingDrawContext;
    dc->SetScissorRect(0, 0, 10, 10); // the base sets nothing
    dc->RenderGradientRect(Vector2(1, 2), Vector2(3, 4), Colour(1, 0, 0, 1), Colour(0, 0, 1, 1));
    ASSERT_EQ(dc->rects.size(), 1u);
    EXPECT_EQ(dc->rects[0].min, Vector2(1, 2));
    EXPECT_EQ(dc->rects[0].max, Vector2(3, 4));
    EXPECT_EQ(dc->rects[0].colour.ToPackedARGB(), 0xFFFF0000u);
    EXPECT_EQ(dc->GetRefCount(), 1u);
    EXPECT_EQ(dc->Release(), 0u);
}

TEST(ProfilerCaptureTest, CopyEqualsTheSourceRecordByRecord)
{
    ProfilerCapture source;
    int owner = 0;
    source.m_frameNumber = 42;
    source.m_frameValue = 7;
    EXPECT_EQ(source.AddRecord("Frame Begin", 1.5, 2.5, nullptr), 0);
    EXPECT_EQ(source.AddRecord("Scene", 0.25, 0.75, &owner), 1);
    ProfilerCapture::Record nested;
    nested.name = "Shadows";
    nested.userData = &owner;
    nested.gpuMs = 0.125;
    nested.parentIndex = 1;
    EXPECT_EQ(source.AppendRecord(nested), 2);
    const ProfilerCapture::Record fresh;
    EXPECT_EQ(fresh.parentIndex, -1);
    EXPECT_EQ(fresh.userData, nullptr);
    EXPECT_EQ(source.GetRecord(0).parentIndex, -1);

    ProfilerCapture copy;
    copy.AddRecord("stale", 9, 9, nullptr);
    copy = source;
    const ProfilerCapture constructed(source);
    for (const ProfilerCapture* c : {static_cast<const ProfilerCapture*>(&copy), &constructed}) {
        EXPECT_EQ(c->m_frameNumber, 42u);
        EXPECT_EQ(c->m_frameValue, 7u);
        ASSERT_EQ(c->GetRecordCount(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const ProfilerCapture::Record& a = c->GetRecord(i);
            const ProfilerCapture::Record& b = source.GetRecord(i);
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.userData, b.userData);
            EXPECT_EQ(a.gpuMs, b.gpuMs);
            EXPECT_EQ(a.cpuMs, b.cpuMs);
            EXPECT_EQ(a.parentIndex, b.parentIndex);
        }
    }
}

TEST(ProfilerCaptureTest, TotalsCountNestedSectionsOfOneOwnerOnce)
{
    ProfilerCapture capture;
    int x = 0, y = 0;
    const int32_t a = capture.AddRecord("A", 2.0, 3.0, &x);
    const int32_t b = capture.AddRecord("B", 1.0, 1.0, &x); // inside A
    capture.GetRecord(b).parentIndex = a;
    const int32_t c = capture.AddRecord("C", 0.5, 0.25, &y); // inside A, other owner
    capture.GetRecord(c).parentIndex = a;
    const int32_t d = capture.AddRecord("D", 4.0, 8.0, &x); // inside C
    capture.GetRecord(d).parentIndex = c;

    double gpu = -1.0, cpu = -1.0;
    EXPECT_EQ(capture.GetTotalsForUserData(gpu, cpu, &x), 2u); // A and D
    EXPECT_EQ(gpu, 6.0);
    EXPECT_EQ(cpu, 11.0);
    EXPECT_EQ(capture.GetTotalsForUserData(gpu, cpu, &y), 1u);
    EXPECT_EQ(gpu, 0.5);
    int z = 0;
    EXPECT_EQ(capture.GetTotalsForUserData(gpu, cpu, &z), 0u);
    EXPECT_EQ(gpu, 0.0);
    EXPECT_EQ(cpu, 0.0);
}

TEST(ProfilerCaptureTest, ClearKeepsTheFrameNumberAndStorage)
{
    ProfilerCapture capture;
    capture.m_frameNumber = 9;
    for (int i = 0; i < 20; ++i)
        capture.AddRecord("section", i, i, nullptr);
    EXPECT_EQ(capture.m_records.GetCapacity(), 32u);
    capture.Clear();
    EXPECT_EQ(capture.GetRecordCount(), 0u);
    EXPECT_EQ(capture.m_frameNumber, 9u);
    EXPECT_EQ(capture.m_records.GetCapacity(), 32u);
    EXPECT_EQ(capture.AddRecord("again", 1, 1, nullptr), 0);
}
