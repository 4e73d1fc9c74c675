#pragma once
// GPU fixture of the renderer tests that create textures: one offscreen device for the
// test program, handed to a fresh render device per test, and read-back of whole 2D or 3D
// textures as tight bytes.

#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Orvane::Test {

struct FwdGpuState {
    static Gpu::Device*& Device()
    {
        static Gpu::Device* device = nullptr;
        return device;
    }
    static Gpu::Context*& Context()
    {
        static Gpu::Context* context = nullptr;
        return context;
    }
};

// The GPU device lives for the whole test program and goes with the GL context.
class FwdGpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        Gpu::SafeRelease(FwdGpuState::Context());
        Gpu::SafeRelease(FwdGpuState::Device());
        Platform::GLContext::Destroy();
    }
};

inline ::testing::Environment* const g_fwdGpuEnvironment = ::testing::AddGlobalTestEnvironment(new FwdGpuEnvironment);

class FwdGpuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!FwdGpuState::Device()) {
            ASSERT_EQ(Gpu::CreateDevice(0, &FwdGpuState::Device(), &FwdGpuState::Context()), Gpu::S_OK);
        }
        m_device = new D3D11::RenderDevice();
        ASSERT_TRUE(m_device->AdoptHostDevice(FwdGpuState::Device(), FwdGpuState::Context()));
        m_baseListeners = m_device->GetListeners().size();
    }
    void TearDown() override
    {
        if (FwdGpuState::Context())
            FwdGpuState::Context()->ClearState();
        if (m_device) {
            EXPECT_EQ(m_device->GetListeners().size(), m_baseListeners) << "a GPU object of the test is still registered";
        }
        delete m_device;
        m_device = nullptr;
    }

    // Tight bytes of level 0 of a 2D texture or of all slices of level 0 of a 3D texture.
    static std::vector<uint8_t> ReadBack(Gpu::Resource* resource)
    {
        Gpu::Device* device = FwdGpuState::Device();
        Gpu::Context* context = FwdGpuState::Context();
        Gpu::Resource* staging = nullptr;
        uint32_t width = 0, height = 0, depth = 1, format = 0;
        if (resource->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
            Gpu::Texture2DDesc desc = static_cast<Gpu::Texture2D*>(resource)->Desc();
            desc.MipLevels = 1;
            desc.Usage = Gpu::USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
            Gpu::Texture2D* texture = nullptr;
            EXPECT_EQ(device->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
            staging = texture;
            width = desc.Width;
            height = desc.Height;
            format = desc.Format;
        } else {
            Gpu::Texture3DDesc desc = static_cast<Gpu::Texture3D*>(resource)->Desc();
            desc.MipLevels = 1;
            desc.Usage = Gpu::USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
            Gpu::Texture3D* texture = nullptr;
            EXPECT_EQ(device->CreateTexture3D(desc, nullptr, 0, &texture), Gpu::S_OK);
            staging = texture;
            width = desc.Width;
            height = desc.Height;
            depth = desc.Depth;
            format = desc.Format;
        }
        std::vector<uint8_t> bytes;
        if (!staging)
            return bytes;
        context->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, 0, nullptr);
        Gpu::MappedSubresource mapped;
        if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            const uint32_t rowBytes = Gpu::GetRowBytes(*Gpu::GetFormatInfo(format), width);
            bytes.resize(static_cast<size_t>(rowBytes) * height * depth);
            for (uint32_t z = 0; z < depth; ++z)
                for (uint32_t y = 0; y < height; ++y)
                    std::memcpy(bytes.data() + (static_cast<size_t>(z) * height + y) * rowBytes,
                                static_cast<const uint8_t*>(mapped.pData) + z * static_cast<size_t>(mapped.DepthPitch) +
                                    y * static_cast<size_t>(mapped.RowPitch),
                                rowBytes);
            context->Unmap(staging, 0);
        }
        staging->Release();
        return bytes;
    }

    static std::vector<float> ReadFloats(Gpu::Resource* resource)
    {
        const std::vector<uint8_t> bytes = ReadBack(resource);
        std::vector<float> floats(bytes.size() / 4);
        if (!floats.empty())
            std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }

    D3D11::RenderDevice* m_device = nullptr;
    size_t m_baseListeners = 0;
};

} // namespace Orvane::Test
