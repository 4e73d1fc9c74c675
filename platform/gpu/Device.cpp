#include "platform/gpu/Device.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/ResourceImpl.h"
#include "platform/window/GLContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Orvane::Gpu {

namespace {

bool IsPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

int GetInt(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// A failed creation: the one log line naming the field and its value.
#define ORV_GPU_REFUSE(operation) ORV_LOG(1, kGpuModule) << operation << ": "

constexpr uint32_t kTextureBindFlags = BIND_SHADER_RESOURCE | BIND_RENDER_TARGET | BIND_DEPTH_STENCIL | BIND_UNORDERED_ACCESS;
constexpr uint32_t kBufferBindFlags = BIND_VERTEX_BUFFER | BIND_INDEX_BUFFER | BIND_CONSTANT_BUFFER |
                                      BIND_SHADER_RESOURCE | BIND_STREAM_OUTPUT | BIND_UNORDERED_ACCESS;
constexpr uint32_t kCpuFlags = CPU_ACCESS_READ | CPU_ACCESS_WRITE;

// Common geometry of 2D and 3D textures for validation and creation.
struct TextureRequest {
    const char* operation;
    ResourceDimension dimension;
    uint32_t width, height, depth, mipLevels, arraySize, format, sampleCount, sampleQuality;
    uint32_t usage, bindFlags, cpuAccess, miscFlags;
};

} // namespace

// ---- creation of the device ---------------------------------------------------------------

Device::Device(uint32_t flags) : m_flags(flags)
{
}

Device::~Device()
{
    ReleasePipelineObjects();
    if (m_context) {
        if (Platform::GLContext::Exists())
            m_context->State().Release();
        m_context->DetachDevice();
        m_context->Release();
        m_context = nullptr;
    }
}

bool Device::Initialise()
{
    m_limits.maxSamples = GetInt(GL_MAX_SAMPLES);
    m_limits.maxEmptyTargetSamples = GetInt(GL_MAX_FRAMEBUFFER_SAMPLES);
    m_limits.maxDepthSamples = GetInt(GL_MAX_DEPTH_TEXTURE_SAMPLES);
    m_limits.maxIntegerSamples = GetInt(GL_MAX_INTEGER_SAMPLES);
    m_limits.maxTextureSize = GetInt(GL_MAX_TEXTURE_SIZE);
    m_limits.max3DTextureSize = GetInt(GL_MAX_3D_TEXTURE_SIZE);
    m_limits.maxArrayLayers = GetInt(GL_MAX_ARRAY_TEXTURE_LAYERS);
    m_limits.maxCubeMapSize = GetInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    m_limits.maxTextureUnitsPerStage = GetInt(GL_MAX_TEXTURE_IMAGE_UNITS);
    m_limits.maxCombinedTextureUnits = GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    m_limits.maxStorageBlocksPerStage = GetInt(GL_MAX_FRAGMENT_SHADER_STORAGE_BLOCKS);
    m_limits.maxComputeStorageBlocks = GetInt(GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS);
    m_limits.maxImageUnits = GetInt(GL_MAX_IMAGE_UNITS);
    m_limits.maxUniformBlockSize = GetInt(GL_MAX_UNIFORM_BLOCK_SIZE);
    m_limits.maxUniformBuffersPerStage = GetInt(GL_MAX_FRAGMENT_UNIFORM_BLOCKS);
    m_limits.maxColorAttachments = GetInt(GL_MAX_COLOR_ATTACHMENTS);
    m_limits.maxViewports = GetInt(GL_MAX_VIEWPORTS);
    m_limits.uniformBufferOffsetAlignment = GetInt(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    m_limits.storageBufferOffsetAlignment = GetInt(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT);
    m_limits.maxComputeWorkGroupInvocations = GetInt(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS);
    GLint64 storageBlockSize = 0;
    glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &storageBlockSize);
    m_limits.maxStorageBlockSize = storageBlockSize;
    m_hasS3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    m_hasS3tcSrgb = m_hasS3tc && (epoxy_has_gl_extension("GL_EXT_texture_sRGB") ||
                                  epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb"));
    if (!m_hasS3tc)
        ORV_LOG(0, kGpuModule) << "GL has no S3TC compression: BC1-BC3 textures cannot be made";

    m_context = new Context(this);
    m_context->State().Initialise();
    InitialisePipeline();
    return true;
}

Result CreateDevice(uint32_t flags, Device** device, Context** immediateContext)
{
    if (device)
        *device = nullptr;
    if (immediateContext)
        *immediateContext = nullptr;
    if (!Platform::GLContext::Create((flags & CREATE_DEVICE_DEBUG) != 0)) {
        ORV_LOG(1, kGpuModule) << "CreateDevice: no OpenGL 4.5 core context";
        return E_FAIL;
    }
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << "CreateDevice: called outside the thread that owns the GL context";
        return E_FAIL;
    }
    Device* created = new Device(flags);
    created->Initialise();
    if (immediateContext)
        created->GetImmediateContext(immediateContext);
    if (device)
        *device = created;
    else
        created->Release();
    return S_OK;
}

bool Device::CheckThread(const char* operation) const
{
    if (Platform::GLContext::IsOwnerThread())
        return true;
    ORV_FAIL(kGpuModule) << operation << ": called outside the thread that owns the GL context";
    return false;
}

void Device::GetImmediateContext(Context** context)
{
    if (!context)
        return;
    *context = m_context;
    if (m_context)
        m_context->AddRef();
}

// ---- removal ---------------------------------------------------------------------------------

Result Device::GetDeviceRemovedReason()
{
    if (m_injectedReason != S_OK)
        return m_injectedReason;
    if (m_removedReason == S_OK && Platform::GLContext::Exists()) {
        switch (Platform::GLContext::GetResetStatus()) {
        case GL_GUILTY_CONTEXT_RESET: m_removedReason = DXGI_ERROR_DEVICE_HUNG; break;
        case GL_INNOCENT_CONTEXT_RESET: m_removedReason = DXGI_ERROR_DEVICE_RESET; break;
        case GL_UNKNOWN_CONTEXT_RESET: m_removedReason = DXGI_ERROR_DRIVER_INTERNAL_ERROR; break;
        default: break;
        }
        if (m_removedReason != S_OK)
            ORV_LOG(1, kGpuModule) << "GL context reset: device removed (" << ResultName(m_removedReason) << ")";
    }
    return m_removedReason;
}

void Device::InjectRemovedReason(Result reason)
{
    m_injectedReason = reason;
}

bool Device::GetSamplePositions(uint32_t sampleCount, float* positions)
{
    if (!positions || sampleCount == 0 || sampleCount > static_cast<uint32_t>(m_limits.maxSamples))
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glCreateRenderbuffers(1, &renderbuffer);
    glNamedRenderbufferStorageMultisample(renderbuffer, static_cast<GLsizei>(sampleCount), GL_RGBA8, 4, 4);
    glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool ok = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                    static_cast<uint32_t>(std::max(samples, 1)) == sampleCount;
    if (ok) {
        for (uint32_t i = 0; i < sampleCount; ++i) {
            if (samples == 0) {
                positions[0] = positions[1] = 0.5f;
                break;
            }
            glGetMultisamplefv(GL_SAMPLE_POSITION, i, positions + i * 2);
        }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    return ok;
}

Result Device::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* qualityLevels)
{
    if (!qualityLevels)
        return E_INVALIDARG;
    *qualityLevels = 0;
    const FormatInfo* info = GetFormatInfo(format);
    if (!info)
        return E_INVALIDARG;
    if (sampleCount == 1) {
        *qualityLevels = 1;
        return S_OK;
    }
    if (!IsPowerOfTwo(sampleCount) || info->IsCompressed())
        return S_OK;
    int limit = m_limits.maxSamples;
    if (info->Has(FORMAT_FLAG_DEPTH))
        limit = m_limits.maxDepthSamples;
    else if (info->Has(FORMAT_FLAG_UINT | FORMAT_FLAG_SINT | FORMAT_FLAG_TYPELESS))
        limit = m_limits.maxIntegerSamples;
    if (static_cast<int>(sampleCount) <= limit)
        *qualityLevels = 1;
    return S_OK;
}

// ---- validation ----------------------------------------------------------------------------

namespace {

bool ValidateUsage(const char* operation, uint32_t usage, uint32_t cpuAccess, uint32_t bindFlags, bool hasData)
{
    if (usage > USAGE_STAGING) {
        ORV_GPU_REFUSE(operation) << "Usage " << usage << " is not a usage";
        return false;
    }
    if (cpuAccess & ~kCpuFlags) {
        ORV_GPU_REFUSE(operation) << "CPUAccessFlags 0x" << std::hex << cpuAccess << std::dec << " has unknown bits";
        return false;
    }
    switch (usage) {
    case USAGE_DEFAULT:
        if (cpuAccess != 0) {
            ORV_GPU_REFUSE(operation) << "CPUAccessFlags 0x" << std::hex << cpuAccess << std::dec
                                      << " with DEFAULT usage (must be 0)";
            return false;
        }
        break;
    case USAGE_IMMUTABLE:
        if (cpuAccess != 0) {
            ORV_GPU_REFUSE(operation) << "CPUAccessFlags 0x" << std::hex << cpuAccess << std::dec
                                      << " with IMMUTABLE usage (must be 0)";
            return false;
        }
        if (!hasData) {
            ORV_GPU_REFUSE(operation) << "IMMUTABLE usage without initial data";
            return false;
        }
        if (bindFlags & (BIND_RENDER_TARGET | BIND_DEPTH_STENCIL | BIND_UNORDERED_ACCESS | BIND_STREAM_OUTPUT)) {
            ORV_GPU_REFUSE(operation) << "BindFlags 0x" << std::hex << bindFlags << std::dec
                                      << " with IMMUTABLE usage (GPU writes)";
            return false;
        }
        break;
    case USAGE_DYNAMIC:
        if (cpuAccess != CPU_ACCESS_WRITE) {
            ORV_GPU_REFUSE(operation) << "CPUAccessFlags 0x" << std::hex << cpuAccess << std::dec
                                      << " with DYNAMIC usage (must be CPU_ACCESS_WRITE)";
            return false;
        }
        if (bindFlags & (BIND_RENDER_TARGET | BIND_DEPTH_STENCIL | BIND_UNORDERED_ACCESS | BIND_STREAM_OUTPUT)) {
            ORV_GPU_REFUSE(operation) << "BindFlags 0x" << std::hex << bindFlags << std::dec
                                      << " with DYNAMIC usage (GPU writes)";
            return false;
        }
        break;
    case USAGE_STAGING:
        if (bindFlags != 0) {
            ORV_GPU_REFUSE(operation) << "BindFlags 0x" << std::hex << bindFlags << std::dec
                                      << " with STAGING usage (must be 0)";
            return false;
        }
        if (cpuAccess == 0) {
            ORV_GPU_REFUSE(operation) << "STAGING usage without CPU access";
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace

// Checks a texture request against the platform's rules and GL's limits; logs the first
// fault and answers false.
static bool ValidateTexture(const TextureRequest& r, const DeviceLimits& limits, bool hasS3tc, bool hasS3tcSrgb,
                            const SubresourceData* data, uint32_t dataCount)
{
    const char* op = r.operation;
    const FormatInfo* info = GetFormatInfo(r.format);
    if (!info) {
        ORV_GPU_REFUSE(op) << "Format " << r.format << " (" << GetFormatName(r.format) << ") cannot be held by GL";
        return false;
    }
    if ((info->Has(FORMAT_FLAG_NEEDS_S3TC) && !hasS3tc) || (info->Has(FORMAT_FLAG_NEEDS_S3TC_SRGB) && !hasS3tcSrgb)) {
        ORV_GPU_REFUSE(op) << "Format " << r.format << " (" << info->name << ") is not offered by this GL driver";
        return false;
    }
    const bool is3D = r.dimension == RESOURCE_DIMENSION_TEXTURE3D;
    const uint32_t maxSize = static_cast<uint32_t>(is3D ? limits.max3DTextureSize : limits.maxTextureSize);
    if (r.width == 0 || r.width > maxSize) {
        ORV_GPU_REFUSE(op) << "Width " << r.width << " outside 1.." << maxSize;
        return false;
    }
    if (r.height == 0 || r.height > maxSize) {
        ORV_GPU_REFUSE(op) << "Height " << r.height << " outside 1.." << maxSize;
        return false;
    }
    if (r.depth == 0 || r.depth > maxSize) {
        ORV_GPU_REFUSE(op) << "Depth " << r.depth << " outside 1.." << maxSize;
        return false;
    }
    if (r.arraySize == 0 || r.arraySize > static_cast<uint32_t>(limits.maxArrayLayers)) {
        ORV_GPU_REFUSE(op) << "ArraySize " << r.arraySize << " outside 1.." << limits.maxArrayLayers;
        return false;
    }
    const uint32_t fullChain = FullMipCount(r.width, r.height, r.depth);
    if (r.mipLevels == 0 || r.mipLevels > fullChain) {
        ORV_GPU_REFUSE(op) << "MipLevels " << r.mipLevels << " outside 1.." << fullChain;
        return false;
    }
    if (info->IsCompressed() && is3D && info->viewClass != ViewClass::BptcUnorm &&
        info->viewClass != ViewClass::BptcFloat) {
        ORV_GPU_REFUSE(op) << "Format " << r.format << " (" << info->name << ") cannot make 3D textures in GL";
        return false;
    }
    if (!ValidateUsage(op, r.usage, r.cpuAccess, r.bindFlags, dataCount > 0 && data && data[0].pSysMem))
        return false;

    // Bind flags.
    if (r.bindFlags & ~kTextureBindFlags) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << " not valid for textures";
        return false;
    }
    if (info->IsCompressed() && (r.bindFlags & (BIND_RENDER_TARGET | BIND_UNORDERED_ACCESS))) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << ": block-compressed format "
                           << r.format << " (" << info->name << ") cannot be a render target or unordered-access target";
        return false;
    }
    if ((r.bindFlags & BIND_RENDER_TARGET) && !info->Has(FORMAT_FLAG_RENDER_TARGET)) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << ": format " << r.format << " ("
                           << info->name << ") cannot be a render target";
        return false;
    }
    if ((r.bindFlags & BIND_UNORDERED_ACCESS) && !info->Has(FORMAT_FLAG_UAV)) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << ": format " << r.format << " ("
                           << info->name << ") cannot be an unordered-access target";
        return false;
    }
    if ((r.bindFlags & BIND_DEPTH_STENCIL) &&
        (!info->Has(FORMAT_FLAG_DEPTH_TARGET) || is3D || (r.bindFlags & (BIND_RENDER_TARGET | BIND_UNORDERED_ACCESS)))) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << ": format " << r.format << " ("
                           << info->name << ") cannot be a depth-stencil target here";
        return false;
    }
    if ((r.bindFlags & BIND_SHADER_RESOURCE) && info->Has(FORMAT_FLAG_DEPTH) && !info->Has(FORMAT_FLAG_TYPELESS)) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << r.bindFlags << std::dec << ": depth format " << r.format
                           << " (" << info->name << ") is read by shaders only through its typeless family";
        return false;
    }

    // Misc flags.
    const uint32_t allowedMisc = is3D ? RESOURCE_MISC_GENERATE_MIPS : (RESOURCE_MISC_GENERATE_MIPS | RESOURCE_MISC_TEXTURECUBE);
    if (r.miscFlags & ~allowedMisc) {
        ORV_GPU_REFUSE(op) << "MiscFlags 0x" << std::hex << r.miscFlags << std::dec << " not valid for this texture";
        return false;
    }
    if ((r.miscFlags & RESOURCE_MISC_GENERATE_MIPS) &&
        (r.bindFlags & (BIND_RENDER_TARGET | BIND_SHADER_RESOURCE)) != (BIND_RENDER_TARGET | BIND_SHADER_RESOURCE)) {
        ORV_GPU_REFUSE(op) << "MiscFlags GENERATE_MIPS needs render-target and shader-resource binding";
        return false;
    }
    if (r.miscFlags & RESOURCE_MISC_TEXTURECUBE) {
        if (r.arraySize % 6 != 0 || r.width != r.height) {
            ORV_GPU_REFUSE(op) << "MiscFlags TEXTURECUBE with ArraySize " << r.arraySize << " and size " << r.width
                               << "x" << r.height << " (needs a multiple of 6 square faces)";
            return false;
        }
        if (r.width > static_cast<uint32_t>(limits.maxCubeMapSize)) {
            ORV_GPU_REFUSE(op) << "Width " << r.width << " above the cube limit " << limits.maxCubeMapSize;
            return false;
        }
    }

    // Samples.
    if (r.sampleCount == 0 || !IsPowerOfTwo(r.sampleCount)) {
        ORV_GPU_REFUSE(op) << "SampleDesc.Count " << r.sampleCount << " is not a sample count";
        return false;
    }
    if (r.sampleCount > 1) {
        int limit = limits.maxSamples;
        if (info->Has(FORMAT_FLAG_DEPTH) || (r.bindFlags & BIND_DEPTH_STENCIL))
            limit = limits.maxDepthSamples;
        else if (info->Has(FORMAT_FLAG_UINT | FORMAT_FLAG_SINT | FORMAT_FLAG_TYPELESS))
            limit = limits.maxIntegerSamples;
        if (static_cast<int>(r.sampleCount) > limit) {
            ORV_GPU_REFUSE(op) << "SampleDesc.Count " << r.sampleCount << " above the GL limit " << limit;
            return false;
        }
        if (r.sampleQuality != 0 && r.sampleQuality != STANDARD_MULTISAMPLE_PATTERN &&
            r.sampleQuality != CENTER_MULTISAMPLE_PATTERN) {
            ORV_GPU_REFUSE(op) << "SampleDesc.Quality " << r.sampleQuality << " not offered";
            return false;
        }
        if (r.mipLevels != 1 || info->IsCompressed() || r.usage != USAGE_DEFAULT ||
            (r.bindFlags & BIND_UNORDERED_ACCESS) || (r.miscFlags & RESOURCE_MISC_TEXTURECUBE)) {
            ORV_GPU_REFUSE(op) << "SampleDesc.Count " << r.sampleCount
                               << " needs one mip level, DEFAULT usage, no cube, no unordered access and an "
                                  "uncompressed format";
            return false;
        }
        if (data && dataCount > 0) {
            ORV_GPU_REFUSE(op) << "multisampled textures take no initial data";
            return false;
        }
    } else if (r.sampleQuality != 0) {
        ORV_GPU_REFUSE(op) << "SampleDesc.Quality " << r.sampleQuality << " with one sample";
        return false;
    }

    // Initial data records.
    if (dataCount > 0 && !data) {
        ORV_GPU_REFUSE(op) << "initial data count " << dataCount << " without records";
        return false;
    }
    const uint32_t subresources = r.mipLevels * r.arraySize;
    for (uint32_t i = 0; i < dataCount && i < subresources; ++i) {
        const uint32_t mip = i % r.mipLevels;
        const uint32_t w = std::max(1u, r.width >> mip);
        const uint32_t h = std::max(1u, r.height >> mip);
        const uint32_t d = is3D ? std::max(1u, r.depth >> mip) : 1u;
        const uint32_t rowBytes = GetRowBytes(*info, w);
        const uint32_t rows = GetBlocksHigh(*info, h);
        if (!data[i].pSysMem) {
            ORV_GPU_REFUSE(op) << "initial data record " << i << " has no memory";
            return false;
        }
        if (rows > 1 && data[i].SysMemPitch < rowBytes) {
            ORV_GPU_REFUSE(op) << "initial data record " << i << " SysMemPitch " << data[i].SysMemPitch
                               << " below the row size " << rowBytes;
            return false;
        }
        const uint64_t pitch = std::max(data[i].SysMemPitch, rowBytes);
        if (d > 1 && data[i].SysMemSlicePitch < pitch * (rows - 1) + rowBytes) {
            ORV_GPU_REFUSE(op) << "initial data record " << i << " SysMemSlicePitch " << data[i].SysMemSlicePitch
                               << " below the slice size";
            return false;
        }
    }
    return true;
}

// ---- textures ------------------------------------------------------------------------------

namespace {

GLenum ChooseTarget(const TextureRequest& r)
{
    if (r.dimension == RESOURCE_DIMENSION_TEXTURE3D)
        return GL_TEXTURE_3D;
    if (r.sampleCount > 1)
        return r.arraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
    if (r.miscFlags & RESOURCE_MISC_TEXTURECUBE)
        return r.arraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP;
    return r.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

void AllocateStorage(ResourceImpl& impl, const TextureRequest& r)
{
    const GLsizei w = static_cast<GLsizei>(r.width);
    const GLsizei h = static_cast<GLsizei>(r.height);
    const GLsizei levels = static_cast<GLsizei>(r.mipLevels);
    const GLenum format = impl.internalFormat;
    glCreateTextures(impl.target, 1, &impl.name);
    switch (impl.target) {
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP:
        glTextureStorage2D(impl.name, levels, format, w, h);
        break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        glTextureStorage3D(impl.name, levels, format, w, h, static_cast<GLsizei>(r.arraySize));
        break;
    case GL_TEXTURE_3D:
        glTextureStorage3D(impl.name, levels, format, w, h, static_cast<GLsizei>(r.depth));
        break;
    case GL_TEXTURE_2D_MULTISAMPLE:
        glTextureStorage2DMultisample(impl.name, static_cast<GLsizei>(r.sampleCount), format, w, h, GL_TRUE);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        glTextureStorage3DMultisample(impl.name, static_cast<GLsizei>(r.sampleCount), format, w, h,
                                      static_cast<GLsizei>(r.arraySize), GL_TRUE);
        break;
    default:
        break;
    }
    const uint32_t* swizzle = impl.format->swizzle;
    if (swizzle[0] != GL_RED || swizzle[1] != GL_GREEN || swizzle[2] != GL_BLUE || swizzle[3] != GL_ALPHA) {
        const GLint values[4] = {static_cast<GLint>(swizzle[0]), static_cast<GLint>(swizzle[1]),
                                 static_cast<GLint>(swizzle[2]), static_cast<GLint>(swizzle[3])};
        glTextureParameteriv(impl.name, GL_TEXTURE_SWIZZLE_RGBA, values);
    }
}

} // namespace

// Builds the texture after validation. Answers the failure code, or S_OK with impl filled.
static Result BuildTexture(ContextState& state, ResourceImpl& impl, const TextureRequest& r,
                           const SubresourceData* data, uint32_t dataCount)
{
    impl.dimension = r.dimension;
    impl.usage = r.usage;
    impl.bindFlags = r.bindFlags;
    impl.cpuAccess = r.cpuAccess;
    impl.miscFlags = r.miscFlags;
    impl.format = GetFormatInfo(r.format);
    impl.storage = &impl.format->StorageFor(r.bindFlags);
    impl.width = r.width;
    impl.height = r.height;
    impl.depth = r.depth;
    impl.mipLevels = r.mipLevels;
    impl.arraySize = r.arraySize;
    impl.sampleCount = r.sampleCount;
    impl.BuildLayouts();
    const uint32_t records = std::min(dataCount, impl.SubresourceCount());

    if (r.usage == USAGE_STAGING) {
        // Staging contents live in CPU memory only, at the mapped pitch.
        impl.cpuMemory = AlignedBlock(impl.TotalCpuSize(), true);
        if (!impl.cpuMemory) {
            ORV_LOG(1, kGpuModule) << r.operation << ": out of memory for " << impl.TotalCpuSize() << " bytes";
            return E_OUTOFMEMORY;
        }
        for (uint32_t i = 0; i < records; ++i) {
            const SubresourceLayout& layout = impl.layouts[i];
            const auto* src = static_cast<const uint8_t*>(data[i].pSysMem);
            const size_t pitch = std::max(data[i].SysMemPitch, layout.rowBytes);
            for (uint32_t z = 0; z < layout.depth; ++z)
                for (uint32_t row = 0; row < layout.blocksHigh; ++row)
                    std::memcpy(impl.cpuMemory.Data() + layout.cpuOffset + z * layout.depthPitch + row * layout.rowPitch,
                                src + z * static_cast<size_t>(data[i].SysMemSlicePitch) + row * pitch, layout.rowBytes);
        }
        return S_OK;
    }

    impl.target = ChooseTarget(r);
    impl.internalFormat = impl.storage->internalFormat;
    Platform::GLContext::PollError(nullptr);
    AllocateStorage(impl, r);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        ORV_LOG(1, kGpuModule) << r.operation << ": GL is out of memory for " << r.width << "x" << r.height;
        return E_OUTOFMEMORY;
    }
    if (records < impl.SubresourceCount())
        ZeroTexture(impl);
    for (uint32_t i = 0; i < records; ++i) {
        const SubresourceLayout& layout = impl.layouts[i];
        TexelRegion region;
        region.width = layout.width;
        region.height = layout.height;
        region.depth = layout.depth;
        const size_t pitch = std::max(data[i].SysMemPitch, layout.rowBytes);
        UploadRegion(state, impl, *impl.storage, i, region, static_cast<const uint8_t*>(data[i].pSysMem), pitch,
                     data[i].SysMemSlicePitch);
    }
    if (Platform::GLContext::PollError(r.operation) != GL_NO_ERROR)
        return E_OUTOFMEMORY;
    return S_OK;
}

Result Device::CreateTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData, uint32_t initialDataCount,
                               Texture2D** texture)
{
    if (texture)
        *texture = nullptr;
    if (!CheckThread("CreateTexture2D"))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;

    Texture2DDesc normal = desc;
    if (normal.MipLevels == 0)
        normal.MipLevels = FullMipCount(normal.Width, normal.Height);
    const TextureRequest request{"CreateTexture2D", RESOURCE_DIMENSION_TEXTURE2D, normal.Width, normal.Height, 1,
                                 normal.MipLevels, normal.ArraySize, normal.Format, normal.SampleDesc.Count,
                                 normal.SampleDesc.Quality, normal.Usage, normal.BindFlags, normal.CPUAccessFlags,
                                 normal.MiscFlags};
    if (!ValidateTexture(request, m_limits, m_hasS3tc, m_hasS3tcSrgb, initialData, initialDataCount))
        return E_INVALIDARG;
    if (!texture)
        return S_FALSE;

    auto impl = std::make_unique<ResourceImpl>();
    const Result result = BuildTexture(m_context->State(), *impl, request, initialData, initialDataCount);
    if (Failed(result)) {
        if (impl->name)
            glDeleteTextures(1, &impl->name);
        return result;
    }
    *texture = new Texture2D(this, normal, impl.release());
    return S_OK;
}

Result Device::CreateTexture3D(const Texture3DDesc& desc, const SubresourceData* initialData, uint32_t initialDataCount,
                               Texture3D** texture)
{
    if (texture)
        *texture = nullptr;
    if (!CheckThread("CreateTexture3D"))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;

    Texture3DDesc normal = desc;
    if (normal.MipLevels == 0)
        normal.MipLevels = FullMipCount(normal.Width, normal.Height, normal.Depth);
    const TextureRequest request{"CreateTexture3D", RESOURCE_DIMENSION_TEXTURE3D, normal.Width, normal.Height,
                                 normal.Depth, normal.MipLevels, 1, normal.Format, 1, 0, normal.Usage,
                                 normal.BindFlags, normal.CPUAccessFlags, normal.MiscFlags};
    if (!ValidateTexture(request, m_limits, m_hasS3tc, m_hasS3tcSrgb, initialData, initialDataCount))
        return E_INVALIDARG;
    if (!texture)
        return S_FALSE;

    auto impl = std::make_unique<ResourceImpl>();
    const Result result = BuildTexture(m_context->State(), *impl, request, initialData, initialDataCount);
    if (Failed(result)) {
        if (impl->name)
            glDeleteTextures(1, &impl->name);
        return result;
    }
    *texture = new Texture3D(this, normal, impl.release());
    return S_OK;
}

// ---- buffers -------------------------------------------------------------------------------

Result Device::CreateBuffer(const BufferDesc& desc, const SubresourceData* initialData, Buffer** buffer)
{
    constexpr const char* op = "CreateBuffer";
    if (buffer)
        *buffer = nullptr;
    if (!CheckThread(op))
        return E_FAIL;
    if (IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;

    BufferDesc normal = desc;
    if (!(normal.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED))
        normal.StructureByteStride = 0;

    const bool hasData = initialData && initialData->pSysMem;
    if (normal.ByteWidth == 0) {
        ORV_GPU_REFUSE(op) << "ByteWidth 0";
        return E_INVALIDARG;
    }
    if (initialData && !initialData->pSysMem) {
        ORV_GPU_REFUSE(op) << "initial data record has no memory";
        return E_INVALIDARG;
    }
    if (!ValidateUsage(op, normal.Usage, normal.CPUAccessFlags, normal.BindFlags, hasData))
        return E_INVALIDARG;
    if (normal.BindFlags & ~kBufferBindFlags) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << normal.BindFlags << std::dec << " not valid for buffers";
        return E_INVALIDARG;
    }
    if ((normal.BindFlags & BIND_CONSTANT_BUFFER) && normal.BindFlags != BIND_CONSTANT_BUFFER) {
        ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << normal.BindFlags << std::dec
                           << ": a constant buffer takes no other binding";
        return E_INVALIDARG;
    }
    if ((normal.BindFlags & BIND_CONSTANT_BUFFER) && normal.ByteWidth % 16 != 0) {
        ORV_GPU_REFUSE(op) << "ByteWidth " << normal.ByteWidth << " of a constant buffer is not a multiple of 16";
        return E_INVALIDARG;
    }
    constexpr uint32_t kBufferMisc = RESOURCE_MISC_DRAWINDIRECT_ARGS | RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS |
                                     RESOURCE_MISC_BUFFER_STRUCTURED;
    if (normal.MiscFlags & ~kBufferMisc) {
        ORV_GPU_REFUSE(op) << "MiscFlags 0x" << std::hex << normal.MiscFlags << std::dec << " not valid for buffers";
        return E_INVALIDARG;
    }
    if (normal.MiscFlags & RESOURCE_MISC_BUFFER_STRUCTURED) {
        const uint32_t stride = normal.StructureByteStride;
        if (normal.MiscFlags & (RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS | RESOURCE_MISC_DRAWINDIRECT_ARGS)) {
            ORV_GPU_REFUSE(op) << "MiscFlags 0x" << std::hex << normal.MiscFlags << std::dec
                               << ": structured buffers are neither raw nor indirect arguments";
            return E_INVALIDARG;
        }
        if (stride == 0 || stride % 4 != 0 || stride > 2048 || normal.ByteWidth % stride != 0) {
            ORV_GPU_REFUSE(op) << "StructureByteStride " << stride << " with ByteWidth " << normal.ByteWidth
                               << " (needs a multiple of 4 up to 2048 that divides the width)";
            return E_INVALIDARG;
        }
        if (normal.BindFlags & (BIND_VERTEX_BUFFER | BIND_INDEX_BUFFER | BIND_CONSTANT_BUFFER)) {
            ORV_GPU_REFUSE(op) << "BindFlags 0x" << std::hex << normal.BindFlags << std::dec
                               << " with a structured buffer";
            return E_INVALIDARG;
        }
    }
    if (!buffer)
        return S_FALSE;

    auto impl = std::make_unique<ResourceImpl>();
    impl->dimension = RESOURCE_DIMENSION_BUFFER;
    impl->usage = normal.Usage;
    impl->bindFlags = normal.BindFlags;
    impl->cpuAccess = normal.CPUAccessFlags;
    impl->miscFlags = normal.MiscFlags;
    impl->byteWidth = normal.ByteWidth;
    impl->BuildLayouts();

    const auto* src = hasData ? static_cast<const uint8_t*>(initialData->pSysMem) : nullptr;
    if (normal.Usage == USAGE_STAGING || normal.Usage == USAGE_DYNAMIC) {
        // Staging contents, and the CPU copy that dynamic maps hand out.
        impl->cpuMemory = AlignedBlock(normal.ByteWidth, src == nullptr);
        if (!impl->cpuMemory) {
            ORV_LOG(1, kGpuModule) << op << ": out of memory for " << normal.ByteWidth << " bytes";
            return E_OUTOFMEMORY;
        }
        if (src)
            std::memcpy(impl->cpuMemory.Data(), src, normal.ByteWidth);
    }
    if (normal.Usage != USAGE_STAGING) {
        impl->target = GL_BUFFER;
        Platform::GLContext::PollError(nullptr);
        glCreateBuffers(1, &impl->name);
        const GLbitfield flags = normal.Usage == USAGE_IMMUTABLE ? 0 : GL_DYNAMIC_STORAGE_BIT;
        glNamedBufferStorage(impl->name, normal.ByteWidth, src, flags);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            ORV_LOG(1, kGpuModule) << op << ": GL is out of memory for " << normal.ByteWidth << " bytes";
            glDeleteBuffers(1, &impl->name);
            return E_OUTOFMEMORY;
        }
        if (!src)
            glClearNamedBufferData(impl->name, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, nullptr);
    }
    *buffer = new Buffer(this, normal, impl.release());
    return S_OK;
}

const char* ResultName(Result r)
{
    switch (r) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_FAIL: return "E_FAIL";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_INVALIDARG: return "E_INVALIDARG";
    case DXGI_ERROR_INVALID_CALL: return "DXGI_ERROR_INVALID_CALL";
    case DXGI_ERROR_NOT_FOUND: return "DXGI_ERROR_NOT_FOUND";
    case DXGI_ERROR_MORE_DATA: return "DXGI_ERROR_MORE_DATA";
    case DXGI_ERROR_UNSUPPORTED: return "DXGI_ERROR_UNSUPPORTED";
    case DXGI_ERROR_DEVICE_REMOVED: return "DXGI_ERROR_DEVICE_REMOVED";
    case DXGI_ERROR_DEVICE_HUNG: return "DXGI_ERROR_DEVICE_HUNG";
    case DXGI_ERROR_DEVICE_RESET: return "DXGI_ERROR_DEVICE_RESET";
    case DXGI_ERROR_WAS_STILL_DRAWING: return "DXGI_ERROR_WAS_STILL_DRAWING";
    case DXGI_ERROR_DRIVER_INTERNAL_ERROR: return "DXGI_ERROR_DRIVER_INTERNAL_ERROR";
    case DXGI_STATUS_OCCLUDED: return "DXGI_STATUS_OCCLUDED";
    default: return "Unknown";
    }
}

} // namespace Orvane::Gpu

#undef ORV_GPU_REFUSE
