#pragma once
// Fixture of the renderer tests that need the GPU: one offscreen GPU device for the test
// program, handed to a fresh D3D11::RenderDevice per test together with its render-target
// cache.
#include "d3d11/RenderDevice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::D3D11 {
class StructuredBuffer;
}
namespace Orvane::Gpu {
class Resource;
}

namespace Orvane::Test {

class FwdGpuTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The bytes of a GPU buffer, copied through a staging buffer.
    static std::vector<uint8_t> ReadBuffer(const D3D11::StructuredBuffer& buffer);
    // Tight bytes of level 0 of a 2D texture, or of all slices of level 0 of a 3D texture.
    static std::vector<uint8_t> ReadBack(Gpu::Resource* resource);
    static std::vector<float> ReadFloats(Gpu::Resource* resource);

    // The device each test gets; a fixture of a derived device class overrides it.
    virtual std::unique_ptr<D3D11::RenderDevice> NewDevice() const { return std::make_unique<D3D11::RenderDevice>(); }

    D3D11::RenderTargetCache* Cache() const { return m_device ? m_device->GetRenderTargetCache() : nullptr; }

    std::unique_ptr<D3D11::RenderDevice> m_device;
    size_t m_baseListeners = 0;
};

} // namespace Orvane::Test
