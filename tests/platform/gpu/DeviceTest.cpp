#include "GpuFixture.h"

#include "LogCapture.h"
#include "platform/window/GLContext.h"

namespace Orvane::Test {

using namespace Gpu;

namespace {

// The smallest view: enough to see that a view keeps its resource alive.
class TestView : public View {
public:
    TestView(Device* device, Resource* resource) : View(device, resource) {}
};

Texture2DDesc SmallDesc()
{
    Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    return desc;
}

} // namespace

TEST_F(GpuTest, DeviceReportsTheGLLimitsAndFeatureLevel)
{
    EXPECT_EQ(Dev()->GetFeatureLevel(), FEATURE_LEVEL_11_0);
    EXPECT_GE(Dev()->GetLimits().maxSamples, 4);
    EXPECT_GE(Dev()->GetLimits().maxTextureSize, 16384);
    EXPECT_GE(Dev()->GetLimits().maxStorageBlocksPerStage, 8);
    EXPECT_EQ(Dev()->GetDeviceRemovedReason(), S_OK);
    uint32_t levels = 9;
    EXPECT_EQ(Dev()->CheckMultisampleQualityLevels(FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(Dev()->CheckMultisampleQualityLevels(FORMAT_R8G8B8A8_UNORM, 64, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(Dev()->CheckMultisampleQualityLevels(FORMAT_BC1_UNORM, 4, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(Dev()->CheckMultisampleQualityLevels(66, 1, &levels), E_INVALIDARG);
}

TEST_F(GpuTest, InjectedRemovalIsReportedAndStopsTheDevice)
{
    Texture2D* staging = MakeTexture2D(StagingOf(SmallDesc()));
    Dev()->InjectRemovedReason(DXGI_ERROR_DEVICE_HUNG);
    EXPECT_EQ(Dev()->GetDeviceRemovedReason(), DXGI_ERROR_DEVICE_HUNG);
    EXPECT_TRUE(Dev()->IsRemoved());
    EXPECT_STREQ(ResultName(Dev()->GetDeviceRemovedReason()), "DXGI_ERROR_DEVICE_HUNG");

    LogCapture capture;
    Texture2D* texture = nullptr;
    EXPECT_EQ(Dev()->CreateTexture2D(SmallDesc(), nullptr, 0, &texture), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(texture, nullptr);
    Buffer* buffer = nullptr;
    EXPECT_EQ(Dev()->CreateBuffer(BufferDesc{16, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 0}, nullptr, &buffer),
              DXGI_ERROR_DEVICE_REMOVED);
    MappedSubresource mapped;
    EXPECT_EQ(Ctx()->Map(staging, 0, MAP_READ, 0, &mapped), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_TRUE(capture.Records().empty());

    Dev()->InjectRemovedReason(S_OK);
    EXPECT_EQ(Dev()->GetDeviceRemovedReason(), S_OK);
}

TEST_F(GpuTest, ReleaseAnswersTheCountLeftAndViewsKeepTheirResource)
{
    Texture2D* texture = nullptr;
    ASSERT_EQ(Dev()->CreateTexture2D(SmallDesc(), nullptr, 0, &texture), S_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);

    auto* view = new TestView(Dev(), texture);
    EXPECT_EQ(texture->Release(), 1u); // the view's reference is left
    Resource* resource = nullptr;
    view->GetResource(&resource);
    EXPECT_EQ(resource, texture);
    EXPECT_EQ(resource->Release(), 1u);
    EXPECT_EQ(view->Release(), 0u); // releases the texture with it

    Device* device = nullptr;
    Buffer* buffer = MakeBuffer(BufferDesc{16, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 0});
    buffer->GetDevice(&device);
    EXPECT_EQ(device, Dev());
    device->Release();

    Context* context = nullptr;
    Dev()->GetImmediateContext(&context);
    EXPECT_EQ(context, Ctx());
    EXPECT_GE(context->Release(), 1u);
}

// A second device shares the process's GL context; its objects live on after the caller
// released the device, which goes with its last child.
TEST_F(GpuTest, DeviceLivesWhileItsChildrenDo)
{
    Device* device = nullptr;
    Context* context = nullptr;
    ASSERT_EQ(CreateDevice(0, &device, &context), S_OK);
    Texture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(StagingOf(SmallDesc()), nullptr, 0, &texture), S_OK);
    EXPECT_EQ(context->Release(), 1u);
    EXPECT_EQ(device->Release(), 1u); // the texture holds the device
    MappedSubresource mapped;
    Context* own = device->GetImmediateContextNoRef();
    ASSERT_EQ(own->Map(texture, 0, MAP_WRITE, 0, &mapped), S_OK);
    own->Unmap(texture, 0);
    EXPECT_EQ(texture->Release(), 0u);
}

} // namespace Orvane::Test
