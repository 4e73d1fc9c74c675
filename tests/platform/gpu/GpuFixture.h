#pragma once
// Shared offscreen-device fixture of the GPU conformance tests: one debug device for the
// test program, GL errors turned into failures, and an owner that releases every object a
// test made.
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Orvane::Test {

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Gpu::Device* Dev();
    static Gpu::Context* Ctx();

    // Keeps one reference of the object until the end of the test.
    template <typename T>
    T* Own(T* object)
    {
        if (object)
            m_owned.push_back(object);
        return object;
    }

    Gpu::Texture2D* MakeTexture2D(const Gpu::Texture2DDesc& desc, const Gpu::SubresourceData* data = nullptr,
                                  uint32_t count = 0);
    Gpu::Texture3D* MakeTexture3D(const Gpu::Texture3DDesc& desc, const Gpu::SubresourceData* data = nullptr,
                                  uint32_t count = 0);
    Gpu::Buffer* MakeBuffer(const Gpu::BufferDesc& desc, const void* data = nullptr);

    // A one-level staging copy of one subresource, read back through Map: tight rows.
    std::vector<uint8_t> ReadSubresource(Gpu::Resource* resource, uint32_t subresource);

    uint64_t m_errorsAtStart = 0;

private:
    std::vector<Gpu::Object*> m_owned;
};

// A staging description matching a texture's.
Gpu::Texture2DDesc StagingOf(Gpu::Texture2DDesc desc);

} // namespace Orvane::Test
