#include "fwd/CubeFaceResolve.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/StandardGeometry.h"

#include <algorithm>
#include <string>

namespace Orvane::Fwd::CubeFaceResolve {

namespace {

uint32_t RectSide(int32_t a, int32_t b) { return static_cast<uint32_t>(std::max(0, b - a)); }

uint32_t Side(uint32_t fixed, uint32_t viewport, bool half, bool unhalvedWhenZero, float device)
{
    if (fixed != 0)
        return fixed;
    uint32_t size = half ? viewport / 2 : viewport;
    if (size == 0 && unhalvedWhenZero)
        size = viewport;
    if (size == 0 && device > 0.0f)
        size = static_cast<uint32_t>(device);
    return size;
}

} // namespace

void OutputSize(const RenderContext& context, const RenderLayer& layer, bool unhalvedWhenZero, uint32_t& width,
                uint32_t& height)
{
    const D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const float deviceWidth = device ? device->GetViewport().Width : 0.0f;
    const float deviceHeight = device ? device->GetViewport().Height : 0.0f;
    const bool half = layer.m_halfResolution != 0;
    const PixelRect& rect = context.m_viewportRect;
    width = Side(layer.m_sizeOverride[0], RectSide(rect.m_x0, rect.m_x1), half, unhalvedWhenZero, deviceWidth);
    height = Side(layer.m_sizeOverride[1], RectSide(rect.m_y0, rect.m_y1), half, unhalvedWhenZero, deviceHeight);
}

void BindSource(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    const std::string name(semantic);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(name))
        p->SetShaderResourceView(texture ? texture->GetShaderView() : nullptr);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(name + "MS"))
        p->SetShaderResourceView(texture ? texture->GetShaderViewMS() : nullptr);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(name + "SAMPLES"))
        p->SetUInt(texture ? std::max(1u, texture->GetDesc().SampleDesc.Count) : 1u);
}

void SetInt(BaseShader& effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetInt(value);
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

BaseGeometry* AcquireTriangle(BaseGeometry*& slot, uint32_t& users)
{
    if (!slot)
        slot = CreateFullScreenTriangle();
    if (slot)
        ++users;
    return slot;
}

void ReleaseTriangle(BaseGeometry*& slot, uint32_t& users, BaseGeometry*& held)
{
    if (!held)
        return;
    held = nullptr;
    if (users > 0 && --users == 0 && slot) {
        slot->Release();
        slot = nullptr;
    }
}

} // namespace Orvane::Fwd::CubeFaceResolve
