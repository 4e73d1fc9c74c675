#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"

#include <functional>
#include <string>

namespace Orvane::Test {

using namespace D3D11;

namespace {
constexpr uint32_t kRGBA8 = 28;       // R8G8B8A8_UNORM
constexpr uint32_t kRGBA32F = 2;      // R32G32B32A32_FLOAT
constexpr uint32_t kD24S8 = 45;       // D24_UNORM_S8_UINT
constexpr uint32_t kR24G8Typeless = 44;
constexpr uint32_t kR24X8 = 46;       // R24_UNORM_X8_TYPELESS
constexpr uint32_t kD32 = 40;         // D32_FLOAT
constexpr uint32_t kR32Typeless = 39;
constexpr uint32_t kR32F = 41;

size_t CountRecords(const LogCapture& cap, const std::string& fragment)
{
    size_t count = 0;
    for (const auto& record : cap.Records())
        if ((record.text + record.expression).find(fragment) != std::string::npos)
            ++count;
    return count;
}
} // namespace

class RenderTargetCacheTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        m_cache = m_device->GetRenderTargetCache();
        ASSERT_NE(m_cache, nullptr);
    }
    void TearDown() override
    {
        m_device->DestroyRenderTargetCache();
        D3D11Test::TearDown();
    }

    RenderTargetCache* m_cache = nullptr;
};

// Every kind: a second lock without unlock gets another object; lock, unlock, lock gets
// the first one back; the pooled object reports no memory to the device.
TEST_F(RenderTargetCacheTest, LockUnlockReusePerKind)
{
    struct Kind {
        const char* name;
        std::function<Core::RefCounter*()> lock;
        std::function<void(Core::RefCounter*)> unlock;
    };
    RenderTargetCache* c = m_cache;
    const Kind kinds[] = {
        {"render target", [c] { return c->LockRenderTarget(16, 8, kRGBA8, 1); },
         [c](Core::RefCounter* o) { c->UnlockRenderTarget(static_cast<RenderTarget*>(o)); }},
        {"depth-stencil", [c] { return c->LockDepthStencil(16, 8, kD24S8, 1); },
         [c](Core::RefCounter* o) { c->UnlockDepthStencil(static_cast<DepthStencil*>(o)); }},
        {"texture", [c] { return c->LockTexture(16, 8, kRGBA8, 0, 1, true, 0); },
         [c](Core::RefCounter* o) { c->UnlockTexture(static_cast<Texture*>(o)); }},
        {"volume", [c] { return c->LockVolumeTexture(8, 8, 4, kRGBA8, 0, 1, false); },
         [c](Core::RefCounter* o) { c->UnlockVolumeTexture(static_cast<VolumeTexture*>(o)); }},
        {"texture array", [c] { return c->LockTextureArray(16, 8, 3, kRGBA8, kRGBA8, false, 1, false, 0, 0); },
         [c](Core::RefCounter* o) { c->UnlockTextureArray(static_cast<TextureArray*>(o)); }},
        {"depth array", [c] { return c->LockDepthStencilArray(16, 8, 2, kD32, kR32F, kR32Typeless, false, 1); },
         [c](Core::RefCounter* o) { c->UnlockTextureArray(static_cast<TextureArray*>(o)); }},
        {"structured", [c] { return c->LockStructuredBuffer(64, 16, false, false); },
         [c](Core::RefCounter* o) { c->UnlockStructuredBuffer(static_cast<StructuredBuffer*>(o)); }},
        {"raw", [c] { return c->LockRawBuffer(256); },
         [c](Core::RefCounter* o) { c->UnlockRawBuffer(static_cast<RawBuffer*>(o)); }},
        {"index", [c] { return c->LockIndexBuffer(256); },
         [c](Core::RefCounter* o) { c->UnlockIndexBuffer(static_cast<IndexBuffer*>(o)); }},
    };
    const size_t listenersBefore = ListenerCount();
    LogCapture cap;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Core::RefCounter* first = kind.lock();
        ASSERT_NE(first, nullptr);
        Core::RefCounter* second = kind.lock();
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        kind.unlock(first);
        EXPECT_EQ(kind.lock(), first);
        kind.unlock(first);
        kind.unlock(second);
    }
    EXPECT_EQ(ListenerCount(), listenersBefore) << "pooled objects must not stay registered";
    EXPECT_FALSE(cap.Contains("Failed")) << cap.DebugOutput();
    EXPECT_EQ(cap.Records().size(), 0u) << cap.DebugOutput();
}

TEST_F(RenderTargetCacheTest, RelativeSizesFollowTheOutputViewport)
{
    m_device->SetViewportRect(0, 0, 1920, 1080);
    const struct {
        int32_t size;
        uint32_t width, height;
    } cases[] = {{-1, 960, 540}, {-2, 480, 270}, {-256, 1920, 1080}, {-255, 3840, 2160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        RenderTarget* target = m_cache->LockRenderTarget(c.size, c.size, kRGBA8, 1);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetDesc().Width, c.width);
        EXPECT_EQ(target->GetDesc().Height, c.height);
        m_cache->UnlockRenderTarget(target);
    }
    DepthStencil* depth = m_cache->LockDepthStencil(-1, -256, kD24S8, 1);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetDesc().Width, 960u);
    EXPECT_EQ(depth->GetDesc().Height, 1080u);
    m_cache->UnlockDepthStencil(depth);

    // After the viewport changes, the same relative request gets an object of the new size.
    RenderTarget* half = m_cache->LockRenderTarget(-1, -1, kRGBA8, 1);
    m_cache->UnlockRenderTarget(half);
    m_device->SetViewportRect(0, 0, 800, 600);
    RenderTarget* smaller = m_cache->LockRenderTarget(-1, -1, kRGBA8, 1);
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller, half);
    EXPECT_EQ(smaller->GetDesc().Width, 400u);
    EXPECT_EQ(smaller->GetDesc().Height, 300u);
    m_cache->UnlockRenderTarget(smaller);
}

// Requests are compared with what a created object reports, so requests that the object
// rounds (size 0, raw sizes off a word, array view format 0) still find it again.
TEST_F(RenderTargetCacheTest, RoundedRequestsAreReused)
{
    RenderTarget* target = m_cache->LockRenderTarget(0, 5, kRGBA8, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetDesc().Width, 1u);
    m_cache->UnlockRenderTarget(target);
    EXPECT_EQ(m_cache->LockRenderTarget(0, 5, kRGBA8, 1), target);
    m_cache->UnlockRenderTarget(target);
    // A 1-wide request is the same target.
    EXPECT_EQ(m_cache->LockRenderTarget(1, 5, kRGBA8, 1), target);
    m_cache->UnlockRenderTarget(target);

    RawBuffer* raw = m_cache->LockRawBuffer(10);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetDesc().ByteWidth, 12u);
    m_cache->UnlockRawBuffer(raw);
    EXPECT_EQ(m_cache->LockRawBuffer(10), raw);
    m_cache->UnlockRawBuffer(raw);
    EXPECT_EQ(m_cache->LockRawBuffer(12), raw);
    m_cache->UnlockRawBuffer(raw);

    TextureArray* array = m_cache->LockTextureArray(8, 8, 2, kRGBA8, 0, false, 1, false, 0, 0);
    ASSERT_NE(array, nullptr);
    m_cache->UnlockTextureArray(array);
    EXPECT_EQ(m_cache->LockTextureArray(8, 8, 2, kRGBA8, 0, false, 1, false, 0, 0), array);
    m_cache->UnlockTextureArray(array);
    EXPECT_EQ(m_cache->LockTextureArray(8, 8, 2, kRGBA8, kRGBA8, false, 1, false, 0, 0), array);
    m_cache->UnlockTextureArray(array);

    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kRenderTargets).size(), 1u);
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kRawBuffers).size(), 1u);
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kTextureArrays).size(), 1u);
}

TEST_F(RenderTargetCacheTest, MatchingRules)
{
    // A texture request with view format 0 takes a pooled texture of any view format.
    Texture* srgbView = m_cache->LockTexture(8, 8, 27, 29, 1, true, 28); // typeless, sRGB view, UNORM UAV
    ASSERT_NE(srgbView, nullptr);
    m_cache->UnlockTexture(srgbView);
    EXPECT_EQ(m_cache->LockTexture(8, 8, 27, 0, 1, true, 0), srgbView);
    m_cache->UnlockTexture(srgbView);
    // Another view format, no UAV or other mips get their own texture.
    Texture* other = m_cache->LockTexture(8, 8, 27, 28, 1, true, 28);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, srgbView);
    m_cache->UnlockTexture(other);
    Texture* plain = m_cache->LockTexture(8, 8, kRGBA8, 0, 1, false, 0);
    ASSERT_NE(plain, nullptr);
    m_cache->UnlockTexture(plain);
    Texture* plainUav = m_cache->LockTexture(8, 8, kRGBA8, 0, 1, true, 0);
    EXPECT_NE(plainUav, plain);
    m_cache->UnlockTexture(plainUav);
    Texture* mips = m_cache->LockTexture(8, 8, kRGBA8, 0, 2, false, 0);
    EXPECT_NE(mips, plain);
    m_cache->UnlockTexture(mips);
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kTextures).size(), 5u);

    // Depth-stencil arrays with another shader view format are different objects.
    TextureArray* depthArray = m_cache->LockDepthStencilArray(8, 8, 2, kD24S8, kR24X8, kR24G8Typeless, false, 1);
    ASSERT_NE(depthArray, nullptr);
    m_cache->UnlockTextureArray(depthArray); // goes back to the depth-array list
    EXPECT_FALSE(m_cache->GetEntries(RenderTargetCache::kDepthStencilArrays)[0]->IsLocked());
    EXPECT_EQ(m_cache->LockDepthStencilArray(8, 8, 2, kD24S8, kR24X8, kR24G8Typeless, false, 1), depthArray);
    m_cache->UnlockTextureArray(depthArray);

    // Structured buffers differ by the append and counter flags.
    StructuredBuffer* plainBuffer = m_cache->LockStructuredBuffer(16, 4, false, false);
    m_cache->UnlockStructuredBuffer(plainBuffer);
    StructuredBuffer* append = m_cache->LockStructuredBuffer(16, 4, true, false);
    EXPECT_NE(append, plainBuffer);
    ASSERT_NE(append, nullptr);
    EXPECT_TRUE(append->IsAppend());
    m_cache->UnlockStructuredBuffer(append);
}

TEST_F(RenderTargetCacheTest, LargeBufferMessageOnlyWhenCreating)
{
    LogCapture cap;
    StructuredBuffer* buffer = m_cache->LockStructuredBuffer(16777216, 16, false, false);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(CountRecords(cap, "Large buffer! 268435456 bytes"), 1u) << cap.DebugOutput();
    m_cache->UnlockStructuredBuffer(buffer);
    EXPECT_EQ(m_cache->LockStructuredBuffer(16777216, 16, false, false), buffer);
    m_cache->UnlockStructuredBuffer(buffer);
    EXPECT_EQ(CountRecords(cap, "Large buffer!"), 1u) << cap.DebugOutput();
    // At exactly 128 MiB nothing is said.
    m_cache->ReleaseUnlocked();
    RawBuffer* raw = m_cache->LockRawBuffer(0x8000000);
    ASSERT_NE(raw, nullptr);
    m_cache->UnlockRawBuffer(raw);
    EXPECT_EQ(CountRecords(cap, "Large buffer!"), 1u);
    m_cache->ReleaseUnlocked();
}

TEST_F(RenderTargetCacheTest, UnlockErrors)
{
    RenderTarget* target = m_cache->LockRenderTarget(4, 4, kRGBA8, 1);
    ASSERT_NE(target, nullptr);
    m_cache->UnlockRenderTarget(target);
    {
        LogCapture cap;
        m_cache->UnlockRenderTarget(target);
        ASSERT_EQ(cap.Records().size(), 1u) << cap.DebugOutput();
        EXPECT_EQ(cap.Records()[0].level, 2);
        EXPECT_EQ(cap.Records()[0].expression, "cacheEntryList[i]->IsLocked()");
        EXPECT_FALSE(m_cache->GetEntries(RenderTargetCache::kRenderTargets)[0]->IsLocked());
    }
    {
        // Not the cache's: an error, nothing changes.
        auto* stranger = new RenderTarget();
        LogCapture cap;
        m_cache->UnlockRenderTarget(stranger);
        stranger->Release();
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].expression, "false");
        EXPECT_EQ(cap.Records()[0].text, "Error: trying to unlock a cache entry that is not managed by the cache");
    }
    EXPECT_EQ(m_cache->LockRenderTarget(4, 4, kRGBA8, 1), target);
    m_cache->UnlockRenderTarget(target);
}

// Three idle 100 MiB buffers idle for 200, 100 and 40 frames against a 150 MiB budget:
// the 128-frame pass removes the first, the 64-frame pass the second, the third stays.
TEST_F(RenderTargetCacheTest, TrimByIdleFrames)
{
    constexpr uint32_t kHundredMiB = 100u << 20;
    RawBuffer* oldest = m_cache->LockRawBuffer(kHundredMiB);
    RawBuffer* middle = m_cache->LockRawBuffer(kHundredMiB);
    RawBuffer* recent = m_cache->LockRawBuffer(kHundredMiB);
    RenderTarget* lent = m_cache->LockRenderTarget(16, 16, kRGBA8, 1); // never given back
    ASSERT_TRUE(oldest && middle && recent && lent);
    m_cache->UnlockRawBuffer(oldest);
    for (int i = 0; i < 100; ++i)
        m_cache->Age();
    m_cache->UnlockRawBuffer(middle);
    for (int i = 0; i < 60; ++i)
        m_cache->Age();
    m_cache->UnlockRawBuffer(recent);
    for (int i = 0; i < 40; ++i)
        m_cache->Age();
    const auto& raws = m_cache->GetEntries(RenderTargetCache::kRawBuffers);
    EXPECT_EQ(raws[0]->idleFrames, 200);
    EXPECT_EQ(raws[1]->idleFrames, 100);
    EXPECT_EQ(raws[2]->idleFrames, 40);
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kRenderTargets)[0]->idleFrames, 0);

    const uint64_t lentKB = 1; // 16 x 16 x 4 bytes
    EXPECT_EQ(m_cache->GetMemorySizeKB(), 300u * 1024 + lentKB);
    EXPECT_EQ(m_cache->GetLockedMemorySizeKB(), lentKB);
    EXPECT_EQ(m_cache->GetKeptMemorySizeKB(128), 200u * 1024 + lentKB);
    EXPECT_EQ(m_cache->GetMemorySizeKB(), 300u * 1024 + lentKB) << "GetKeptMemorySizeKB releases nothing";

    const uint64_t budgetKB = 150u * 1024;
    int passes = 0;
    uint64_t kept = m_cache->GetMemorySizeKB();
    for (int32_t n : {128, 64, 32, 16, 8}) {
        if (kept <= budgetKB)
            break;
        kept = m_cache->Trim(n);
        ++passes;
    }
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(kept, 100u * 1024 + lentKB);
    ASSERT_EQ(raws.size(), 1u);
    EXPECT_EQ(raws[0]->resource, static_cast<Core::RefCounter*>(recent));

    // A lent-out entry survives even the harshest trim and is never handed out again.
    EXPECT_EQ(m_cache->Trim(0), lentKB);
    EXPECT_TRUE(raws.empty());
    RenderTarget* another = m_cache->LockRenderTarget(16, 16, kRGBA8, 1);
    EXPECT_NE(another, lent);
    m_cache->UnlockRenderTarget(another);
    m_cache->ReleaseUnlocked();
    ASSERT_EQ(m_cache->GetEntries(RenderTargetCache::kRenderTargets).size(), 1u);
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kRenderTargets)[0]->resource,
              static_cast<Core::RefCounter*>(lent));
    m_cache->UnlockRenderTarget(lent);
}

TEST_F(RenderTargetCacheTest, AllocTallies)
{
    m_cache->PushAllocTally();
    RenderTarget* target = m_cache->LockRenderTarget(4, 4, kRGBA32F, 2); // 16 x 16 x 2
    m_cache->PushAllocTally();
    RawBuffer* raw = m_cache->LockRawBuffer(100);
    m_cache->UnlockRawBuffer(raw);
    EXPECT_EQ(m_cache->LockRawBuffer(100), raw); // reused, still counted
    EXPECT_EQ(m_cache->PopAllocTally(), 200u);
    EXPECT_EQ(m_cache->PopAllocTally(), 512u);
    m_cache->UnlockRawBuffer(raw);
    if (target)
        m_cache->UnlockRenderTarget(target);

    LogCapture cap;
    EXPECT_EQ(m_cache->PopAllocTally(), 0u);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 1);
    EXPECT_EQ(cap.Records()[0].text, "Alloc stack underflow");
}

TEST_F(RenderTargetCacheTest, DeviceEventsAndClear)
{
    RenderTarget* target = m_cache->LockRenderTarget(4, 4, kRGBA8, 1);
    ASSERT_NE(target, nullptr);
    {
        LogCapture cap;
        EXPECT_TRUE(m_cache->OnLostDevice());
        EXPECT_TRUE(m_cache->OnResetDevice());
        EXPECT_TRUE(cap.Contains("RenderTargetCache.OnLostDevice"));
        EXPECT_TRUE(cap.Contains("RenderTargetCache.OnResetDevice"));
    }
    RawBuffer* raw = m_cache->LockRawBuffer(64);
    m_cache->UnlockRawBuffer(raw);
    m_device->ClearRenderTargetCache();
    EXPECT_TRUE(m_cache->GetEntries(RenderTargetCache::kRawBuffers).empty());
    EXPECT_EQ(m_cache->GetEntries(RenderTargetCache::kRenderTargets).size(), 1u);
    m_cache->UnlockRenderTarget(target);
}

} // namespace Orvane::Test
