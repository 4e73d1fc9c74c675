#pragma once
// Implementation state of views, shaders, programs, input layouts, framebuffers and the
// context's pipeline, shared by the files of this layer (not for layers above: it brings in
// the GL header). The context keeps what the caller set (PipelineState) apart from what GL
// has (the last-bound caches and dirty flags beside it).
#include "platform/fx/ShaderPayload.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/ResourceImpl.h"

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvane::Gpu {

class BlendState;
class Buffer;
class DepthStencilState;
class DepthStencilView;
class Device;
class InputLayout;
class RasterizerState;
class RenderTargetView;
class SamplerState;
class Shader;
class ShaderResourceView;
class UnorderedAccessView;

// ---- views -----------------------------------------------------------------------------------

enum class ViewKind : uint8_t { ShaderResource, RenderTarget, DepthStencil, UnorderedAccess };
// Which plane of a depth-stencil resource a view reads (colour for everything else).
enum class ViewPlane : uint8_t { Color, Depth, Stencil };

struct ViewImpl {
    uint64_t id = 0;                    // unique for the process, never reused
    ViewKind kind = ViewKind::ShaderResource;
    const ResourceImpl* resource = nullptr; // kept alive by the view
    const FormatInfo* format = nullptr; // view format; null for structured and raw buffer views
    uint32_t dimension = 0;             // the description's ViewDimension

    // Textures: the GL texture bound or attached (the resource's own or a view made for it).
    GLuint texture = 0;
    bool ownsTexture = false;
    GLenum target = 0;
    GLenum internalFormat = 0;
    GLint attachLevel = 0;  // render and depth targets: level of `texture` attached
    GLint attachLayer = -1; // one layer, or -1 for all layers (layered attachment)
    bool layered = false;   // images: bound layered
    ViewPlane plane = ViewPlane::Color;
    bool integer = false;   // integer or stencil data: sampled with point filtering only
    uint32_t width = 0;     // size of the top level the view covers
    uint32_t height = 0;
    uint32_t sampleCount = 1;
    uint32_t dsvFlags = 0;

    // Buffers.
    GLuint buffer = 0;
    GLintptr offset = 0;
    GLsizeiptr size = 0;
    GLuint bufferTexture = 0; // typed buffer views (owned)
    bool structured = false;
    bool raw = false;
    GLuint counter = 0;       // append and counter views: the hidden 32-bit counter (owned)

    // Subresources covered, for the hazard checks: mip levels and array (or depth) slices;
    // for buffers the byte range in offset/size.
    uint32_t firstMip = 0;
    uint32_t mipCount = 1;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 1;

    bool IsBuffer() const { return resource && resource->dimension == RESOURCE_DIMENSION_BUFFER; }
};

// Whether two views touch a common subresource (or common bytes) of one resource.
bool ViewsOverlap(const ViewImpl& a, const ViewImpl& b);

// ---- shaders and programs --------------------------------------------------------------------

struct ShaderImpl {
    uint64_t id = 0;
    ShaderStage stage = ShaderStage::Vertex;
    GLuint shader = 0;
    Fx::ShaderPayload payload; // tables kept for linking; the GLSL text is dropped
    bool usesVertexId = false; // vertex shaders reading SV_VertexID get the start subtracted
};

struct ProgramBlock {
    uint8_t stage;
    uint8_t slot;
    GLuint binding;
};

struct ProgramTexture {
    uint8_t stage;
    uint8_t slot;
    int8_t sampler;    // sampler slot, -1 for point sampling
    uint8_t dimension; // Fx::ResourceDimension
    uint8_t returnType;
    bool comparison;
    GLuint unit;
};

struct ProgramStorage {
    uint8_t stage;
    uint8_t slot;
    bool uav;
    GLuint binding;
    GLint counterBinding; // -1 without a counter
};

struct ProgramImage {
    uint8_t stage;
    uint8_t slot;
    uint8_t dimension;
    bool readable;
    GLuint unit;
    GLenum declaredFormat; // 0 for write-only images without format
};

struct Program {
    GLuint name = 0;
    bool valid = false;
    bool compute = false;
    std::vector<ProgramBlock> blocks;
    std::vector<ProgramTexture> textures;
    std::vector<ProgramStorage> storage;
    std::vector<ProgramImage> images;
    bool writes = false;           // unordered-access bindings: a barrier follows each draw
    bool tessellation = false;     // hull and domain stages: draws take patch lists
    GLenum geometryInput = 0;      // primitive a geometry stage takes (0: none)
    GLint vertexIdBaseLocation = -1;
    GLint vertexIdBase = 0;        // value last set
    std::array<uint64_t, 5> key{}; // shader ids (VS, HS, DS, GS, PS) or (CS, 0...)
};

struct ProgramKeyHash {
    size_t operator()(const std::array<uint64_t, 5>& key) const
    {
        size_t h = 1469598103934665603ull;
        for (uint64_t v : key)
            h = (h ^ v) * 1099511628211ull;
        return h;
    }
};

// ---- input layouts ------------------------------------------------------------------------------

struct InputLayoutImpl {
    uint64_t id = 0;
    std::vector<InputElementDesc> elements;
    std::vector<std::string> names; // semantic names the elements point to
    GLuint vao = 0;
    uint32_t slotMask = 0;          // input slots the layout reads
};

// ---- framebuffers -------------------------------------------------------------------------------

// Eight colour attachments and the depth attachment, by view id (0: none).
using FramebufferKey = std::array<uint64_t, SIMULTANEOUS_RENDER_TARGET_COUNT + 1>;

struct FramebufferEntry {
    GLuint name = 0;
    bool complete = false;
};

struct FramebufferKeyHash {
    size_t operator()(const FramebufferKey& key) const
    {
        size_t h = 1469598103934665603ull;
        for (uint64_t v : key)
            h = (h ^ v) * 1099511628211ull;
        return h;
    }
};

// ---- device-wide objects --------------------------------------------------------------------

// Everything the device builds for drawing: caches of programs and framebuffers, the
// identical-state sets, and the GL objects that stand in for unbound slots.
struct DeviceObjects {
    std::unordered_map<std::array<uint64_t, 5>, std::unique_ptr<Program>, ProgramKeyHash> programs;
    std::unordered_map<FramebufferKey, FramebufferEntry, FramebufferKeyHash> framebuffers;

    // Live state objects by description (not counted: each removes itself when destroyed).
    std::vector<BlendState*> blendStates;
    std::vector<DepthStencilState*> depthStencilStates;
    std::vector<RasterizerState*> rasterizerStates;
    std::vector<SamplerState*> samplerStates;

    GLuint emptyVao = 0;
    GLuint emptyFramebuffer = 0;  // no attachments: size from the viewport
    // No attachments, rasterising at 2, 4, ... 64 samples (index log2(samples) - 1); made on
    // first use.
    GLuint emptyMultisampleFramebuffers[6] = {};
    GLuint defaultSampler = 0;    // the platform's default sampler state
    GLuint pointSampler = 0;      // integer and Load-only textures
    GLuint zeroUniformBuffer = 0; // unbound constant buffers read zeros
    GLsizeiptr zeroUniformSize = 0;
    GLuint zeroStorageBuffer = 0; // unbound storage buffers read zeros
    GLuint scratchStorageBuffer = 0; // unbound writable buffers: writes land here and are wiped
    // Unbound textures read zeros: one 1x1 (or one-element) texture per dimension and
    // component type, made on first use.
    GLuint zeroTextures[12][4] = {};
};

// ---- the context's pipeline state -------------------------------------------------------------

struct VertexBufferSlot {
    Buffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
};

struct StageSlots {
    Shader* shader = nullptr;
    ShaderResourceView* srv[SHADER_RESOURCE_SLOT_COUNT] = {};
    SamplerState* samplers[SAMPLER_SLOT_COUNT] = {};
    Buffer* constantBuffers[CONSTANT_BUFFER_SLOT_COUNT] = {};
    uint32_t srvEnd = 0; // one past the highest filled slot (at least)
};

// What the caller set (every object counted), and the dirty flags of the GL side.
struct PipelineState {
    StageSlots stages[SHADER_STAGE_COUNT];
    UnorderedAccessView* csUavs[UNORDERED_ACCESS_SLOT_COUNT] = {};
    UnorderedAccessView* omUavs[UNORDERED_ACCESS_SLOT_COUNT] = {};

    InputLayout* inputLayout = nullptr;
    VertexBufferSlot vertexBuffers[VERTEX_INPUT_SLOT_COUNT];
    Buffer* indexBuffer = nullptr;
    uint32_t indexFormat = 0;
    uint32_t indexOffset = 0;
    uint32_t topology = PRIMITIVE_TOPOLOGY_UNDEFINED;

    RasterizerState* rasterizer = nullptr;
    Viewport viewports[VIEWPORT_COUNT];
    uint32_t viewportCount = 0;
    Rect scissors[VIEWPORT_COUNT];
    uint32_t scissorCount = 0;

    BlendState* blend = nullptr;
    float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t sampleMask = 0xFFFFFFFFu;
    DepthStencilState* depthStencil = nullptr;
    uint32_t stencilRef = 0;

    RenderTargetView* renderTargets[SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    DepthStencilView* depthTarget = nullptr;
    uint32_t emptyTargetSamples = 1; // samples when nothing is attached

    // GL side.
    bool framebufferComplete = false;
    bool programDirty = true;
    bool computeDirty = true;
    bool framebufferDirty = true;
    bool rasterDirty = true;
    bool depthDirty = true;
    bool blendDirty = true;
    bool viewportDirty = true;
    bool scissorDirty = true;
    bool vertexDirty = true;
    Program* program = nullptr;        // graphics program for the bound shaders (null: none)
    Program* computeProgram = nullptr;
    GLuint boundProgram = 0;
    GLuint boundFramebuffer = 0;
    GLuint boundVao = 0;
    GLint patchVertices = 0;
    uint64_t unitTextureIds[256] = {}; // view (or stand-in) id per texture unit
    uint64_t unitSamplerIds[256] = {};
    bool scratchDirty = false;         // the scratch storage buffer received writes
};

// ---- helpers shared by the files of the pipeline -------------------------------------------

// A GL name that no object has: forces the next bind.
constexpr GLuint kNoBinding = 0xFFFFFFFFu;

// Finds or links the program of a stage set: (VS, HS, DS, GS, PS) or (CS). Never null; an
// invalid program (logged once) stays cached so it is not linked again (Shader.cpp).
Program& FindProgram(Device& device, Shader* const* shaders, size_t count);

// The framebuffer with these targets, made on first use (Framebuffer.cpp).
const FramebufferEntry& FindFramebuffer(Device& device, RenderTargetView* const* targets, uint32_t count,
                                        DepthStencilView* depth);
// Deletes the framebuffers that name a view (the view is being destroyed).
void ForgetFramebuffers(Device& device, uint64_t viewId);

// Fills a GL sampler object from a description (State.cpp).
void ApplySamplerDesc(GLuint sampler, const SamplerDesc& desc);

// Unique id source of the layer (views, shaders, layouts, samplers, stand-ins).
uint64_t NextObjectId();

// GL enum of a platform comparison function.
GLenum ToGLCompare(uint32_t func);

// Number of patch control points of a topology (0 when it is not a patch list).
inline uint32_t PatchControlPoints(uint32_t topology)
{
    return topology >= 33 && topology <= 64 ? topology - 32 : 0;
}

} // namespace Orvane::Gpu
