#pragma once
// One created input layout, owned by the cache of the shader that made it.
#include "Core/System/DynamicArray.h"
#include "Core/System/RefCounter.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstddef>
#include <cstdint>

namespace Orvane::Gpu {
class InputLayout;
}

namespace Orvane::D3D11 {

class InputLayout : public Core::RefCounter {
public:
    InputLayout() = default;
    ~InputLayout() override;

    // Creates the layout on the render device from the descriptions (count 0 is valid) and
    // the vertex shader's input signature; false without a message when that fails.
    bool Create(const Gpu::InputElementDesc* descs, uint32_t count, const void* signature, size_t signatureSize);

    Gpu::InputLayout* GetLayout() const { return m_layout; }
    const Core::DynamicArray<Gpu::InputElementDesc>& GetElements() const { return m_elements; }

private:
    Gpu::InputLayout* m_layout = nullptr;
    Core::DynamicArray<Gpu::InputElementDesc> m_elements;
};

} // namespace Orvane::D3D11
