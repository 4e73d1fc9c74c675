#pragma once
// The device: makes resources from platform-shaped descriptions over the process's one
// GL 4.5 core context. Only the main thread (the one that made the GL context) calls it.
//
// Creation answers S_OK with a new object holding one reference, S_FALSE when the out
// pointer is null and the description is valid, or a failure code after a log line that
// names the field and its value.
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

#include <cstddef>
#include <cstdint>

namespace Orvane::Fx {
struct ShaderPayload;
}

namespace Orvane::Gpu {

class BlendState;
class Buffer;
class Context;
class DepthStencilState;
class DepthStencilView;
class InputLayout;
class Query;
class RasterizerState;
class RenderTargetView;
class Resource;
class SamplerState;
class Shader;
class ShaderResourceView;
class Texture2D;
class Texture3D;
class UnorderedAccessView;
struct DeviceObjects;

// GL limits read once when the device is made (llvmpipe: 4 samples, 16 storage blocks and
// 32 texture units per stage).
struct DeviceLimits {
    int maxSamples = 1;             // colour formats
    int maxEmptyTargetSamples = 1;  // rasterising without attachments
    int maxDepthSamples = 1;
    int maxIntegerSamples = 1;
    int maxTextureSize = 0;
    int max3DTextureSize = 0;
    int maxArrayLayers = 0;
    int maxCubeMapSize = 0;
    int maxTextureUnitsPerStage = 0; // fragment stage
    int maxCombinedTextureUnits = 0;
    int maxStorageBlocksPerStage = 0; // fragment stage
    int maxComputeStorageBlocks = 0;
    int maxImageUnits = 0;
    int maxUniformBlockSize = 0;
    int maxUniformBuffersPerStage = 0;
    int maxColorAttachments = 0;
    int maxViewports = 0;
    int uniformBufferOffsetAlignment = 0;
    int storageBufferOffsetAlignment = 0;
    int maxComputeWorkGroupInvocations = 0;
    int64_t maxStorageBlockSize = 0; // bytes one storage buffer binding may span
};

class Device final : public Object {
public:
    Result CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer);

    // initialData holds initialDataCount records, one per subresource in subresource order
    // (mip + slice x mips); it is never read past that count. Subresources without a
    // record are zero-filled, as is everything of a resource made without data.
    Result CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                           uint32_t initialDataCount, Texture2D** texture);
    Result CreateTexture3D(const Texture3DDesc& desc, const SubresourceData* initialData,
                           uint32_t initialDataCount, Texture3D** texture);

    // 1 when the sample count can be made for the format (0 otherwise); S_OK either way
    // for known formats.
    Result CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* qualityLevels);
    // The positions the driver uses for `sampleCount` samples of an RGBA8 target, x and y
    // per sample from the pixel's corner in pixels (2 x sampleCount floats into
    // `positions`); false when the driver does not make exactly that many samples.
    bool GetSamplePositions(uint32_t sampleCount, float* positions);

    // S_OK while the device works; after a GL context reset (or an injected reason) the
    // reason, for good: DXGI_ERROR_DEVICE_HUNG, _DEVICE_RESET, _DRIVER_INTERNAL_ERROR or
    // _DEVICE_REMOVED.
    Result GetDeviceRemovedReason();
    bool IsRemoved() { return Failed(GetDeviceRemovedReason()); }

    // Adds a reference to the immediate context.
    void GetImmediateContext(Context** context);
    Context* GetImmediateContextNoRef() const { return m_context; }

    uint32_t GetFeatureLevel() const { return FEATURE_LEVEL_11_0; }
    uint32_t GetCreationFlags() const { return m_flags; }
    const DeviceLimits& GetLimits() const { return m_limits; }

    // Test hook: from now on the device reports this removal reason (S_OK clears it).
    void InjectRemovedReason(Result reason);

    // ---- views (View.cpp) ---------------------------------------------------------------------
    // A null description views the whole resource in its own format (structured buffers:
    // all elements). Creation is checked as on the platform: the resource needs the bind
    // flag of the view kind; the format must be the resource's or a member of its typeless
    // family (unordered-access views of typeless resources also any format of the same
    // texel size); the dimension must suit the resource (a multisampled dimension needs a
    // multisampled texture and the other way round); mip, slice and element ranges must
    // lie inside it. A depth texture viewed as R24_UNORM_X8_TYPELESS or R32_FLOAT reads
    // depth in .r, as X24_TYPELESS_G8_UINT stencil in .g.
    Result CreateShaderResourceView(Resource* resource, const ShaderResourceViewDesc* desc,
                                    ShaderResourceView** view);
    Result CreateRenderTargetView(Resource* resource, const RenderTargetViewDesc* desc, RenderTargetView** view);
    Result CreateDepthStencilView(Resource* resource, const DepthStencilViewDesc* desc, DepthStencilView** view);
    // Append and counter views own a hidden 32-bit counter (0 at creation).
    Result CreateUnorderedAccessView(Resource* resource, const UnorderedAccessViewDesc* desc,
                                     UnorderedAccessView** view);

    // ---- state objects (State.cpp) ----------------------------------------------------------
    // Equal descriptions give the same object (with a reference added).
    Result CreateBlendState(const BlendDesc* desc, BlendState** state);
    Result CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** state);
    Result CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** state);
    Result CreateSamplerState(const SamplerDesc* desc, SamplerState** state);

    // ---- shaders (Shader.cpp) -----------------------------------------------------------------
    // Compiles the payload's GLSL for its stage; a compile error is logged with the
    // entry point and GL's message, and answers E_INVALIDARG.
    Result CreateShader(const Fx::ShaderPayload& payload, Shader** shader);
    // Matches the elements to the vertex shader's input signature (the encoded signature
    // of the payload, Fx::EncodeInputSignature) by semantic name, without regard to case,
    // and index. Every signature element needs an element; extra elements are allowed; an
    // empty layout is valid.
    Result CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* signature,
                             size_t signatureSize, InputLayout** layout);
    // Links (or finds in the cache) the program of a stage set, as draws and dispatches do;
    // answers E_INVALIDARG (logged) when it cannot be linked or needs more GL binding
    // points than GL offers. Null stages are absent; a vertex shader is needed.
    Result LinkProgram(Shader* vs, Shader* hs, Shader* ds, Shader* gs, Shader* ps);
    Result LinkComputeProgram(Shader* cs);

    // ---- queries (Query.cpp) ------------------------------------------------------------------
    // QUERY_TIMESTAMP and QUERY_TIMESTAMP_DISJOINT; other kinds answer E_INVALIDARG.
    Result CreateQuery(const QueryDesc* desc, Query** query);

    // Drawing objects and caches of the device (for the layer's own files).
    DeviceObjects& Objects() { return *m_objects; }

private:
    friend Result CreateDevice(uint32_t flags, Device** device, Context** immediateContext);
    explicit Device(uint32_t flags);
    ~Device() override;
    bool Initialise();
    bool CheckThread(const char* operation) const;
    // Pipeline objects and GL state defaults (ContextPipeline.cpp).
    void InitialisePipeline();
    void ReleasePipelineObjects();

    uint32_t m_flags;
    Context* m_context = nullptr;
    DeviceLimits m_limits;
    Result m_removedReason = S_OK;
    Result m_injectedReason = S_OK;
    bool m_hasS3tc = false;
    bool m_hasS3tcSrgb = false;
    DeviceObjects* m_objects = nullptr;
};

// Makes the GL context when it does not exist yet (hidden 1x1 window; flags
// CREATE_DEVICE_DEBUG asks for a debug context) and a device with its immediate context.
// Either out pointer may be null. Answers E_FAIL (with a log) when no GL 4.5 core context
// can be made.
Result CreateDevice(uint32_t flags, Device** device, Context** immediateContext);

} // namespace Orvane::Gpu
