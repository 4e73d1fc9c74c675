#pragma once
// The immediate context: CPU access to resources and copies between them, and the
// pipeline: per-stage slot tables, input assembly, rasterizer and output-merger state,
// draws, dispatches, clears and queries. Main thread only; memory handed out by Map may be
// filled by any thread until Unmap.
//
// Bound objects are counted by the context until they are replaced or ClearState runs, as
// on the platform; release the context's bindings (ClearState) before the last release of
// the device. Binding a resource for output (render target, depth target, unordered access)
// unbinds its shader views in every stage, and a shader view of a resource bound for output
// is not bound.
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"

#include <memory>

namespace Orvane::Gpu {

class BlendState;
class Buffer;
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
class UnorderedAccessView;
struct ContextState;
struct PipelineState;
struct Program;
struct ViewImpl;

class Context final : public Object {
public:
    // DYNAMIC resources: MAP_WRITE_DISCARD (fresh memory; buffers also
    // MAP_WRITE_NO_OVERWRITE, which keeps the contents); STAGING resources: MAP_READ,
    // MAP_WRITE and MAP_READ_WRITE as their CPU access allows. DEFAULT and IMMUTABLE
    // resources answer E_INVALIDARG. A staging resource with a copy in flight makes Map
    // wait, or with MAP_FLAG_DO_NOT_WAIT answer DXGI_ERROR_WAS_STILL_DRAWING.
    // Texture row pitches are multiples of 256 bytes.
    Result Map(Resource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
               MappedSubresource* mapped);
    void Unmap(Resource* resource, uint32_t subresource);

    // Writes CPU data into a DEFAULT (or STAGING) resource. The box is in texels of the
    // subresource (bytes for buffers); null means the whole subresource. Pitches are of
    // the source data; rows of compressed formats are block rows.
    void UpdateSubresource(Resource* dst, uint32_t dstSubresource, const Box* dstBox, const void* srcData,
                           uint32_t srcRowPitch, uint32_t srcDepthPitch);

    // Whole-resource copy between resources of the same kind, size, mip and array layout,
    // sample count and format family (or between a block-compressed texture and an
    // uncompressed one whose texel is a block, a quarter of its size).
    void CopyResource(Resource* dst, Resource* src);

    // Copies a box of one subresource (null: all of it) to a position of another.
    void CopySubresourceRegion(Resource* dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                               uint32_t dstZ, Resource* src, uint32_t srcSubresource, const Box* srcBox);

    // Resolves a multisampled subresource into a single-sampled DEFAULT one of the same size.
    // format is the typed format both are read as (0: the source's own); integer and depth
    // formats cannot be resolved.
    void ResolveSubresource(Resource* dst, uint32_t dstSubresource, Resource* src, uint32_t srcSubresource,
                            uint32_t format);

    // Hands the recorded work to the GPU.
    void Flush();

    // Reads one subresource of a texture into CPU memory, waiting for the GPU, with
    // block-compressed formats decoded into GetDecodedFormat (Format.h) and others in
    // their own byte layout. dstRowPitch must hold a row of the decoded format; dstSize
    // must hold all rows. Works for GPU and STAGING textures (not multisampled ones).
    Result ReadBackDecoded(Resource* texture, uint32_t subresource, void* dst, uint32_t dstRowPitch,
                           size_t dstSize);

    // ---- shader stages and their slots (ContextPipeline.cpp) --------------------------------
    // A shader of another stage than the one named is refused with a log. Slots past the
    // platform's counts are refused with a log. Unbound slots read zeros and drop writes.
    void SetShader(ShaderStage stage, Shader* shader);
    void SetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count,
                            ShaderResourceView* const* views);
    void SetSamplers(ShaderStage stage, uint32_t startSlot, uint32_t count, SamplerState* const* samplers);
    void SetConstantBuffers(ShaderStage stage, uint32_t startSlot, uint32_t count, Buffer* const* buffers);
    // Compute-stage unordered-access views. initialCounts (may be null) sets the hidden
    // counter of append and counter views; KEEP_UAV_COUNTER keeps it.
    void CSSetUnorderedAccessViews(uint32_t startSlot, uint32_t count, UnorderedAccessView* const* views,
                                   const uint32_t* initialCounts);

    void VSSetShader(Shader* shader) { SetShader(ShaderStage::Vertex, shader); }
    void HSSetShader(Shader* shader) { SetShader(ShaderStage::Hull, shader); }
    void DSSetShader(Shader* shader) { SetShader(ShaderStage::Domain, shader); }
    void GSSetShader(Shader* shader) { SetShader(ShaderStage::Geometry, shader); }
    void PSSetShader(Shader* shader) { SetShader(ShaderStage::Pixel, shader); }
    void CSSetShader(Shader* shader) { SetShader(ShaderStage::Compute, shader); }
    void VSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Vertex, s, n, v); }
    void HSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Hull, s, n, v); }
    void DSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Domain, s, n, v); }
    void GSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Geometry, s, n, v); }
    void PSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Pixel, s, n, v); }
    void CSSetShaderResources(uint32_t s, uint32_t n, ShaderResourceView* const* v) { SetShaderResources(ShaderStage::Compute, s, n, v); }
    void VSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Vertex, s, n, v); }
    void HSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Hull, s, n, v); }
    void DSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Domain, s, n, v); }
    void GSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Geometry, s, n, v); }
    void PSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Pixel, s, n, v); }
    void CSSetSamplers(uint32_t s, uint32_t n, SamplerState* const* v) { SetSamplers(ShaderStage::Compute, s, n, v); }
    void VSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Vertex, s, n, v); }
    void HSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Hull, s, n, v); }
    void DSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Domain, s, n, v); }
    void GSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Geometry, s, n, v); }
    void PSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Pixel, s, n, v); }
    void CSSetConstantBuffers(uint32_t s, uint32_t n, Buffer* const* v) { SetConstantBuffers(ShaderStage::Compute, s, n, v); }

    // Bound objects, each with a reference added (null where nothing is bound).
    void GetShader(ShaderStage stage, Shader** shader);
    void GetShaderResources(ShaderStage stage, uint32_t startSlot, uint32_t count, ShaderResourceView** views);

    // ---- input assembly --------------------------------------------------------------------
    void IASetInputLayout(InputLayout* layout);
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets);
    // format: FORMAT_R16_UINT or FORMAT_R32_UINT.
    void IASetIndexBuffer(Buffer* buffer, uint32_t format, uint32_t offset);
    void IASetPrimitiveTopology(uint32_t topology);
    uint32_t IAGetPrimitiveTopology() const;

    // ---- rasterizer ---------------------------------------------------------------------------
    // Null restores the platform's default state.
    void RSSetState(RasterizerState* state);
    // Viewports and scissor rectangles in pixels of the target, row 0 at the top.
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    // count: in the number of entries the array holds, out the number bound.
    void RSGetViewports(uint32_t* count, Viewport* viewports) const;

    // ---- output merger ------------------------------------------------------------------------
    // Up to 8 render targets (null entries allowed) and a depth target. A read-only depth
    // view tests depth without writing it (stencil is still written unless it is read-only
    // too) and may be sampled meanwhile.
    void OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth);
    // As OMSetRenderTargets, plus pixel-shader unordered-access views from uavStartSlot on
    // (the other slots are unbound). KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL as count keeps
    // the targets, KEEP_UNORDERED_ACCESS_VIEWS as uavCount the views.
    void OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, RenderTargetView* const* views,
                                                   DepthStencilView* depth, uint32_t uavStartSlot,
                                                   uint32_t uavCount, UnorderedAccessView* const* uavs,
                                                   const uint32_t* initialCounts);
    // Samples at which draws rasterise while no target and no depth target is bound (1 by
    // default): a surface only for the rasteriser, for passes whose output is unordered
    // access alone. Rounded down to a power of two within the device's limit for
    // rasterising without attachments; ClearState restores 1.
    void OMSetEmptyTargetSampleCount(uint32_t samples);
    uint32_t OMGetEmptyTargetSampleCount() const;
    // Fills count entries (references added) and the depth target (may be null).
    void OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depth);
    // Null restores the default state; factor null means (1, 1, 1, 1).
    void OMSetBlendState(BlendState* state, const float factor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);

    // Unbinds everything and restores every default state, viewport and scissor count 0.
    void ClearState();

    // ---- draws and dispatches (Draw.cpp) ------------------------------------------------------
    // SV_VertexID counts from 0 whatever the start vertex (and is the index read, whatever
    // the base vertex); SV_InstanceID counts from 0 whatever the start instance.
    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance);
    void DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance);
    // Arguments at a byte offset (a multiple of 4) of a buffer made with
    // RESOURCE_MISC_DRAWINDIRECT_ARGS, laid out as GL's indirect commands; arguments past
    // the buffer's end drop the call with a log.
    void DrawInstancedIndirect(Buffer* arguments, uint32_t offset);
    void DrawIndexedInstancedIndirect(Buffer* arguments, uint32_t offset);
    void Dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ);
    void DispatchIndirect(Buffer* arguments, uint32_t offset);

    // ---- clears and view operations (ContextClear.cpp) ------------------------------------------
    // Clears ignore scissor rectangles and write masks. Integer targets take the colour
    // converted to integers.
    void ClearRenderTargetView(RenderTargetView* view, const float color[4]);
    // flags: CLEAR_DEPTH, CLEAR_STENCIL.
    void ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil);
    // Copies the low bits of each value into each channel (raw and structured buffers:
    // values[0] into every 32-bit word).
    void ClearUnorderedAccessViewUint(UnorderedAccessView* view, const uint32_t values[4]);
    // Converts the values into the view's float, UNORM or SNORM format.
    void ClearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4]);
    // Writes the hidden counter of an append or counter view into a buffer (4 bytes at a
    // multiple of 4).
    void CopyStructureCount(Buffer* dst, uint32_t dstOffset, UnorderedAccessView* src);
    // Fills the mip levels below the view's most detailed one (resources made with
    // RESOURCE_MISC_GENERATE_MIPS).
    void GenerateMips(ShaderResourceView* view);

    // ---- queries (Query.cpp) -----------------------------------------------------------------
    void Begin(Query* query);
    void End(Query* query);
    // S_OK with the data, S_FALSE while it is not ready (or before the first End),
    // E_INVALIDARG for a size other than the query's (0 with null data only polls), and
    // DXGI_ERROR_DEVICE_REMOVED after removal. flags: ASYNC_GETDATA_DONOTFLUSH.
    Result GetData(Query* query, void* data, uint32_t dataSize, uint32_t flags);

    // Device that owns the context (not counted); null once the device is gone.
    Device* GetDeviceNoRef() const { return m_device; }

    // State shared with the rest of the layer (pixel-store and buffer binding cache).
    ContextState& State() { return *m_state; }
    // The pipeline state (for the layer's own files).
    PipelineState& Pipeline() { return *m_pipeline; }
    // The GL framebuffer binding changed behind the context's back (presentation).
    void InvalidateFramebufferBinding();

private:
    friend class Device;
    explicit Context(Device* device);
    ~Context() override;
    void DetachDevice() { m_device = nullptr; }
    bool Usable(const char* operation);
    // Binding works on a removed device too (it only records); main thread only.
    bool CanBind(const char* operation) const;

    // Pipeline helpers (ContextPipeline.cpp, Draw.cpp).
    void ReleasePipeline();
    void UnbindShaderViewsOf(const ViewImpl& output, bool readOnlyDepth, bool readOnlyStencil);
    bool IsBoundForOutput(const ViewImpl& view) const;
    void SetOutputUavs(uint32_t startSlot, uint32_t count, UnorderedAccessView* const* uavs,
                       const uint32_t* initialCounts);
    bool PrepareDraw(const char* operation, int32_t vertexIdBase);
    void FinishDraw(const Program& program);
    bool PrepareDispatch(const char* operation);
    void BindResources(const Program& program);
    void ApplyFramebuffer();
    void ApplyRasterizer();
    void ApplyDepthStencil();
    void ApplyBlend();
    void ApplyViewports();
    void ApplyVertexInput();
    bool IndirectArgumentsFit(const char* operation, Buffer* arguments, uint32_t offset, uint32_t size);

    Device* m_device;
    std::unique_ptr<ContextState> m_state;
    std::unique_ptr<PipelineState> m_pipeline;
};

} // namespace Orvane::Gpu
