#pragma once
// The renderer's render device: the Direct3D 11 device layer's device, to which the
// renderer adds block-compressed read-back, the VR user-interface object and the object
// uber-shader's variant list. Everything else is inherited unchanged.

#include "d3d11/RenderDevice.h"

#include <string>

namespace Orvane::Fwd {

class DXTCompressionPostProcess;
class Shader;
class VRUserInterface;

class RenderDevice : public D3D11::RenderDevice {
public:
    // Takes a reference to the object uber-shader at once.
    RenderDevice();
    ~RenderDevice() override;

    // A new frame read-back handler (Fwd::RenderReadbackHandler), owned by the caller.
    Core::BaseRenderReadbackHandler* CreateReadbackHandler() override;
    // The inherited read-back, then a BC1 staging texture of the size rounded up to whole
    // blocks (the previous one released).
    void EnableReadback(uint32_t width, uint32_t height) override;
    // Compresses the frame to BC1 and copies the blocks, packed, into the CPU frame buffer;
    // false when anything is missing or fails.
    bool ReadbackFrameCompressed(bool alpha) override;
    void DisableReadback() override;
    Core::BaseVRUserInterface* GetVRUserInterface() override;
    void ReleaseResources() override;
    // A new GPU benchmark (Fwd::Benchmark), owned by the caller.
    Core::Benchmark* CreateBenchmark() override;
    std::string GetShaderVariantList() override;
    void PrecompileShaderVariants(const char* text) override;
    void ReleaseShaderVariants() override;
    // Creates the VR user interface once; later calls keep it.
    void CreateVRUserInterface() override;

    D3D11::Texture* GetCompressedReadbackTexture() const { return m_compressedReadbackTexture; }
    DXTCompressionPostProcess* GetBlockCompressor() const { return m_blockCompressor; }
    Shader* GetObjectUberShader() const { return m_objectUberShader; }

private:
    void ReleaseCompressedReadbackTexture();

    D3D11::Texture* m_compressedReadbackTexture = nullptr;
    DXTCompressionPostProcess* m_blockCompressor = nullptr;
    VRUserInterface* m_vrUserInterface = nullptr;
    Shader* m_objectUberShader = nullptr;
};

} // namespace Orvane::Fwd
