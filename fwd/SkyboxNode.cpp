#include "fwd/SkyboxNode.h"

#include "Core/Math/Vector.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MultiViewSet.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <cmath>

namespace Orvane::Fwd {

namespace SkyboxShared {

SharedBuiltInEffect<BaseShader> g_effect("SkyboxShader");
OffscreenLayers::SharedQuad g_quad;
SkyboxNode::SourceCubeQuery g_sourceCubeQuery = nullptr;

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void GiveBack(D3D11::TextureArray*& cube)
{
    if (!cube)
        return;
    if (D3D11::RenderTargetCache* cache = TargetCache())
        cache->UnlockTextureArray(cube);
    cube = nullptr;
}

// The cube of one eye: edge = resolution, six slices, half floats, one mip, no unordered
// access. The same parameters every frame, so the cache hands back the same cube.
D3D11::TextureArray* LockCube(int32_t edge)
{
    D3D11::RenderTargetCache* cache = TargetCache();
    if (!cache || edge <= 0)
        return nullptr;
    return cache->LockTextureArray(edge, edge, 6, Gpu::FORMAT_R16G16B16A16_FLOAT, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                   true, 1, false, 0, 0);
}

void ClearCube(Gpu::Context* gpu, D3D11::TextureArray* cube, const float colour[4])
{
    if (!cube)
        return;
    const auto& faces = cube->GetSliceRenderTargets();
    for (uint32_t k = 0; k < faces.GetCount(); ++k) {
        D3D11::RenderTarget* face = *faces.At(k);
        if (face && face->GetView())
            gpu->ClearRenderTargetView(face->GetView(), colour);
    }
}

// Sets a cube parameter when the effect has it.
void SetCube(BaseShader& effect, const char* semantic, D3D11::TextureArray* cube)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetTextureArray(cube);
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetVector2(Core::Vector2(x, y));
}

} // namespace SkyboxShared

// ---- job ---------------------------------------------------------------------------------------

SkyboxRenderJob::~SkyboxRenderJob() = default;

void SkyboxRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->RenderCubeMap(context, renderManager);
}

// ---- node --------------------------------------------------------------------------------------

void SkyboxNode::SetSourceCubeQuery(SourceCubeQuery query) { SkyboxShared::g_sourceCubeQuery = query; }

SkyboxNode::SkyboxNode()
{
    DeclareImageInputTypes(m_imageInput);
    m_imageInput.AddAcceptedType(EnvironmentMapNode::kTypeId);
    m_job = new SkyboxRenderJob(this);
    AcquireSharedObjects();
}

SkyboxNode::~SkyboxNode()
{
    GiveBackCubes();
    GiveBackBlurredImage();
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_box)
        m_box->Release();
    SkyboxShared::g_quad.Release(m_quad);
    SkyboxShared::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
}

uint64_t SkyboxNode::GetTypeId() const { return kTypeId; }

void SkyboxNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again every frame.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_defaultShader)
        m_defaultShader = SkyboxShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = SkyboxShared::g_quad.Acquire();
    if (!m_box)
        m_box = CreateBoxGeometry(false, false, false, 1.0f, 1.0f, 1.0f);
}

void SkyboxNode::GiveBackCubes()
{
    SkyboxShared::GiveBack(m_cubeMap);
    SkyboxShared::GiveBack(m_rightCubeMap);
}

void SkyboxNode::GiveBackBlurredImage() { OffscreenLayers::GiveBack(m_blurredImage); }

uint32_t SkyboxNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_brightness, &m_imageBrightness, &m_size, &m_blurAmount,
                                           &m_imageBlurAmount, &m_sourceScaleX, &m_sourceScaleY})
        out.Add(envelope);
    return out.GetCount();
}

uint32_t SkyboxNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_imageInput);
    return Node::GetInputs(out);
}

bool SkyboxNode::OnInactive()
{
    GiveBackCubes();
    GiveBackBlurredImage();
    m_lastSourceTexture = nullptr;
    return Node::OnInactive();
}

void SkyboxNode::SetImage(Core::BaseTexture* image)
{
    if (image == m_image)
        return;
    m_image = image;
    GiveBackBlurredImage();
}

bool SkyboxNode::IsActiveSource(double globalTime) const { return m_enabled && IsActiveAtTime(globalTime); }

Core::Matrix4 SkyboxNode::FaceRotation(int32_t face)
{
    switch (face) {
    case 0: return Core::Matrix4(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    case 1: return Core::Matrix4(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1);
    case 2: return Core::Matrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    case 3: return Core::Matrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
    case 5: return Core::Matrix4(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    default: return Core::Matrix4();
    }
}

Core::Matrix4 SkyboxNode::FaceProjection()
{
    // far / (far - near) and -near x far / (far - near) for near 0.2, far 5000.
    return Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.00004f, 1, 0, 0, -0.200008f, 0);
}

// ---- per-frame work ------------------------------------------------------------------------------

void SkyboxNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled)
        return;
    if (!sceneContext || !sceneManager) {
        Node::UpdateChildren(parent, sceneContext, sceneManager);
        return;
    }
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);
    AcquireSharedObjects();

    // 1. Change tests.
    const float blurAmount = m_blurAmount.GetValue();
    const float imageBlurAmount = m_imageBlurAmount.GetValue();
    const float imageBrightness = m_imageBrightness.GetValue();
    const bool blurChanged = std::fabs(imageBlurAmount - m_lastImageBlurAmount) > 0.001f ||
                             std::fabs(blurAmount - m_lastBlurAmount) > 0.001f;
    const bool brightnessChanged = std::fabs(imageBrightness - m_lastImageBrightness) > 0.001f;

    // 2. The cube is rendered afresh every frame.
    if (context.AccumulatedSamples() == 0)
        GiveBackCubes();

    // 3. Source scan.
    Core::BaseTexture* source = nullptr;
    bool changed = m_imageInput.GetConnectionCount() > 0;
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        Core::BaseTexture* texture = NodeInput::EvaluateTexture(m_imageInput, i, context);
        Core::BaseNode* node = m_imageInput.GetNode(i);
        bool nodeChanged = true;
        if (node && node->IsKindOf(BaseGeneratorNode::kTypeId)) {
            const auto* generator = static_cast<const BaseGeneratorNode*>(static_cast<Scenegraph::BaseNode*>(node));
            nodeChanged = generator->m_outputUpdated != 0 && generator->GetOutputTexture() != nullptr;
        }
        if (texture) {
            changed = texture != m_lastSourceTexture || nodeChanged;
            source = texture;
        }
    }
    if (!source)
        source = m_image;

    // 4. Regeneration is due with dynamic on or without a cube.
    const bool regenerate = m_dynamic != 0 || !m_cubeMap;

    // 5. Last values and this frame's effect.
    m_lastImageSourceMapping = m_imageSourceMapping;
    m_lastBlurAmount = blurAmount;
    m_lastResolution = m_resolution;
    m_lastSourceTexture = source;
    m_shader = m_customShader ? m_customShader : m_defaultShader;
    if (brightnessChanged)
        m_lastImageBrightness = imageBrightness;

    // 6. Image blur.
    if (imageBlurAmount < kImageThreshold)
        GiveBackBlurredImage();
    else if (!m_blurredImage || blurChanged)
        BlurImage(context);

    // 7.
    context.m_world = m_world;
    context.UpdateWorldMatrices();

    // 8. The node's layer, registered once a frame.
    if (m_layer.m_usageRefCount == 0) {
        manager.AddUsedRenderLayer(&m_layer);
        if (regenerate)
            manager.AddPreRenderJob(context, m_job);
    }
    m_layer.m_owner = this;
    m_layer.m_alpha = 0.0f;
    // The layer is drawn only by the job: it is enabled like a render layer node's, but
    // neither lit nor deferred.
    m_layer.m_enabled = 1;
    m_layer.m_useLighting = 0;
    m_layer.m_deferred = 0;

    // 9. The visible sky.
    if (m_renderSkybox && m_shader && m_box)
        AddVisibleSky(context, manager, *m_shader);

    // 10.
    if (!regenerate)
        return;

    // 11. The children and the image fill record into the node's layer only.
    RenderLayer* previousLayer = context.m_currentRenderLayer;
    RenderLayerTargetList previousTargets;
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        previousTargets.Add(context.m_renderLayerTargets.At(i));
    context.m_currentRenderLayer = &m_layer;
    context.m_renderLayerTargets.Clear();
    RenderLayerTarget own;
    own.m_layer = &m_layer;
    context.m_renderLayerTargets.Add(own);

    // 12. The image fill.
    if (m_shader && m_box && (source || changed) && imageBrightness > kImageThreshold)
        AddImageFill(context, manager, *m_shader, source);

    // 13. The children around the origin.
    const Core::Matrix4 world = m_world;
    m_world = Core::Matrix4();
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    Node::UpdateChildren(parent, sceneContext, sceneManager);

    // 14.
    m_world = world;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    context.m_currentRenderLayer = previousLayer;
    context.m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        context.m_renderLayerTargets.Add(previousTargets.At(i));
}

void SkyboxNode::AddVisibleSky(RenderContext& context, RenderManager& manager, BaseShader& effect)
{
    context.m_material.Reset();
    context.m_material.m_lit = 0;
    context.m_material.m_castsShadows = 0;
    context.m_material.m_alphaMode = 0;
    context.m_material.m_blendMode = 0;
    context.m_material.m_backfaceCullMode = 1;

    Core::Matrix4 world = m_world;
    if (m_lockToCamera && context.m_cameraNode) {
        const Core::Matrix4 cameraWorld = Core::Matrix4::Inverse(context.m_view);
        world.m[3][0] = cameraWorld.m[3][0];
        world.m[3][1] = cameraWorld.m[3][1];
        world.m[3][2] = cameraWorld.m[3][2];
    }
    context.m_world = world;
    context.UpdateWorldMatrices();

    Core::BaseNode* const previousNode = context.m_currentNode;
    context.m_currentNode = this;
    EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_box, &effect);
    context.m_currentNode = previousNode;
    if (drawcall) {
        const bool stereo = m_stereoscopic != 0;
        drawcall->m_ownerNode = this;
        drawcall->m_tag = kTagVisibleSky;
        drawcall->m_transparent = 0;
        drawcall->m_castsShadows = 0;
        drawcall->m_lit = 0;
        // The sky is always around the camera: no bounds test.
        drawcall->m_boundsTest = 0;
        drawcall->m_sortOffset = kSortOffset;
        drawcall->m_objectState.m_transform.m_world = world;
        drawcall->SetTextureObject("SKYBOXCUBEMAP", m_cubeMap);
        drawcall->SetTextureObject("SKYBOXRIGHTCUBEMAP", m_rightCubeMap);
        drawcall->SetFloat("SKYBOXBRIGHTNESS", m_brightness.GetValue());
        drawcall->SetFloat("SKYBOXSIZE", m_size.GetValue());
        drawcall->m_passTechniques[0].m_passId = 0;
        drawcall->m_passTechniques[0].m_technique =
            effect.GetTechniqueByName(stereo ? "RenderStereoSkybox" : "RenderSkybox");
        drawcall->m_passTechniques[1].m_passId = -5;
        drawcall->m_passTechniques[1].m_technique =
            effect.GetTechniqueByName(stereo ? "RenderStereoSkyboxGBuffer" : "RenderSkyboxGBuffer");
        drawcall->m_passTechniqueCount = 2;
    }
    context.m_world = m_world;
    context.UpdateWorldMatrices();
}

void SkyboxNode::AddImageFill(RenderContext& context, RenderManager& manager, BaseShader& effect,
                              Core::BaseTexture* source)
{
    Core::BaseNode* const previousNode = context.m_currentNode;
    context.m_currentNode = this;
    EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_box, &effect);
    context.m_currentNode = previousNode;
    if (!drawcall)
        return;
    drawcall->m_ownerNode = this;
    drawcall->m_tag = kTagImageFill;
    drawcall->m_objectState.m_transform.m_world = context.m_world;
    drawcall->SetTexture("DUALPARABOLOIDMAP",
                         m_blurredImage ? static_cast<Core::BaseTexture*>(m_blurredImage->GetTexture()) : source);
    drawcall->SetFloat("DUALPARABOLOIDBRIGHTNESS", m_imageBrightness.GetValue());
    Core::Matrix4 uvTransform(m_sourceScaleX.GetValue(), 0, 0, 0, 0, m_sourceScaleY.GetValue(), 0, 0, 0, 0, 1, 0, 0,
                              0, 0, 1);
    drawcall->SetMatrix("SKYBOXUVTRANSFORM", uvTransform);
    drawcall->SetFloat("SKYBOXSIZE", m_size.GetValue());
    // Drawn in pass 1 only; the job picks the technique.
    drawcall->m_passTechniques[0].m_passId = 1;
    drawcall->m_passTechniques[0].m_technique = nullptr;
    drawcall->m_passTechniqueCount = 1;
}

void SkyboxNode::BlurImage(RenderContext& context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = SkyboxShared::TargetCache();
    auto* image = dynamic_cast<D3D11::Texture*>(m_image);
    if (!image || !device || !cache) {
        GiveBackBlurredImage();
        return;
    }
    const int32_t edge = 2 * m_resolution;
    if (m_blurredImage && m_blurredImage->GetWidth() != static_cast<uint32_t>(edge))
        GiveBackBlurredImage();
    if (!m_blurredImage)
        m_blurredImage = cache->LockRenderTarget(edge, edge, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    BaseShader* effect = m_customShader ? m_customShader : m_defaultShader;
    if (!m_blurredImage || !effect || !m_quad)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("BlurDualParabaloid");
    D3D11::RenderTarget* targets[1] = {m_blurredImage};
    if (technique && device->PushRenderTargets(targets, 1, nullptr, false)) {
        if (D3D11::ShaderParam* param = effect->GetParameterBySemantic("DUALPARABOLOIDMAP"))
            param->SetTexture(image);
        SkyboxShared::SetFloat(*effect, "BLURAMOUNT", m_imageBlurAmount.GetValue());
        effect->SelectTechnique(technique);
        m_quad->Draw(context, *effect);
        device->PopRenderTargets();
    }
    m_lastImageBlurAmount = m_imageBlurAmount.GetValue();
}

// ---- the job ---------------------------------------------------------------------------------------

void SkyboxNode::ShowVisibleSky(RenderManager& manager, bool visible)
{
    for (uint32_t i = 0; i < manager.GetEffectDrawcallCount(); ++i) {
        EffectDrawcall* drawcall = manager.GetEffectDrawcallAt(i);
        if (drawcall && drawcall->m_ownerNode == this && drawcall->m_tag == kTagVisibleSky)
            drawcall->m_visible = visible ? 1 : 0;
    }
}

void SkyboxNode::RenderCubeMap(RenderContext& context, RenderManager& manager)
{
    if (context.AccumulatedSamples() != 0)
        return;
    BaseShader* effect = m_shader;

    // 1. Source scan: the last texture, the last active environment map's cube.
    Core::BaseTexture* source = nullptr;
    D3D11::TextureArray* sourceCube = nullptr;
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        if (Core::BaseTexture* texture = NodeInput::EvaluateTexture(m_imageInput, i, context))
            source = texture;
        if (SkyboxShared::g_sourceCubeQuery) {
            if (D3D11::TextureArray* cube = SkyboxShared::g_sourceCubeQuery(m_imageInput.GetNode(i), context))
                sourceCube = cube;
        }
    }
    if (!source)
        source = m_image;

    // 2. The image fill's source and technique.
    const char* fillTechnique = nullptr;
    if (sourceCube)
        fillTechnique = "FillSkyboxCubemap";
    else if (m_imageSourceMapping == kMappingDualParaboloid)
        fillTechnique = "FillSkyboxDualParabaloid";
    else if (m_imageSourceMapping == kMappingSpherical)
        fillTechnique = "FillSkyboxSpherical";
    else if (m_imageSourceMapping == kMappingEquirectangular)
        fillTechnique = "FillSkyboxEquirectangular";
    for (uint32_t i = 0; i < manager.GetEffectDrawcallCount(); ++i) {
        EffectDrawcall* drawcall = manager.GetEffectDrawcallAt(i);
        if (!drawcall || drawcall->m_ownerNode != this || drawcall->m_tag != kTagImageFill)
            continue;
        drawcall->SetTextureObject("SOURCECUBEMAP", sourceCube);
        drawcall->SetTexture("DUALPARABOLOIDMAP", m_blurredImage
                                                      ? static_cast<Core::BaseTexture*>(m_blurredImage->GetTexture())
                                                      : source);
        drawcall->m_passTechniques[0].m_technique =
            fillTechnique && drawcall->m_effect ? drawcall->m_effect->GetTechniqueByName(fillTechnique) : nullptr;
    }

    // 3. The faces see no multi-view set.
    MultiViewSet savedViews;
    MultiViewSet::Save(savedViews, context.m_activeMultiViewSet);
    context.m_activeMultiViewSet.Reset();

    // 4. One cube per eye; the sky never shows in its own cube.
    ShowVisibleSky(manager, false);
    const int32_t eyes = m_stereoscopic ? 2 : 1;
    for (int32_t eye = 0; eye < eyes; ++eye) {
        D3D11::TextureArray*& cube = eye == 0 ? m_cubeMap : m_rightCubeMap;
        if (!cube)
            cube = SkyboxShared::LockCube(m_resolution);
        if (!cube)
            continue;
        // The stereo image holds the first eye in its upper half, the second in its lower.
        for (uint32_t i = 0; i < manager.GetEffectDrawcallCount(); ++i) {
            EffectDrawcall* drawcall = manager.GetEffectDrawcallAt(i);
            if (!drawcall || drawcall->m_ownerNode != this || drawcall->m_tag != kTagImageFill)
                continue;
            drawcall->SetTextureObject("SKYBOXCUBEMAP", cube);
            drawcall->SetFloat("SKYBOXBRIGHTNESS", m_brightness.GetValue());
            drawcall->SetFloat("SKYBOXSIZE", m_size.GetValue());
            EffectDrawcallParameter& offset = drawcall->AddParameter("SKYBOXUVOFFSET", EffectDrawcallParameter::kFloat2);
            offset.m_values[0] = 0.0f;
            offset.m_values[1] = eye == 0 ? 0.0f : 0.5f;
            EffectDrawcallParameter& scale = drawcall->AddParameter("SKYBOXUVSCALE", EffectDrawcallParameter::kFloat2);
            scale.m_values[0] = 1.0f;
            scale.m_values[1] = m_stereoscopic ? 0.5f : 1.0f;
        }
        if (effect) {
            SkyboxShared::SetCube(*effect, "SKYBOXCUBEMAP", cube);
            SkyboxShared::SetFloat(*effect, "SKYBOXBRIGHTNESS", m_brightness.GetValue());
            SkyboxShared::SetFloat(*effect, "SKYBOXSIZE", m_size.GetValue());
            SkyboxShared::SetFloat2(*effect, "SKYBOXUVOFFSET", 0.0f, eye == 0 ? 0.0f : 0.5f);
            SkyboxShared::SetFloat2(*effect, "SKYBOXUVSCALE", 1.0f, m_stereoscopic ? 0.5f : 1.0f);
        }
        RenderEye(context, manager, cube, eye);
    }
    ShowVisibleSky(manager, true);

    // 5. The visible sky shows the fresh cubes.
    for (uint32_t i = 0; i < manager.GetEffectDrawcallCount(); ++i) {
        EffectDrawcall* drawcall = manager.GetEffectDrawcallAt(i);
        if (!drawcall || drawcall->m_ownerNode != this || drawcall->m_tag != kTagVisibleSky)
            continue;
        drawcall->SetTextureObject("SKYBOXCUBEMAP", m_cubeMap);
        drawcall->SetTextureObject("SKYBOXRIGHTCUBEMAP", m_rightCubeMap);
    }
    MultiViewSet::Restore(context.m_activeMultiViewSet, savedViews);
}

void SkyboxNode::RenderEye(RenderContext& context, RenderManager& manager, D3D11::TextureArray*& cube, int32_t)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = SkyboxShared::TargetCache();
    if (!device || !cache)
        return;
    Gpu::Context* gpu = device->GetDeviceContext();

    // 1. Saved camera; the node's world; the node's layer current.
    const Core::Matrix4 savedView = context.m_view;
    const Core::Matrix4 savedProjection = context.m_projection;
    Core::BaseNode* const savedCamera = context.m_cameraNode;
    const PixelRect savedOutput = context.m_outputRect;
    const PixelRect savedViewport = context.m_viewportRect;
    RenderLayer* const savedLayer = context.m_currentRenderLayer;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    context.m_cameraNode = nullptr;
    context.m_currentRenderLayer = &m_layer;

    // 2. Depth, clears, and the drawing target (a second cube when the result is blurred).
    const int32_t edge = static_cast<int32_t>(cube->GetWidth());
    D3D11::DepthStencil* depth = cache->LockDepthStencil(edge, edge, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    SkyboxShared::ClearCube(gpu, cube, context.m_backgroundColour);
    const float blurAmount = m_blurAmount.GetValue();
    D3D11::TextureArray* drawn = cube;
    if (blurAmount > kBlurThreshold) {
        drawn = SkyboxShared::LockCube(edge);
        SkyboxShared::ClearCube(gpu, drawn, context.m_backgroundColour);
        if (!drawn)
            drawn = cube;
    }

    // 3. and 4. Each face from the node's position.
    context.m_projection = FaceProjection();
    context.m_outputRect = context.m_viewportRect = PixelRect{0, 0, edge, edge};
    const auto& faces = drawn->GetSliceRenderTargets();
    for (int32_t k = 0; k < 6 && static_cast<uint32_t>(k) < faces.GetCount(); ++k) {
        D3D11::RenderTarget* face = *faces.At(static_cast<uint32_t>(k));
        if (!face)
            continue;
        if (depth && depth->GetView())
            gpu->ClearDepthStencilView(depth->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 1.0f, 0);
        D3D11::RenderTarget* targets[1] = {face};
        if (!device->PushRenderTargets(targets, 1, depth, false))
            continue;
        context.m_view = Core::Matrix4::Inverse(FaceRotation(k) * m_world);
        context.UpdateViewProjectionMatrices();
        manager.BuildBufferedDrawcallList(context, 0);
        manager.RenderBufferedDrawcalls(context, 0);
        manager.BuildBufferedDrawcallList(context, 1);
        manager.RenderBufferedDrawcalls(context, 1);
        device->PopRenderTargets();
    }

    // 5.
    context.m_cameraNode = savedCamera;
    context.m_view = savedView;
    context.m_projection = savedProjection;
    context.m_outputRect = savedOutput;
    context.m_viewportRect = savedViewport;
    context.UpdateViewProjectionMatrices();
    if (depth)
        cache->UnlockDepthStencil(depth);

    // 6. The blur of the drawn cube into all six faces of the eye's cube at once.
    if (drawn != cube) {
        D3D11::GPUTimer* timer = D3D11::GPUTimer::GetInstance();
        if (timer)
            timer->Begin("VariableBlurSkyboxCubemap", nullptr);
        BaseShader* effect = m_shader;
        D3D11::ShaderTechnique* technique = effect ? effect->GetTechniqueByName("VariableBlurCubemap") : nullptr;
        D3D11::RenderTarget* targets[1] = {cube->GetRenderTarget()};
        if (technique && m_quad && targets[0] && device->PushRenderTargets(targets, 1, nullptr, false)) {
            SkyboxShared::SetFloat(*effect, "BLURAMOUNT", blurAmount);
            SkyboxShared::SetCube(*effect, "SKYBOXCUBEMAP", drawn);
            effect->SelectTechnique(technique);
            m_quad->Draw(context, *effect);
            device->PopRenderTargets();
            SkyboxShared::SetCube(*effect, "SKYBOXCUBEMAP", nullptr);
        }
        if (timer)
            timer->End();
        SkyboxShared::GiveBack(drawn);
    }

    // 7.
    context.m_currentRenderLayer = savedLayer;
}

} // namespace Orvane::Fwd
