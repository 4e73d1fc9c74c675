#include "GBufferTestWriter.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderLayer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Orvane::Test {

void WriteTestGBuffer(D3D11::RenderDevice& device, Fwd::RenderLayer& layer, uint32_t size, uint32_t samples,
                      const std::vector<Fwd::GBufferTestValue>& values, float coverWidth, float coverHeight,
                      const float background[4])
{
    D3D11::RenderTargetCache* cache = device.GetRenderTargetCache();
    ASSERT_NE(cache, nullptr);
    D3D11::RenderTarget** slots[Fwd::kGBufferTargetCount] = {
        &layer.m_colourBuffer,        &layer.m_normalBuffer,     &layer.m_specularBuffer,
        &layer.m_bakedLightingBuffer, &layer.m_faceNormalBuffer, &layer.m_motionBuffer};
    D3D11::RenderTarget* targets[Fwd::kGBufferTargetCount] = {};
    const float zero[4] = {0, 0, 0, 0};
    Gpu::Context* gpu = device.GetDeviceContext();
    const auto side = static_cast<int32_t>(size);
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        *slots[t] = cache->LockRenderTarget(side, side, Fwd::kGBufferFormats[t], samples);
        ASSERT_NE(*slots[t], nullptr);
        targets[t] = *slots[t];
        gpu->ClearRenderTargetView(targets[t]->GetView(), t == 0 ? background : zero);
    }
    layer.m_depthStencil = cache->LockDepthStencil(side, side, Gpu::FORMAT_D24_UNORM_S8_UINT, samples);
    ASSERT_NE(layer.m_depthStencil, nullptr);
    gpu->ClearDepthStencilView(layer.m_depthStencil->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);

    auto* input = new D3D11::StructuredBuffer();
    ASSERT_TRUE(input->Create(static_cast<uint32_t>(values.size()), sizeof(Fwd::GBufferTestValue), false, false,
                              values.data()));
    auto* writer = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateBuiltInEffect("GBufferTestWriter", *writer)) << writer->GetErrorText();
    writer->GetParameterBySemantic("GBUFFERTESTVALUES")->SetStructuredBuffer(input);
    writer->GetParameterBySemantic("GBUFFERTESTWIDTH")->SetUInt(size);
    ASSERT_TRUE(device.SetRenderTargets(targets, Fwd::kGBufferTargetCount, layer.m_depthStencil, false));
    Gpu::Viewport viewport;
    viewport.Width = coverWidth;
    viewport.Height = coverHeight;
    gpu->RSSetViewports(1, &viewport);
    ASSERT_TRUE(writer->SelectTechnique(writer->GetTechniqueByName("WriteGBuffer")));
    ASSERT_TRUE(writer->ApplyPass(0));
    gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    gpu->Draw(3, 0);
    writer->EndPass();
    device.SetRenderTargets(nullptr, 0, nullptr, false);
    input->Release();
    writer->Release();
}

Fwd::GBufferTestValue MakeGBufferValue(float r, float g, float b, bool lit)
{
    Fwd::GBufferTestValue v;
    std::memset(&v, 0, sizeof(v));
    v.m_albedoCoverage[0] = r;
    v.m_albedoCoverage[1] = g;
    v.m_albedoCoverage[2] = b;
    v.m_albedoCoverage[3] = 1.0f;
    v.m_normal[2] = 1.0f;
    v.m_faceNormal[2] = 1.0f;
    v.m_specular[0] = 0.25f; // metallicness
    v.m_specular[1] = 0.75f; // roughness
    v.m_specular[3] = lit ? 1.0f : 0.0f;
    v.m_depth = 0.5f;
    return v;
}

} // namespace Orvane::Test
