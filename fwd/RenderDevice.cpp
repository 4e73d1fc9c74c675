#include "fwd/RenderDevice.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/Benchmark.h"
#include "fwd/DXTCompressionPostProcess.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/ObjectLayerSDF.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderReadbackHandler.h"
#include "fwd/Shader.h"
#include "fwd/VRUserInterface.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace {

constexpr uint32_t kReadbackFormatBC1 = 71; // BC1_UNORM
constexpr size_t kReadbackBC1BlockBytes = 8;

uint32_t RoundUpToWholeBlocks(uint32_t value)
{
    return (value + 3) / 4 * 4;
}

} // namespace

RenderDevice::RenderDevice()
{
    AcquireObjectUberShader(m_objectUberShader);
}

RenderDevice::~RenderDevice()
{
    delete m_vrUserInterface;
    m_vrUserInterface = nullptr;
    ReleaseObjectUberShader(m_objectUberShader);
    ReleaseCompressedReadbackTexture();
    delete m_blockCompressor;
    m_blockCompressor = nullptr;
}

void RenderDevice::ReleaseCompressedReadbackTexture()
{
    if (m_compressedReadbackTexture) {
        m_compressedReadbackTexture->Release();
        m_compressedReadbackTexture = nullptr;
    }
}

// --- read-back -------------------------------------------------------------------------

void RenderDevice::EnableReadback(uint32_t width, uint32_t height)
{
    D3D11::RenderDevice::EnableReadback(width, height);
    ReleaseCompressedReadbackTexture();
    auto* texture = new D3D11::Texture();
    if (!texture->CreateStaging(RoundUpToWholeBlocks(width), RoundUpToWholeBlocks(height), kReadbackFormatBC1)) {
        texture->Release();
        return;
    }
    m_compressedReadbackTexture = texture;
}

void RenderDevice::DisableReadback()
{
    D3D11::RenderDevice::DisableReadback();
    ReleaseCompressedReadbackTexture();
}

bool RenderDevice::ReadbackFrameCompressed(bool alpha)
{
    if (!m_blockCompressor)
        m_blockCompressor = new DXTCompressionPostProcess();
    D3D11::RenderTarget* target = m_hostTarget ? m_hostTarget : (m_presentTarget ? m_presentTarget : m_outputTarget);
    D3D11::Texture* source = target ? target->GetTexture() : nullptr;
    if (!m_compressedReadbackTexture || !source || m_readbackBuffer.empty() || !m_readbackTexture)
        return false;
    RenderContext context;
    if (!m_blockCompressor->CompressDXT1(m_compressedReadbackTexture, source, context, alpha))
        return false;
    Gpu::MappedSubresource mapped;
    if (!m_compressedReadbackTexture->LockRead(0, mapped, true))
        return false;
    // Block rows of the frame, packed: each row's blocks only, never the mapped padding, and
    // never more than the CPU buffer holds.
    const Gpu::Texture2DDesc& desc = m_compressedReadbackTexture->GetDesc();
    const size_t rowBytes = static_cast<size_t>(desc.Width / 4) * kReadbackBC1BlockBytes;
    const size_t rows = std::min<size_t>(m_readbackTexture->GetDesc().Height / 4, m_readbackBuffer.size() / rowBytes);
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(m_readbackBuffer.data() + row * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch, rowBytes);
    m_compressedReadbackTexture->Unlock(0);
    return true;
}

// --- VR user interface -----------------------------------------------------------------

Core::BaseVRUserInterface* RenderDevice::GetVRUserInterface()
{
    return m_vrUserInterface;
}

void RenderDevice::CreateVRUserInterface()
{
    if (!m_vrUserInterface)
        m_vrUserInterface = new VRUserInterface();
}

void RenderDevice::ReleaseResources()
{
    // The layer distance volumes live until the device goes; they go back to its cache.
    ObjectLayerSDFCache::Clear();
    ReleaseCompressedReadbackTexture();
    delete m_blockCompressor;
    m_blockCompressor = nullptr;
    delete m_vrUserInterface;
    m_vrUserInterface = nullptr;
    D3D11::RenderDevice::ReleaseResources();
}

// --- object uber-shader variants ---------------------------------------------------------

std::string RenderDevice::GetShaderVariantList()
{
    return DefaultShaderInstance::WriteVariantList(m_objectUberShader);
}

void RenderDevice::PrecompileShaderVariants(const char* text)
{
    DefaultShaderInstance::PrecompileVariantList(m_objectUberShader, text);
}

void RenderDevice::ReleaseShaderVariants()
{
    if (m_objectUberShader)
        m_objectUberShader->ReleaseVariants();
}

Core::BaseRenderReadbackHandler* RenderDevice::CreateReadbackHandler() { return new RenderReadbackHandler(); }

Core::Benchmark* RenderDevice::CreateBenchmark() { return new Benchmark(); }

} // namespace Orvane::Fwd
