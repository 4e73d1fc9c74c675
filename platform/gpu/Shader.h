#pragma once
// Shader objects (one stage each, compiled from the effect compiler's payload: GLSL 4.50
// plus its slot tables) and input layouts (vertex elements matched to a vertex shader's
// input signature). Programs joining the stages of a draw are linked by the device on
// first use and cached.
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::Gpu {

struct ShaderImpl;
struct InputLayoutImpl;

class Shader final : public DeviceChild {
public:
    ShaderStage GetStage() const;
    // Entry point name of the payload (for log texts).
    const char* GetEntryPoint() const;

    ShaderImpl& Impl() { return *m_impl; }
    const ShaderImpl& Impl() const { return *m_impl; }

private:
    friend class Device;
    Shader(Device* device, ShaderImpl* impl);
    ~Shader() override;
    ShaderImpl* m_impl;
};

class InputLayout final : public DeviceChild {
public:
    // Elements as created, with offsets resolved (APPEND_ALIGNED_ELEMENT replaced). The
    // semantic names point into the layout's own copies.
    uint32_t GetElementCount() const;
    const InputElementDesc* GetElements() const;

    InputLayoutImpl& Impl() { return *m_impl; }
    const InputLayoutImpl& Impl() const { return *m_impl; }

private:
    friend class Device;
    InputLayout(Device* device, InputLayoutImpl* impl);
    ~InputLayout() override;
    InputLayoutImpl* m_impl;
};

} // namespace Orvane::Gpu
