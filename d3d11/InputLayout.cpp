#include "d3d11/InputLayout.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Shader.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\InputLayout";
}

InputLayout::~InputLayout()
{
    if (m_layout) {
        const uint32_t numRefs = m_layout->Release();
        m_layout = nullptr;
        ORV_ASSERT(kModule, numRefs == 0) << "InputLayout.Destructor: MemLeak";
    }
}

bool InputLayout::Create(const Gpu::InputElementDesc* descs, uint32_t count, const void* signature,
                         size_t signatureSize)
{
    if (m_layout) {
        ORV_FAIL(kModule) << "InputLayout.Create: already created";
        return false;
    }
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device)
        return false;
    Gpu::InputLayout* layout = nullptr;
    if (device->CreateInputLayout(descs, count, signature, signatureSize, &layout) != Gpu::S_OK || !layout) {
        Gpu::SafeRelease(layout);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        m_elements.PushBack(descs[i]);
    m_layout = layout;
    return true;
}

} // namespace Orvane::D3D11
