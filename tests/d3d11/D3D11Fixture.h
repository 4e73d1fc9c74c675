#pragma once
// Fixture of the device-layer tests: one offscreen GPU device for the test program, handed
// to a fresh D3D11::RenderDevice per test the way a host application hands over its device.
// Pixel tests draw with hand-written GLSL payloads and read subresources back. Every test
// must leave no listener registered: the device's shutdown check depends on the count.
#include "d3d11/RenderDevice.h"
#include "platform/fx/ShaderPayload.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Test {

struct Vec4 {
    float x, y, z, w;
};

class D3D11Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Gpu::Device* Dev();
    static Gpu::Context* Ctx();
    // Listeners registered since the device was set up (the device's own drawing and
    // service objects register themselves before the test starts).
    size_t ListenerCount() const { return m_device ? m_device->GetListeners().size() - m_baseListeners : 0; }

    // Keeps one reference of a GPU object until the end of the test.
    template <typename T>
    T* Own(T* object)
    {
        if (object)
            m_owned.push_back(object);
        return object;
    }

    // "#version 450" plus the body; entry point "main".
    static Fx::ShaderPayload Payload(Fx::ShaderStage stage, const std::string& body);
    Gpu::Shader* MakeShader(const Fx::ShaderPayload& payload);
    // Draws triangles of clip-space positions (z is the depth) in a colour, with an
    // optional pixel shader in place of the colour one (its constant buffer b0 still holds
    // the colour) and an optional geometry shader.
    void DrawTriangles(const std::vector<Vec4>& positions, Vec4 colour, Gpu::Shader* pixel = nullptr,
                       Gpu::Shader* geometry = nullptr);
    // Two triangles covering the whole target at depth z.
    static std::vector<Vec4> FullQuad(float z = 0.5f);

    // Tight bytes of a buffer, or of one subresource of a 2D or 3D texture (all depth slices of a level).
    std::vector<uint8_t> ReadSubresource(Gpu::Resource* resource, uint32_t subresource);

    D3D11::RenderDevice* m_device = nullptr;
    size_t m_baseListeners = 0;

private:
    std::vector<Gpu::Object*> m_owned;
    Gpu::Shader* m_position = nullptr;
    Gpu::Shader* m_colour = nullptr;
    Gpu::InputLayout* m_layout = nullptr;
};

// RGBA8 pixel at (x, y) of tight rows of the given width.
std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y);

} // namespace Orvane::Test
