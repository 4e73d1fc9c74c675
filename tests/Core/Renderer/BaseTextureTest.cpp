#include "Core/Renderer/BaseIndexBuffer.h"
#include "Core/Renderer/BaseTexture.h"
#include "Core/Renderer/BaseVertexBuffer.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::Core {
namespace {

int g_texturesDestroyed = 0;

struct TestTexture : BaseTexture {
    ~TestTexture() override { ++g_texturesDestroyed; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    int32_t GetTextureType() const override { return kTexture2D; }
};

struct TestVertexBuffer : BaseVertexBuffer {
    uint32_t GetByteSize() const override { return 0; }
};

struct TestIndexBuffer : BaseIndexBuffer {
    uint32_t GetByteSize() const override { return 0; }
};

TEST(BaseTextureTest, StartsUnnamedWithIdentifierMinusOne)
{
    auto* texture = new TestTexture();
    EXPECT_EQ(texture->GetIdentifier(), -1);
    EXPECT_EQ(texture->GetName(), "");
    EXPECT_EQ(texture->GetMemorySize(), 0u);
    texture->OnEndFrame();
    texture->SetName("checker");
    texture->SetName(texture->GetName()); // its own name: nothing changes
    EXPECT_EQ(texture->GetName(), "checker");
    texture->Release();
}

TEST(BaseTextureTest, DeletingThroughEitherBaseDeletesTheWholeTexture)
{
    g_texturesDestroyed = 0;
    RefCounter* counted = new TestTexture();
    counted->Release();
    EXPECT_EQ(g_texturesDestroyed, 1);

    RenderDeviceListener* listener = new TestTexture();
    {
        // The creator's reference is still counted: the count check reports it.
        Orvane::Test::LogCapture cap;
        delete listener;
        EXPECT_TRUE(cap.Contains("deleting refcount object with more then 0 references"));
    }
    EXPECT_EQ(g_texturesDestroyed, 2);
}

// The sanitizer build checks the ownership: a freed array used again or a kept array never
// freed both fail the run.
TEST(BufferDataTest, VertexBufferFreesThePreviousArrayOnlyWhenAsked)
{
    auto* buffer = new TestVertexBuffer();
    EXPECT_EQ(buffer->GetData(), nullptr);
    uint8_t* first = new uint8_t[16];
    buffer->SetData(first, false);
    uint8_t* second = new uint8_t[16];
    buffer->SetData(second, false); // the first array stays with its other owner
    first[0] = 1;
    delete[] first;
    buffer->SetData(new uint8_t[8], true); // frees the second
    buffer->SetData(buffer->GetData(), true); // its own array again: kept
    buffer->GetData()[7] = 3;
    buffer->Release(); // frees the last
}

TEST(BufferDataTest, IndexBufferAlwaysFreesThePreviousArray)
{
    auto* buffer = new TestIndexBuffer();
    buffer->SetData(new uint8_t[4]);
    buffer->SetData(new uint8_t[4]);
    buffer->SetData(buffer->GetData());
    buffer->GetData()[0] = 1;
    buffer->SetData(nullptr);
    EXPECT_EQ(buffer->GetData(), nullptr);
    buffer->Release();
}

} // namespace
} // namespace Orvane::Core
