#pragma once
// The four kinds of views: shader-resource, render-target, depth-stencil and
// unordered-access. Each keeps its resource alive, its normalised description (format 0
// replaced by the resource's, "all remaining" counts resolved) and its GL side: a GL
// texture view of the subset and format it covers, a buffer range, or a buffer texture.
// Append and counter views own a hidden 4-byte counter.
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

namespace Orvane::Gpu {

struct ViewImpl;

// Common GL side of the views (for the context and the effect runtime's binding plans).
class ViewBase : public View {
public:
    ViewImpl& Impl() { return *m_impl; }
    const ViewImpl& Impl() const { return *m_impl; }

protected:
    ViewBase(Device* device, Resource* resource, ViewImpl* impl);
    ~ViewBase() override;

private:
    ViewImpl* m_impl;
};

class ShaderResourceView final : public ViewBase {
public:
    void GetDesc(ShaderResourceViewDesc* desc) const;
    const ShaderResourceViewDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    ShaderResourceView(Device* device, Resource* resource, const ShaderResourceViewDesc& desc, ViewImpl* impl);
    ShaderResourceViewDesc m_desc;
};

class RenderTargetView final : public ViewBase {
public:
    void GetDesc(RenderTargetViewDesc* desc) const;
    const RenderTargetViewDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    RenderTargetView(Device* device, Resource* resource, const RenderTargetViewDesc& desc, ViewImpl* impl);
    RenderTargetViewDesc m_desc;
};

class DepthStencilView final : public ViewBase {
public:
    void GetDesc(DepthStencilViewDesc* desc) const;
    const DepthStencilViewDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    DepthStencilView(Device* device, Resource* resource, const DepthStencilViewDesc& desc, ViewImpl* impl);
    DepthStencilViewDesc m_desc;
};

class UnorderedAccessView final : public ViewBase {
public:
    void GetDesc(UnorderedAccessViewDesc* desc) const;
    const UnorderedAccessViewDesc& Desc() const { return m_desc; }

private:
    friend class Device;
    UnorderedAccessView(Device* device, Resource* resource, const UnorderedAccessViewDesc& desc, ViewImpl* impl);
    UnorderedAccessViewDesc m_desc;
};

} // namespace Orvane::Gpu
