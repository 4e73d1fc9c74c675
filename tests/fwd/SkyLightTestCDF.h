#pragma once
// A sky CDF cube as the sky light node lays it out (six R32G32 slices with a full mip chain,
// the weights in red), uploaded from a CPU pyramid so that renderer tests need no node to
// build one.
#include "d3d11/RenderDevice.h"
#include "d3d11/TextureArray.h"
#include "fwd/SkyLightSampling.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <vector>

namespace Orvane::Test {

// Null when the array cannot be made; the caller releases it.
inline D3D11::TextureArray* MakeSkyCDFArray(const Fwd::SkyLightSampling::Pyramid& pyramid)
{
    const uint32_t levels = static_cast<uint32_t>(pyramid.levels.size());
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || levels == 0)
        return nullptr;
    // Red the weight, green unused, per level and face.
    auto faceData = [&](uint32_t mip, uint32_t face) {
        const uint32_t e = pyramid.Edge(mip);
        std::vector<float> rg(static_cast<size_t>(e) * e * 2, 0.0f);
        for (uint32_t y = 0; y < e; ++y)
            for (uint32_t x = 0; x < e; ++x)
                rg[(static_cast<size_t>(y) * e + x) * 2] = pyramid.At(mip, face, x, y);
        return rg;
    };
    std::vector<std::vector<float>> top(6);
    const void* slices[6];
    for (uint32_t f = 0; f < 6; ++f) {
        top[f] = faceData(0, f);
        slices[f] = top[f].data();
    }
    Gpu::Texture2DDesc desc;
    desc.Width = desc.Height = pyramid.edge;
    desc.MipLevels = levels;
    desc.ArraySize = 6;
    desc.Format = Gpu::FORMAT_R32G32_FLOAT;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* cdf = new D3D11::TextureArray();
    if (!cdf->CreateFromDescPerSlice(desc, slices, pyramid.edge * 8, Gpu::FORMAT_R32G32_FLOAT)) {
        cdf->Release();
        return nullptr;
    }
    for (uint32_t mip = 1; mip < levels; ++mip)
        for (uint32_t f = 0; f < 6; ++f) {
            const std::vector<float> rg = faceData(mip, f);
            device->GetDeviceContext()->UpdateSubresource(cdf->GetTexture2D(), f * levels + mip, nullptr, rg.data(),
                                                          pyramid.Edge(mip) * 8, 0);
        }
    return cdf;
}

} // namespace Orvane::Test
