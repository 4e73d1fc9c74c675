#include "fwd/PanoramaCameraNode.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/BaseVRUserInterface.h"
#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "scenegraph/CubeFaceTransform.h"

#include <algorithm>
#include <memory>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Fwd\\PanoramaCameraNode";
constexpr int32_t kPanoramaGizmoModel = 47;

SharedBuiltInEffect<BaseShader> g_panoramaEffect("EquirectangularShader");
BaseGeometry* g_panoramaTriangle = nullptr;
uint32_t g_panoramaTriangleUsers = 0;

// Mapping technique of each projection mode.
constexpr const char* kMappingTechniques[8] = {
    "CubeToPanorama", "CubeTo180", "CubeToCube61", "CubeToCube32",
    "CubeToCube23",   "CubeTo180Warped", "CubeToMesh", "CubeToMeshUV",
};

D3D11::ShaderParam* Param(BaseShader& effect, const char* semantic) { return effect.GetParameterBySemantic(semantic); }

void SetPanoramaInt(BaseShader& effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = Param(effect, semantic))
        p->SetInt(value);
}

void SetPanoramaUInt(BaseShader& effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = Param(effect, semantic))
        p->SetUInt(value);
}

void SetPanoramaFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Param(effect, semantic))
        p->SetFloat(value);
}

void SetPanoramaView(BaseShader& effect, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = Param(effect, semantic))
        p->SetShaderResourceView(view);
}

void SetPanoramaArray(BaseShader& effect, const char* semantic, D3D11::TextureArray* array)
{
    SetPanoramaView(effect, semantic, array ? array->GetShaderView() : nullptr);
}

void SetPanoramaBuffer(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Param(effect, semantic))
        p->SetStructuredBuffer(buffer);
}

// A colour source of the copies: multisampled textures are read through their
// multisample view, single-sampled ones through the plain view.
void BindInputTarget(BaseShader& effect, const D3D11::RenderTarget* source)
{
    const D3D11::Texture* texture = source ? source->GetTexture() : nullptr;
    SetPanoramaView(effect, "INPUTTARGETMS", texture ? texture->GetShaderViewMS() : nullptr);
    SetPanoramaView(effect, "INPUTTARGET", texture ? texture->GetShaderView() : nullptr);
    SetPanoramaUInt(effect, "INPUTTARGETSAMPLECOUNT", source ? source->GetDesc().SampleDesc.Count : 1u);
}

void BindInputDepth(BaseShader& effect, const D3D11::DepthStencil* source)
{
    const D3D11::Texture* texture = source ? source->GetTexture() : nullptr;
    SetPanoramaView(effect, "INPUTDEPTHTARGETMS", texture ? texture->GetShaderViewMS() : nullptr);
    SetPanoramaView(effect, "INPUTDEPTHTARGET", texture ? texture->GetShaderView() : nullptr);
    SetPanoramaUInt(effect, "INPUTDEPTHTARGETSAMPLECOUNT", source ? source->GetDesc().SampleDesc.Count : 1u);
}

// Unbinds every view that read a target, so the targets may be bound for output next.
void UnbindInputs(BaseShader& effect)
{
    for (const char* s : {"INPUTTARGETMS", "INPUTTARGET", "INPUTDEPTHTARGETMS", "INPUTDEPTHTARGET", "SOURCECUBEMAP",
                          "SOURCEDEPTHCUBEMAP", "SOURCEMOTIONCUBEMAP", "SOURCERESOLVECHANNELCUBEMAP",
                          "SOURCERESOLVECHANNELCUBEMAP_NRMMATID"})
        SetPanoramaView(effect, s, nullptr);
}

D3D11::ShaderTechnique* Technique(BaseShader& effect, const char* name) { return effect.GetTechniqueByName(name); }

void ClearDepth(D3D11::DepthStencil* depth)
{
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (gpu && depth && depth->GetView())
        gpu->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
}

D3D11::TextureArray* LockCube(D3D11::RenderTargetCache& cache, int32_t size, uint32_t format)
{
    return cache.LockTextureArray(size, size, 6, format, 0, true, 1, false, 0, 0);
}

void UnlockCube(D3D11::RenderTargetCache& cache, D3D11::TextureArray*& cube)
{
    if (cube)
        cache.UnlockTextureArray(cube);
    cube = nullptr;
}

// Draws the triangle with the technique into slice k of the cube.
void DrawIntoSlice(RenderContext& context, BaseShader& effect, BaseGeometry& triangle, D3D11::ShaderTechnique* technique,
                   D3D11::TextureArray& cube, uint32_t slice)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const auto& slices = cube.GetSliceRenderTargets();
    if (!device || slice >= slices.GetCount())
        return;
    D3D11::RenderTarget* target = *slices.At(slice);
    device->PushRenderTargets(&target, 1, nullptr, false);
    if (effect.SelectTechnique(technique))
        triangle.Draw(context, effect);
    device->PopRenderTargets();
}

void SetEyeViewport(int32_t eye, int32_t eyes, bool sideBySide, int32_t width, int32_t height)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device)
        return;
    Gpu::Viewport viewport;
    if (sideBySide) {
        viewport.TopLeftX = static_cast<float>(eye * (width / eyes));
        viewport.TopLeftY = 0.0f;
        viewport.Width = static_cast<float>(width / eyes);
        viewport.Height = static_cast<float>(height);
    } else {
        viewport.TopLeftX = 0.0f;
        viewport.TopLeftY = static_cast<float>(eye * (height / eyes));
        viewport.Width = static_cast<float>(width);
        viewport.Height = static_cast<float>(height / eyes);
    }
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
}

RenderLayer* CurrentLayer(RenderContext& context, RenderManager* manager)
{
    if (!manager || manager->m_usedLayers.GetCount() == 0 || !*manager->m_usedLayers.At(0))
        return nullptr;
    return context.m_currentRenderLayer ? context.m_currentRenderLayer : *manager->m_usedLayers.At(0);
}

// Face source, copy technique, cube format (0: the source's), resolve technique and flags
// of each G-buffer channel.
enum ChannelSource : uint8_t { kNone, kComposite, kNormal, kColour, kSpecular, kDepth, kGBuffer, kMotion };
struct ChannelEntry {
    ChannelSource m_source;
    const char* m_copy;
    uint32_t m_format;
    const char* m_resolve;
};
constexpr ChannelEntry kChannels[PanoramaCameraNode::kChannelCount] = {
    {kComposite, "CopyTargetToFace", 0, "ResolveColour"},
    {kComposite, "CopyTargetToFace", 0, "ResolveAlpha"},
    {kNormal, "CopyTargetToFace", 0, "ResolveNormal"},
    {kNormal, "CopyTargetToFace", 0, "ResolveNormal"},
    {kColour, "CopyTargetToFace", 0, "ResolveColour"},
    {kSpecular, "CopyTargetToFace", 0, "ResolveSpecular"},
    {kDepth, "CopyDepthTargetToFace", Gpu::FORMAT_R32_FLOAT, "ResolveDepth"},
    {kGBuffer, "CopyWorldPosToFace", Gpu::FORMAT_R8G8B8A8_UNORM, "ResolveWorldPosition"},
    {kColour, "CopyTargetToFace", 0, "ResolveObjectMask"},
    {kColour, "CopyTargetToFace", 0, "ResolveObjectID"},
    {kNormal, "CopyTargetToFace", 0, "ResolveMaterialID"},
    {kColour, "CopyTargetToFace", 0, "ResolveObjectID"},
    {kNormal, "CopyTargetToFace", 0, "ResolveMaterialID"},
    {kDepth, "CopyDepthTargetToFace", Gpu::FORMAT_R32_FLOAT, "ResolveDepth"},
    {kSpecular, "CopyTargetToFace", 0, "ResolveRoughness"},
    {kSpecular, "CopyTargetToFace", 0, "ResolveMetallicness"},
    // The motion cube is filled from the layer's motion target when it has one.
    {kMotion, "CopyTargetToFace", 0, "ResolveMotionVectors"},
};

D3D11::RenderTarget* ChannelTarget(const RenderLayer& layer, ChannelSource source)
{
    switch (source) {
    case kComposite: return layer.m_compositionBuffer;
    case kNormal: return layer.m_normalBuffer;
    case kColour: return layer.m_colourBuffer;
    case kSpecular: return layer.m_specularBuffer;
    case kMotion: return layer.m_motionBuffer;
    case kNone:
    case kDepth:
    case kGBuffer: return nullptr;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// construction and shared objects
// ---------------------------------------------------------------------------------------

PanoramaCameraNode::PanoramaCameraNode() = default;

PanoramaCameraNode::~PanoramaCameraNode()
{
    if (m_meshGeometry)
        m_meshGeometry->Release();
    g_panoramaEffect.Release(m_builtInEffect);
    if (m_triangle && --g_panoramaTriangleUsers == 0) {
        g_panoramaTriangle->Release();
        g_panoramaTriangle = nullptr;
    }
}

void PanoramaCameraNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_builtInEffect)
        m_builtInEffect = g_panoramaEffect.Acquire();
    if (!m_triangle) {
        if (!g_panoramaTriangle)
            g_panoramaTriangle = CreateFullScreenTriangle();
        if (g_panoramaTriangle) {
            ++g_panoramaTriangleUsers;
            m_triangle = g_panoramaTriangle;
        }
    }
    if (!m_meshGeometry) {
        m_meshGeometry = new BaseGeometry();
        m_meshGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    }
}

BaseShader* PanoramaCameraNode::GetActiveEffect()
{
    AcquireSharedObjects();
    return m_effect ? m_effect : m_builtInEffect;
}

uint32_t PanoramaCameraNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_cameraObject);
    return Scenegraph::PanoramaCameraNode::GetInputs(out);
}

void PanoramaCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_editorRenderer->DrawGizmoModel(&context, m_world, kPanoramaGizmoModel, false, true);
}

// ---------------------------------------------------------------------------------------
// views
// ---------------------------------------------------------------------------------------

void PanoramaCameraNode::PrepareViews(Scenegraph::RenderContext& sceneContext)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    MultiViewSet& views = context.m_viewMultiViewSet;
    const int32_t b = m_faceSize;
    const int32_t eyes = m_stereoscopic ? 2 : 1;
    const float size = static_cast<float>(b);
    views.m_count = 6 * eyes;
    views.m_cube = 1;
    for (int32_t e = 0; e < eyes; ++e) {
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t i = 6 * e + k;
            const Core::Matrix4 t = Scenegraph::GetCubeFaceTransform(k);
            views.m_viewTransforms[i] = t;
            views.m_previousViewTransforms[i] = t;
            views.m_inverseViewTransforms[i] = Scenegraph::GetCubeFaceRotation(k);
            views.m_projections[i] = m_projection;
            views.m_previousProjections[i] = m_projection;
            views.m_viewProjections[i] = t * m_projection;
            views.m_viewports[i] = MultiViewSet::Viewport{static_cast<float>(i % 4) * size,
                                                         static_cast<float>(i / 4) * size, size, size, 0.0f, 1.0f};
            views.m_eyePositions[i][0] = context.m_eyePosition.x;
            views.m_eyePositions[i][1] = context.m_eyePosition.y;
            views.m_eyePositions[i][2] = context.m_eyePosition.z;
            views.m_eyePositions[i][3] = 1.0f;
            views.m_near[i] = GetNearClip();
            views.m_far[i] = GetFarClip();
            views.m_viewWords[i] = e;
        }
    }
    views.m_viewWidth = b;
    views.m_viewHeight = b;
}

void PanoramaCameraNode::GetOutputSize(const RenderLayer& layer, const RenderContext& context, int32_t& width,
                                       int32_t& height)
{
    const bool half = layer.m_halfResolution != 0;
    auto pick = [&](uint32_t fixed, int32_t viewport, int32_t device) {
        if (fixed != 0)
            return static_cast<int32_t>(fixed);
        const int32_t size = half ? viewport / 2 : viewport;
        return size != 0 ? size : device;
    };
    const Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    width = pick(layer.m_sizeOverride[0], context.m_viewportRect.m_x1 - context.m_viewportRect.m_x0,
                 device ? device->GetProjectWidth() : 0);
    height = pick(layer.m_sizeOverride[1], context.m_viewportRect.m_y1 - context.m_viewportRect.m_y0,
                  device ? device->GetProjectHeight() : 0);
}

// ---------------------------------------------------------------------------------------
// resolve
// ---------------------------------------------------------------------------------------

uint32_t PanoramaCameraNode::BindCameraObject(BaseShader& effect, RenderContext& context)
{
    auto data = std::make_unique<ObjectRenderData>();
    for (uint32_t i = 0; i < m_cameraObject.GetConnectionCount(); ++i) {
        data->Init();
        if (!m_cameraObject.GetObjectRenderData(*data, context, true, i))
            continue;
        SetPanoramaBuffer(effect, "OBJPOSITIONBUFFER", data->m_positionBuffer);
        SetPanoramaBuffer(effect, "OBJINDEXNBUFFER", data->m_indexBuffer);
        SetPanoramaBuffer(effect, "OBJNORMALBUFFER", data->m_normalBuffer);
        SetPanoramaBuffer(effect, "OBJUVBUFFER", data->m_uvBuffers[0] ? data->m_uvBuffers[0] : data->m_vertexUVBuffer);
        return data->m_triangleCount;
    }
    return 0;
}

void PanoramaCameraNode::UpdateVRUserInterface() const
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    Core::BaseVRUserInterface* vr = device ? device->GetVRUserInterface() : nullptr;
    if (!vr)
        return;
    vr->m_previewStereoscopic = m_stereoscopic != 0;
    vr->m_previewInvertX = m_invertX != 0;
    vr->m_previewInvertY = m_invertY != 0;
}

void PanoramaCameraNode::ComposeViews(Scenegraph::RenderContext& sceneContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    if (auto* manager = static_cast<RenderManager*>(baseManager))
        ResolveLayer(context, *manager);
    // The headset preview follows the camera whether or not the layer was resolved.
    UpdateVRUserInterface();
}

void PanoramaCameraNode::ResolveLayer(RenderContext& context, RenderManager& manager)
{
    BaseShader* effect = GetActiveEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    RenderLayer* layer = CurrentLayer(context, &manager);
    if (!effect || !device || !m_triangle || !layer || !layer->m_compositionBuffer || !layer->m_depthStencil)
        return;

    const int32_t mode = m_projectionMode;
    D3D11::ShaderTechnique* mapping =
        mode >= 0 && mode < 8 ? Technique(*effect, kMappingTechniques[mode]) : nullptr;
    D3D11::ShaderTechnique* copy = Technique(*effect, "CopyTargetToFace");
    D3D11::ShaderTechnique* copyDepth = Technique(*effect, "CopyDepthTargetToFace");
    if (!mapping || !copy) {
        // A replacement effect without the technique: the layer stays as rendered rather
        // than receiving undrawn targets.
        if (!m_loggedMissingTechnique)
            ORV_LOG(1, kModule) << "the effect has no technique \""
                                << (mode >= 0 && mode < 8 ? kMappingTechniques[mode] : "(none)")
                                << "\" or \"CopyTargetToFace\"; the layer is left as rendered";
        m_loggedMissingTechnique = true;
        return;
    }

    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("Resolve360", nullptr);

    const float maskAngle = m_vr180MaskAngle.GetValue() * 0.5f * 0.017453292519943295f;
    SetPanoramaFloat(*effect, "VR180WARPANGLE", maskAngle / 1.5707963267948966f);
    SetPanoramaFloat(*effect, "VR180WARPAMOUNT", m_vr180WarpAmount.GetValue());
    SetPanoramaFloat(*effect, "VR180ZOOM", 1.0f / (m_vr180Zoom.GetValue() + 1.0f));
    if (D3D11::ShaderParam* p = Param(*effect, "MESHUVSCALE"))
        p->SetVector2(Core::Vector2(m_meshUScale.GetValue(), m_meshVScale.GetValue()));
    SetPanoramaInt(*effect, "INVERTX", m_invertX);
    SetPanoramaInt(*effect, "INVERTY", m_invertY);
    BindInputTarget(*effect, layer->m_compositionBuffer);
    BindInputDepth(*effect, layer->m_depthStencil);

    int32_t width = 0;
    int32_t height = 0;
    GetOutputSize(*layer, context, width, height);
    const int32_t b = m_faceSize;
    const int32_t eyes = m_stereoscopic ? 2 : 1;
    // Without any output size there is nothing to borrow: the layer stays as rendered.
    if (width <= 0 || height <= 0 || b <= 0) {
        if (timer)
            timer->End();
        return;
    }

    uint32_t triangles = 0;
    if (mode == kProjectionMeshPositions || mode == kProjectionMeshUVs) {
        triangles = BindCameraObject(*effect, context);
        if (triangles == 0)
            mapping = Technique(*effect, "CubeTo180");
    }

    D3D11::RenderTargetCache& cache = *device->GetRenderTargetCache();
    D3D11::TextureArray* colourCube = LockCube(cache, b, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::TextureArray* depthCube = LockCube(cache, b, Gpu::FORMAT_R32_FLOAT);
    D3D11::RenderTarget* colour =
        cache.LockRenderTarget(width, height, layer->m_compositionBuffer->GetDesc().Format, 1);
    D3D11::DepthStencil* depth = cache.LockDepthStencil(width, height, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    D3D11::RenderTarget* motion = nullptr;
    D3D11::TextureArray* motionCube = nullptr;
    if (layer->m_motionBuffer) {
        motion = cache.LockRenderTarget(width, height, Gpu::FORMAT_R16G16_FLOAT, 1);
        motionCube = LockCube(cache, b, Gpu::FORMAT_R16G16_FLOAT);
    }
    if (colour && triangles != 0)
        colour->Clear(0);
    ClearDepth(depth);

    if (mapping && colourCube && depthCube && colour && depth) {
        layer->BindBuffers(context, *effect);
        int32_t n = 0;
        for (int32_t e = 0; e < eyes; ++e) {
            for (uint32_t k = 0; k < 6; ++k, ++n) {
                SetPanoramaInt(*effect, "FACEOFFSETX", (n % 4) * b);
                SetPanoramaInt(*effect, "FACEOFFSETY", (n / 4) * b);
                BindInputTarget(*effect, layer->m_compositionBuffer);
                DrawIntoSlice(context, *effect, *m_triangle, copy, *colourCube, k);
                if (copyDepth)
                    DrawIntoSlice(context, *effect, *m_triangle, copyDepth, *depthCube, k);
                if (motionCube) {
                    BindInputTarget(*effect, layer->m_motionBuffer);
                    DrawIntoSlice(context, *effect, *m_triangle, copy, *motionCube, k);
                }
            }
            BindInputTarget(*effect, nullptr);
            BindInputDepth(*effect, nullptr);
            SetPanoramaArray(*effect, "SOURCECUBEMAP", colourCube);
            SetPanoramaArray(*effect, "SOURCEDEPTHCUBEMAP", depthCube);
            SetPanoramaArray(*effect, "SOURCEMOTIONCUBEMAP", motionCube);

            D3D11::RenderTarget* targets[2] = {colour, motion};
            device->PushRenderTargets(targets, motion ? 2u : 1u, depth, false);
            SetEyeViewport(e, eyes, m_stereoLayout != 0, width, height);
            if (effect->SelectTechnique(mapping)) {
                if (triangles != 0) {
                    m_meshGeometry->m_primitiveCount = triangles;
                    m_meshGeometry->m_vertexCount = 3 * triangles;
                    m_meshGeometry->Draw(context, *effect);
                } else {
                    m_triangle->Draw(context, *effect);
                }
            }
            device->PopRenderTargets();
            UnbindInputs(*effect);
            BindInputDepth(*effect, layer->m_depthStencil);
        }
    }
    UnbindInputs(*effect);

    // The new targets replace the layer's; the cubes go back.
    if (colour) {
        cache.UnlockRenderTarget(layer->m_compositionBuffer);
        layer->m_compositionBuffer = colour;
    }
    if (depth) {
        cache.UnlockDepthStencil(layer->m_depthStencil);
        layer->m_depthStencil = depth;
    }
    if (layer->m_motionBuffer && motion) {
        cache.UnlockRenderTarget(layer->m_motionBuffer);
        layer->m_motionBuffer = motion;
    }
    UnlockCube(cache, colourCube);
    UnlockCube(cache, depthCube);
    UnlockCube(cache, motionCube);
    if (timer)
        timer->End();
}

// ---------------------------------------------------------------------------------------
// G-buffer channels
// ---------------------------------------------------------------------------------------

D3D11::RenderTarget* PanoramaCameraNode::RenderGBufferChannel(int32_t channel, RenderContext& context,
                                                             RenderManager* manager)
{
    BaseShader* effect = GetActiveEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    RenderLayer* layer = CurrentLayer(context, manager);
    if (!effect || !device || !m_triangle || !layer || !layer->m_compositionBuffer)
        return nullptr;
    // Channels past the table resolve nothing.
    if (channel < 0 || channel >= kChannelCount)
        return nullptr;

    int32_t width = 0;
    int32_t height = 0;
    GetOutputSize(*layer, context, width, height);
    const int32_t b = m_faceSize;
    const int32_t eyes = m_stereoscopic ? 2 : 1;
    if (width <= 0 || height <= 0 || b <= 0)
        return nullptr;
    const ChannelEntry& entry = kChannels[channel];

    uint32_t triangles = 0;
    if (m_projectionMode == kProjectionMeshPositions || m_projectionMode == kProjectionMeshUVs)
        triangles = BindCameraObject(*effect, context);

    if (channel == kChannelNormalWorld || channel == kChannelNormalCamera)
        SetPanoramaUInt(*effect, "VIEWSPACENORMAL", channel == kChannelNormalCamera ? 1u : 0u);
    if (channel == kChannelObjectID || channel == kChannelMaterialID || channel == kChannelObjectIDFalseColours ||
        channel == kChannelMaterialIDFalseColours)
        SetPanoramaUInt(*effect, "FALSECOLOURS",
                channel == kChannelObjectIDFalseColours || channel == kChannelMaterialIDFalseColours ? 1u : 0u);

    D3D11::ShaderTechnique* copy = Technique(*effect, entry.m_copy);
    D3D11::ShaderTechnique* resolve = Technique(*effect, entry.m_resolve);
    const bool complete = Technique(*effect, "CopyTargetToFace") && Technique(*effect, "CopyDepthTargetToFace") &&
                          Technique(*effect, "CopyWorldPosToFace") && resolve;
    if (!complete) {
        // A replacement effect without the techniques resolves nothing.
        if (!m_loggedMissingTechnique)
            ORV_LOG(1, kModule) << "the effect has no technique \"" << entry.m_resolve
                                << "\" or a face copy; the channel is not resolved";
        m_loggedMissingTechnique = true;
        return nullptr;
    }

    // The channel cube, in the source's format (depth and world positions in their own).
    D3D11::RenderTargetCache& cache = *device->GetRenderTargetCache();
    D3D11::RenderTarget* source = ChannelTarget(*layer, entry.m_source);
    D3D11::TextureArray* channelCube = nullptr;
    if (entry.m_source == kDepth)
        channelCube = layer->m_depthStencil ? LockCube(cache, b, entry.m_format) : nullptr;
    else if (entry.m_source == kGBuffer)
        channelCube = LockCube(cache, b, entry.m_format);
    else if (source)
        channelCube = LockCube(cache, b, source->GetDesc().Format);
    D3D11::TextureArray* secondCube = nullptr;
    if (entry.m_source == kSpecular && layer->m_normalBuffer)
        secondCube = LockCube(cache, b, layer->m_normalBuffer->GetDesc().Format);

    D3D11::RenderTarget* output =
        cache.LockRenderTarget(width, height, layer->m_compositionBuffer->GetDesc().Format, 1);

    if (output) {
        layer->BindBuffers(context, *effect);
        int32_t n = 0;
        for (int32_t e = 0; e < eyes; ++e) {
            for (uint32_t k = 0; k < 6; ++k, ++n) {
                SetPanoramaInt(*effect, "FACEOFFSETX", (n % 4) * b);
                SetPanoramaInt(*effect, "FACEOFFSETY", (n / 4) * b);
                if (channelCube) {
                    if (entry.m_source == kDepth)
                        BindInputDepth(*effect, layer->m_depthStencil);
                    else if (entry.m_source != kGBuffer)
                        BindInputTarget(*effect, source);
                    DrawIntoSlice(context, *effect, *m_triangle, copy, *channelCube, k);
                }
                if (secondCube) {
                    BindInputTarget(*effect, layer->m_normalBuffer);
                    DrawIntoSlice(context, *effect, *m_triangle, copy, *secondCube, k);
                }
            }
            BindInputTarget(*effect, nullptr);
            BindInputDepth(*effect, nullptr);
            SetPanoramaArray(*effect, "SOURCERESOLVECHANNELCUBEMAP", channelCube);
            SetPanoramaArray(*effect, "SOURCERESOLVECHANNELCUBEMAP_NRMMATID", secondCube);

            SetPanoramaBuffer(*effect, "MATERIALPARAMETERSBUFFER", manager->GetMaterialParametersBuffer());
            SetPanoramaInt(*effect, "LINEARSPACELIGHTING", manager->m_linearSpaceLighting ? 1 : 0);
            SetPanoramaUInt(*effect, "NORMALIZERESOLVEDDEPTH", channel == kChannelDepthNormalised ? 1u : 0u);
            const float nearClip = GetNearClip();
            const float farClip = GetFarClip();
            SetPanoramaFloat(*effect, "CAMNEARCLIP", nearClip);
            SetPanoramaFloat(*effect, "CAMFARCLIP", farClip);
            SetPanoramaFloat(*effect, "CAMRANGE", farClip - nearClip);
            SetPanoramaInt(*effect, "CAMMAPPINGTYPE", m_projectionMode);
            SetPanoramaInt(*effect, "CAMMESHDRAW", triangles != 0 ? 1 : 0);

            device->PushRenderTargets(&output, 1, nullptr, false);
            SetEyeViewport(e, eyes, m_stereoLayout != 0, width, height);
            if (effect->SelectTechnique(resolve)) {
                if (triangles != 0) {
                    m_meshGeometry->m_primitiveCount = triangles;
                    m_meshGeometry->m_vertexCount = 3 * triangles;
                    m_meshGeometry->Draw(context, *effect);
                } else {
                    m_triangle->Draw(context, *effect);
                }
            }
            device->PopRenderTargets();
            UnbindInputs(*effect);
        }
        SetPanoramaInt(*effect, "CAMMESHDRAW", 0);
    }
    UnbindInputs(*effect);
    UnlockCube(cache, channelCube);
    UnlockCube(cache, secondCube);
    return output;
}

} // namespace Orvane::Fwd
