#pragma once
// The screen resource: an offscreen render target of a chosen size (4 to 8192 pixels a
// side, R8G8B8A8) that video nodes can read.

#include "FXBase/Resource/Resource.h"

#include <cstdint>
#include <string>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::FwdFX {

class FwdScreenResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "E83908A9-ADF4-4A13-A479-927113109A26";
    // The "Video Loader" node.
    static constexpr const char* kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;

    explicit FwdScreenResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // "Screen: Width <w>, Height <h>".
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Screen"; }
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    // On a "Video Loader" node only: "Video" becomes the resource id and "Static Image
    // (Process Only Once)" 0, the node told after each. Other nodes and instances are left
    // alone.
    void ApplyToNode(FXBase::Node* node) override;

    // Sizes the screen (each side taken as unsigned and held to 4..8192, so a negative
    // request becomes 8192) and creates its render target on the current render device.
    // False when the device refuses it or the screen already has its target.
    bool Create(int32_t width, int32_t height);

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // Null until created.
    D3D11::RenderTarget* GetRenderTarget() const { return m_renderTarget; }

protected:
    // Releases the render target.
    ~FwdScreenResource() override;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    D3D11::RenderTarget* m_renderTarget = nullptr;
};

} // namespace Orvane::FwdFX
