#pragma once
// Immutable pipeline state objects made from platform-shaped descriptions. A device hands
// out one object per distinct normalised description: creating an equal state again adds a
// reference to the existing object.
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::Gpu {

class BlendState final : public DeviceChild {
public:
    void GetDesc(BlendDesc* desc) const;
    const BlendDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    BlendState(Device* device, const BlendDesc& desc);
    ~BlendState() override;
    BlendDesc m_desc;
};

class DepthStencilState final : public DeviceChild {
public:
    void GetDesc(DepthStencilDesc* desc) const;
    const DepthStencilDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    DepthStencilState(Device* device, const DepthStencilDesc& desc);
    ~DepthStencilState() override;
    DepthStencilDesc m_desc;
};

class RasterizerState final : public DeviceChild {
public:
    void GetDesc(RasterizerDesc* desc) const;
    const RasterizerDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    RasterizerState(Device* device, const RasterizerDesc& desc);
    ~RasterizerState() override;
    RasterizerDesc m_desc;
};

// Holds a GL sampler object with the description's parameters.
class SamplerState final : public DeviceChild {
public:
    void GetDesc(SamplerDesc* desc) const;
    const SamplerDesc& Desc() const { return m_desc; }
    uint32_t GetGLName() const { return m_sampler; }
    uint64_t GetId() const { return m_id; }

private:
    friend class Device;
    SamplerState(Device* device, const SamplerDesc& desc);
    ~SamplerState() override;
    SamplerDesc m_desc;
    uint32_t m_sampler = 0;
    uint64_t m_id = 0;
};

} // namespace Orvane::Gpu
