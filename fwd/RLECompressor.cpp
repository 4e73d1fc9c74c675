#include "fwd/RLECompressor.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Orvane::Fwd {

namespace {

SharedBuiltInEffect<BaseShader> g_rleEffect("RLECompressShader");

// Scratch buffers borrowed for one frame and given back together.
class Borrowed {
public:
    explicit Borrowed(D3D11::RenderTargetCache& cache) : m_cache(cache) {}
    ~Borrowed()
    {
        for (uint32_t i = 0; i < m_count; ++i)
            m_cache.UnlockStructuredBuffer(m_buffers[i]);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    // A cleared buffer of `count` 32-bit elements, or null (also past the storage limit).
    D3D11::StructuredBuffer* Lock(uint64_t count)
    {
        if (count == 0 || count * 4 > RLECompressor::kMaxStorageBufferBytes || m_count == kCapacity)
            return nullptr;
        D3D11::StructuredBuffer* buffer = m_cache.LockStructuredBuffer(static_cast<uint32_t>(count), 4, false, false);
        if (!buffer)
            return nullptr;
        buffer->ClearUAV(0);
        m_buffers[m_count++] = buffer;
        return buffer;
    }

private:
    static constexpr uint32_t kCapacity = 5;
    D3D11::RenderTargetCache& m_cache;
    D3D11::StructuredBuffer* m_buffers[kCapacity] = {};
    uint32_t m_count = 0;
};

bool Run(BaseShader& effect, RenderContext& context, const char* technique, uint32_t groupsY)
{
    if (!effect.SelectTechnique(effect.GetTechniqueByName(technique)))
        return false;
    effect.DispatchCompute(context, 1, groupsY, 1);
    return true;
}

} // namespace

RLECompressor::RLECompressor()
{
    m_creation = g_rleEffect.Acquire();
    m_effect = m_creation;
}

RLECompressor::~RLECompressor() { Release(); }

void RLECompressor::Release()
{
    m_effect = nullptr;
    g_rleEffect.Release(m_creation);
}

BaseShader* RLECompressor::GetSharedEffect() { return g_rleEffect.Get(); }

bool RLECompressor::Compress(D3D11::StructuredBuffer* stream, D3D11::StructuredBuffer* size, D3D11::Texture* source,
                             RenderContext* context, bool rgba)
{
    if (!m_effect)
        m_effect = m_creation;
    if (!m_effect || !stream || !size || !source || !source->GetShaderView() || !context)
        return false;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (!cache || !gpu)
        return false;
    const uint64_t width = source->GetDesc().Width;
    const uint64_t height = source->GetDesc().Height;
    // The output holds every line's worst case (5 x W + 2 bytes) within W x H x 8 bytes.
    if (width == 0 || height == 0 || static_cast<uint64_t>(stream->GetElementCount()) * stream->GetStride() <
                                          width * height * 8)
        return false;
    D3D11::ShaderParam* input = m_effect->GetParameterBySemantic("INPUTBUFFER");
    if (!input)
        return false;

    Borrowed borrowed(*cache);
    D3D11::StructuredBuffer* lengths = borrowed.Lock(height);
    D3D11::StructuredBuffer* codes = borrowed.Lock(width * height * 8);
    D3D11::StructuredBuffer* offsets = borrowed.Lock(height);
    D3D11::StructuredBuffer* total = borrowed.Lock(4);
    D3D11::StructuredBuffer* output = borrowed.Lock(width * height * 2);
    if (!lengths || !codes || !offsets || !total || !output)
        return false;
    const uint32_t lines = static_cast<uint32_t>(height);

    BaseShader& effect = *m_effect;
    effect.SetBySemantic("RWLINERLELENGTHBUFFER", lengths->GetUAV());
    effect.SetBySemantic("RWLINERLEBUFFER", codes->GetUAV());
    effect.SetBySemantic("IMAGEWIDTH", static_cast<uint32_t>(width));
    effect.SetBySemantic("IMAGEHEIGHT", lines);
    input->SetTexture(source);
    if (!Run(effect, *context, rgba ? "RLECompressLinesRGBA" : "RLECompressLines", lines))
        return false;

    effect.SetBySemantic("LINERLELENGTHBUFFER", lengths);
    effect.SetBySemantic("LINERLEBUFFER", codes);
    effect.SetBySemantic("RWLINERLEOFFSETBUFFER", offsets->GetUAV());
    effect.SetBySemantic("RWTOTALSIZEBUFFER", total->GetUAV());
    if (!Run(effect, *context, "GenerateLineOffsets", 1))
        return false;

    effect.SetBySemantic("LINERLEOFFSETBUFFER", offsets);
    effect.SetBySemantic("RWOUTPUTBUFFER", output->GetUAV());
    if (!Run(effect, *context, "CompactLines", lines))
        return false;

    // The stream buffer may be larger than this frame's output: copy what was written.
    const Gpu::Box box{0, 0, 0, static_cast<uint32_t>(width * height * 8), 1, 1};
    gpu->CopySubresourceRegion(stream->GetBuffer(), 0, 0, 0, 0, output->GetBuffer(), 0, &box);
    const Gpu::Box sizeBox{0, 0, 0, 16, 1, 1};
    gpu->CopySubresourceRegion(size->GetBuffer(), 0, 0, 0, 0, total->GetBuffer(), 0, &sizeBox);
    return true;
}

} // namespace Orvane::Fwd
