#include "fwd/EnvironmentMapNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/EnvmapTileApply.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyboxNode.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VideoSourceNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace EnvmapShared {

SharedBuiltInEffect<BaseShader> g_effect("EnvmapShader");
BaseGeometry* g_triangle = nullptr;
uint32_t g_triangleUsers = 0;

constexpr int32_t kGBufferPass = -5;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::ShaderParam* Param(BaseShader& shader, const char* semantic) { return shader.GetParameterBySemantic(semantic); }

void SetFloat(BaseShader& shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetFloat(value);
}

void SetInt(BaseShader& shader, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetInt(value);
}

void SetTexture(BaseShader& shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTexture(texture);
}

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetShaderResourceView(view);
}

void SetCube(BaseShader& shader, const char* semantic, D3D11::TextureArray* cube)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetTextureArray(cube);
}

void SetMatrix(BaseShader& shader, const char* semantic, const Core::Matrix4& m)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetMatrix(m);
}

void TimerBegin(const char* label, void* user)
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->Begin(label, user);
}

void TimerEnd()
{
    if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
        timer->End();
}

// Draws the triangle with the technique of that name; false when the effect lacks it.
bool DrawTechnique(RenderContext& context, BaseShader& shader, BaseGeometry* triangle, const char* name)
{
    D3D11::ShaderTechnique* technique = shader.GetTechniqueByName(name);
    if (!technique || !triangle)
        return false;
    shader.SelectTechnique(technique);
    triangle->Draw(context, shader);
    return true;
}

} // namespace EnvmapShared

// ---- jobs ----------------------------------------------------------------------------------

void EnvmapGenerateJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->Generate(context);
}

void EnvmapRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->Apply(context, renderManager);
}

// ---- node ----------------------------------------------------------------------------------

EnvironmentMapNode::EnvironmentMapNode()
{
    m_controllerInput.AddAcceptedType(Scenegraph::Node::kTypeId);
    DeclareImageInputTypes(m_imageInput);
    m_imageInput.AddAcceptedType(kTypeId);
    m_imageInput.AddAcceptedType(SkyboxNode::kTypeId);
    m_entry.m_node = this;
    SkyboxNode::SetSourceCubeQuery(&CubeForSkybox);
    m_generateJob = new EnvmapGenerateJob(this);
    m_renderJob = new EnvmapRenderJob(this);
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = EnvmapShared::g_effect.Acquire();
        if (!EnvmapShared::g_triangle)
            EnvmapShared::g_triangle = CreateFullScreenTriangle();
        if (EnvmapShared::g_triangle) {
            ++EnvmapShared::g_triangleUsers;
            m_triangle = EnvmapShared::g_triangle;
        }
        m_argumentGenerator = new D3D11::GenerateDrawCall();
    }
}

EnvironmentMapNode::~EnvironmentMapNode()
{
    ReleaseCube();
    m_generateJob->m_node = nullptr;
    m_renderJob->m_node = nullptr;
    m_generateJob->Release();
    m_renderJob->Release();
    if (m_triangle && --EnvmapShared::g_triangleUsers == 0) {
        EnvmapShared::g_triangle->Release();
        EnvmapShared::g_triangle = nullptr;
    }
    m_triangle = nullptr;
    if (m_argumentGenerator)
        m_argumentGenerator->Release();
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    EnvmapShared::g_effect.Release(m_defaultShader);
}

uint64_t EnvironmentMapNode::GetTypeId() const { return kTypeId; }

uint32_t EnvironmentMapNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_brightness);
    out.Add(&m_specularAmount);
    out.Add(&m_diffuseAmount);
    out.Add(&m_sampleQuality);
    out.Add(&m_maxInputBrightness);
    return out.GetCount();
}

uint32_t EnvironmentMapNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectsInput);
    out.Add(&m_controllerInput);
    out.Add(&m_imageInput);
    return Node::GetInputs(out);
}

void EnvironmentMapNode::ReleaseCube()
{
    if (m_cube)
        if (D3D11::RenderTargetCache* cache = EnvmapShared::Cache())
            cache->UnlockTextureArray(m_cube);
    m_cube = nullptr;
}

void EnvironmentMapNode::SetImage(D3D11::Texture* image)
{
    if (image == m_image)
        return;
    m_image = image;
    ReleaseCube();
}

void EnvironmentMapNode::SetImageSourceMapping(int32_t mapping)
{
    if (mapping == m_imageSourceMapping)
        return;
    m_imageSourceMapping = mapping;
    ReleaseCube();
}

D3D11::Texture* EnvironmentMapNode::GetOutputTexture() const
{
    if (Core::BaseTexture* texture = NodeInput::GetFirstTexture(m_imageInput))
        return static_cast<D3D11::Texture*>(texture);
    return m_image;
}

bool EnvironmentMapNode::IsConnectionActive(const Core::BaseNode* node, double time)
{
    const auto* base = dynamic_cast<const Scenegraph::BaseNode*>(node);
    return base && base->m_enabled && base->IsActiveAt(time - base->GetStartTime());
}

D3D11::TextureArray* EnvironmentMapNode::CubeForSkybox(Core::BaseNode* node, RenderContext& context)
{
    if (!node || !node->IsKindOf(kTypeId) || !IsConnectionActive(node, context.m_time))
        return nullptr;
    return static_cast<EnvironmentMapNode*>(node)->GetCube();
}

int32_t EnvironmentMapNode::ComputeGeneratePriority(double time) const
{
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_imageInput.GetNode(i);
        if (!IsConnectionActive(node, time))
            continue;
        if (node->IsKindOf(kTypeId) || dynamic_cast<EnvmapCubeSource*>(node))
            return EnvmapGenerateJob::kCubeSourcePriority;
    }
    return EnvmapGenerateJob::kPriority;
}

bool EnvironmentMapNode::IsActive(Scenegraph::RenderContext& sceneContext,
                                  Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return false;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    m_generateJob->m_priority = ComputeGeneratePriority(context.m_time);
    manager.AddPreRenderJob(context, m_generateJob);
    return true;
}

void EnvironmentMapNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);

    m_entry.m_world = m_world;
    m_entry.m_brightness = m_brightness.GetValue();
    m_entry.m_mode = m_applyMode == kRefraction ? 1 : 0;
    m_entry.m_node = this;
    context.m_envmaps.PushBack(&m_entry);

    m_generateJob->m_priority = ComputeGeneratePriority(context.m_time);
    manager.AddPreRenderJob(context, m_generateJob);
    if (RenderPass* pass = manager.FindRenderPass(EnvmapShared::kGBufferPass))
        pass->AddPostJob(context, m_renderJob);
}

bool EnvironmentMapNode::OnInactive()
{
    ReleaseCube();
    m_lastMaxInputBrightness = 0.0f;
    return true;
}

// ---- generation ------------------------------------------------------------------------------

uint32_t EnvironmentMapNode::BlurSampleCount(float sampleQuality)
{
    const float n = std::clamp(sampleQuality * 256.0f, static_cast<float>(kMinBlurSamples),
                               static_cast<float>(kMaxBlurSamples));
    return static_cast<uint32_t>(n);
}

uint32_t EnvironmentMapNode::BlurSampleCountSqrt(uint32_t samples)
{
    return std::max(4u, static_cast<uint32_t>(std::sqrt(static_cast<double>(samples))));
}

uint32_t EnvironmentMapNode::MipCount(uint32_t resolution)
{
    uint32_t count = 1;
    while (resolution >= 2) {
        resolution >>= 1;
        ++count;
    }
    return count;
}

void EnvironmentMapNode::GetBackgroundColour(const RenderContext& context, float colour[4])
{
    for (int c = 0; c < 4; ++c)
        colour[c] = 0.0f;
    const RenderLayer* layer = context.m_currentRenderLayer;
    if (!layer)
        return;
    for (int c = 0; c < 4; ++c)
        colour[c] = layer->m_backgroundColour[c];
    if (context.m_renderManager && context.m_renderManager->m_linearSpaceLighting)
        for (int c = 0; c < 3; ++c)
            colour[c] = std::pow(std::max(colour[c], 0.0f), 2.2f);
}

bool EnvironmentMapNode::HasSourceChanged(Core::BaseNode* node) const
{
    if (node->IsKindOf(VideoSourceNode::kTypeId)) {
        const auto* source = static_cast<VideoSourceNode*>(node);
        return source->HasNewFrame() && source->GetFrameTexture();
    }
    if (node->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
        // A processing step shows a new frame when its chain changed and it has an output.
        auto* processing = static_cast<VideoProcessingBaseNode*>(node);
        return processing->HasChanged() && processing->GetOutputTexture();
    }
    if (node->IsKindOf(BaseGeneratorNode::kTypeId)) {
        const auto* generator = static_cast<BaseGeneratorNode*>(node);
        return generator->m_outputUpdated && generator->GetOutputTexture();
    }
    if (node->IsKindOf(kTypeId))
        return static_cast<EnvironmentMapNode*>(node)->GetCube() != m_lastSourceCube;
    if (const auto* cubeSource = dynamic_cast<const EnvmapCubeSource*>(node))
        return cubeSource->IsEnvmapSourceDynamic() || cubeSource->GetEnvmapSourceCube() != m_lastSourceCube;
    return true;
}

D3D11::TextureArray* EnvironmentMapNode::FindSourceCube(double time) const
{
    D3D11::TextureArray* cube = nullptr;
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_imageInput.GetNode(i);
        if (!IsConnectionActive(node, time))
            continue;
        if (node->IsKindOf(kTypeId))
            cube = static_cast<EnvironmentMapNode*>(node)->GetCube();
        else if (const auto* cubeSource = dynamic_cast<const EnvmapCubeSource*>(node))
            cube = cubeSource->GetEnvmapSourceCube();
    }
    return cube;
}

void EnvironmentMapNode::Generate(RenderContext& context)
{
    if (!GetActiveShader())
        return;
    const uint32_t samples = BlurSampleCount(m_sampleQuality.GetValue());

    D3D11::Texture* source = nullptr;
    bool sourceChanged = false;
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        Core::BaseTexture* texture = NodeInput::EvaluateTexture(m_imageInput, i, context);
        Core::BaseNode* node = m_imageInput.GetNode(i);
        if (!IsConnectionActive(node, context.m_time))
            continue;
        const bool changed = HasSourceChanged(node);
        if (texture) {
            source = static_cast<D3D11::Texture*>(texture);
            if (source != m_lastSourceTexture || changed)
                sourceChanged = true;
        } else if (changed && (node->IsKindOf(kTypeId) || dynamic_cast<EnvmapCubeSource*>(node))) {
            // A cube source yields no 2D texture; its changed cube must rebuild ours all the
            // same, or the cube would keep the source's first (borrowed, since reused) cube.
            sourceChanged = true;
        }
    }

    float background[4];
    GetBackgroundColour(context, background);
    bool colourChanged = false;
    for (int c = 0; c < 3; ++c)
        if (std::fabs(background[c] - m_lastBackground[c]) > 0.0001f)
            colourChanged = true;

    const float maxInput = m_maxInputBrightness.GetValue();
    const bool rebuild = !m_cube || sourceChanged || samples != m_lastSamples || m_resolution != m_lastResolution ||
                         std::fabs(maxInput - m_lastMaxInputBrightness) > 0.01f || colourChanged ||
                         m_lastBuildFromChange;
    if (rebuild) {
        ReleaseCube();
        BuildCubeMap(context, samples, source);
    }
    m_lastBuildFromChange = sourceChanged ? 1 : 0;
}

void EnvironmentMapNode::BuildCubeMap(RenderContext& context, uint32_t samples, D3D11::Texture* source)
{
    using namespace EnvmapShared;
    BaseShader* shader = GetActiveShader();
    D3D11::RenderTargetCache* cache = Cache();
    if (!shader || !cache)
        return;
    ++m_buildCount;
    if (!source)
        source = m_image;

    uint32_t format = Gpu::FORMAT_R16G16B16A16_FLOAT;
    D3D11::RenderTarget* clamped = nullptr;
    if (source) {
        const Gpu::Texture2DDesc& desc = source->GetDesc();
        if (desc.Format == Gpu::FORMAT_R32G32B32A32_FLOAT)
            format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        clamped = cache->LockRenderTarget(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height),
                                          format, 1);
        SetTexture(*shader, "DEFERREDENVMAPTEXTURE", source);
        SetFloat(*shader, "MAXTEXTUREBRIGHTNESS", m_maxInputBrightness.GetValue());
        if (clamped && ComputePass::PushTarget(clamped)) {
            DrawTechnique(context, *shader, m_triangle, "LimitInputTexture");
            ComputePass::PopTarget();
        }
    }

    m_lastMaxInputBrightness = m_maxInputBrightness.GetValue();
    SetFloat(*shader, "BRIGHTNESS", m_brightness.GetValue());
    SetFloat(*shader, "ENVMAPSPECULARAMOUNT", m_specularAmount.GetValue());
    SetFloat(*shader, "ENVMAPDIFFUSEAMOUNT", m_diffuseAmount.GetValue());
    SetTexture(*shader, "DEFERREDENVMAPTEXTURE", clamped ? clamped->GetTexture() : nullptr);
    SetInt(*shader, "NUMBLURSAMPLES", static_cast<int32_t>(samples));
    SetInt(*shader, "NUMBLURSAMPLESQSRT", static_cast<int32_t>(BlurSampleCountSqrt(samples)));
    m_lastSamples = samples;
    m_lastResolution = m_resolution;

    D3D11::TextureArray* sourceCube = FindSourceCube(context.m_time);
    SetCube(*shader, "SOURCECUBEMAP", sourceCube);
    const bool flat = !source && !sourceCube;
    SetInt(*shader, "USEFLATCOLOUR", flat ? 1 : 0);

    float background[4];
    GetBackgroundColour(context, background);
    m_lastSourceTexture = source;
    m_lastSourceCube = sourceCube;
    for (int c = 0; c < 4; ++c)
        m_lastBackground[c] = background[c];

    const uint32_t resolution = static_cast<uint32_t>(std::max(m_resolution, 1));
    const uint32_t mips = MipCount(resolution);
    m_cube = cache->LockTextureArray(static_cast<int32_t>(resolution), static_cast<int32_t>(resolution), 6, format,
                                     format, true, mips, false, 0, 0);
    if (m_cube) {
        D3D11::RenderTarget* top = mips > 1 && m_cube->GetLevelRenderTargets().GetCount() > 0
                                       ? *m_cube->GetLevelRenderTargets().At(0)
                                       : m_cube->GetRenderTarget();
        const char* technique = flat                ? "RenderFlatColourToEnvmap"
                                : sourceCube        ? "RenderCubemapToEnvmap"
                                : m_imageSourceMapping == kDualParaboloid ? "RenderDualParabaloidToEnvmap"
                                : m_imageSourceMapping == kEquirectangular ? "RenderEquirectangularToEnvmap"
                                                                          : "RenderSphericalToEnvmap";
        if (flat)
            if (D3D11::ShaderParam* p = Param(*shader, "BACKGROUNDCOLOUR"))
                p->SetFloat4(background[0], background[1], background[2], background[3]);
        if (ComputePass::PushTarget(top)) {
            DrawTechnique(context, *shader, m_triangle, technique);
            ComputePass::PopTarget();
        }
    }
    SetTexture(*shader, "DEFERREDENVMAPTEXTURE", nullptr);
    SetCube(*shader, "SOURCECUBEMAP", nullptr);
    if (clamped)
        cache->UnlockRenderTarget(clamped);
    if (m_cube)
        PrefilterMips(context, samples, m_cube);
}

void EnvironmentMapNode::PrefilterMips(RenderContext& context, uint32_t, D3D11::TextureArray* cube)
{
    using namespace EnvmapShared;
    BaseShader* shader = GetActiveShader();
    if (!shader || !cube || !m_triangle)
        return;
    D3D11::ShaderTechnique* box = shader->GetTechniqueByName("BlurCubemapBoxFilter");
    D3D11::ShaderTechnique* blur = shader->GetTechniqueByName("BlurCubemap");
    if (!box || !blur)
        return;
    const uint32_t mips = cube->GetMipLevels();
    const auto& views = cube->GetLevelShaderViews();
    const auto& targets = cube->GetLevelRenderTargets();
    TimerBegin("PrefilterEnvmap", this);
    for (uint32_t i = 1; i < mips && i < targets.GetCount(); ++i) {
        const uint32_t sourceMip = std::min(i - 1, kMaxBlurSourceMip);
        SetView(*shader, "ENVMAPCUBEMAP", sourceMip < views.GetCount() ? *views.At(sourceMip) : nullptr);
        SetFloat(*shader, "ROUGHNESSLEVEL", static_cast<float>(i) / static_cast<float>(mips));
        shader->SelectTechnique(i <= 2 ? box : blur);
        if (ComputePass::PushTarget(*targets.At(i))) {
            m_triangle->Draw(context, *shader);
            ComputePass::PopTarget();
        }
    }
    SetView(*shader, "ENVMAPCUBEMAP", nullptr);
    TimerEnd();
}

// ---- application -----------------------------------------------------------------------------

uint32_t EnvironmentMapNode::ComputeObjectMask(const Core::NodeInput& objects, const RenderManager& renderManager)
{
    return EnvmapTiles::ComputeObjectMask(objects, renderManager);
}

void EnvironmentMapNode::Apply(RenderContext& context, RenderManager& renderManager)
{
    BaseShader* shader = GetActiveShader();
    if (!shader || !m_cube)
        return;
    const uint32_t mask = ComputeObjectMask(m_objectsInput, renderManager);
    for (uint32_t i = 0; i < renderManager.m_usedLayers.GetCount(); ++i) {
        RenderLayer* layer = *renderManager.m_usedLayers.At(i);
        if (layer && layer->m_colourBuffer && layer->m_normalBuffer)
            ApplyToLayer(context, renderManager, *layer, *shader, mask);
    }
}

void EnvironmentMapNode::ApplyToLayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer,
                                      BaseShader& shader, uint32_t objectMask)
{
    using namespace EnvmapShared;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    layer.BindBuffers(context, shader);

    if (D3D11::ShaderParam* p = Param(shader, "MATERIALPARAMETERSBUFFER"))
        p->SetStructuredBuffer(layer.m_materialParametersBuffer ? layer.m_materialParametersBuffer
                                                                : renderManager.GetMaterialParametersBuffer());
    if (D3D11::ShaderParam* p = Param(shader, "AFFECTINGOBJECTMASK"))
        p->SetUInt(objectMask);
    SetFloat(shader, "BRIGHTNESS", m_brightness.GetValue());
    SetFloat(shader, "ENVMAPSPECULARAMOUNT", m_specularAmount.GetValue());
    SetFloat(shader, "ENVMAPDIFFUSEAMOUNT", m_diffuseAmount.GetValue());
    SetTexture(shader, "DEFERREDENVMAPTEXTURE", m_image);
    SetCube(shader, "ENVMAPCUBEMAP", m_cube);
    SetFloat(shader, "ENVMAPSIZE", static_cast<float>(m_cube->GetWidth()));
    SetFloat(shader, "NUMENVMAPMIPS", static_cast<float>(m_cube->GetMipLevels()));

    Core::Matrix4 transform = m_world;
    for (uint32_t i = 0; i < m_controllerInput.GetConnectionCount(); ++i) {
        Core::BaseNode* controller = m_controllerInput.GetNode(i);
        if (IsConnectionActive(controller, context.m_time)) {
            transform = controller->m_world;
            break;
        }
    }
    SetMatrix(shader, "ENVMAPTRANSFORM", transform);
    Core::Matrix4 inverse;
    Core::MatrixInverse(inverse, transform, false);
    SetMatrix(shader, "INVENVMAPTRANSFORM", inverse);
    SetFloat(shader, "REFRACTIVESURFACETHICKNESS", m_refractiveSurfaceThickness);

    D3D11::StructuredBuffer* materialObjects = EnvmapTiles::BindMaterialObjects(shader, renderManager);
    TimerBegin("EnvironmentMap", this);
    // Another apply mode dispatches nothing after the analysis.
    const char* name = m_applyMode == kReflection      ? "ApplyEnvmapReflection"
                       : m_applyMode == kRefraction    ? "ApplyEnvmapRefraction"
                       : m_applyMode == kDirectMapping ? "ApplyEnvmapAsMapping"
                                                       : nullptr;
    EnvmapTiles::DispatchOverActiveTiles(context, shader, layer, m_argumentGenerator, m_dispatchArgs,
                                         name ? shader.GetTechniqueByName(name) : nullptr);
    TimerEnd();
    SetCube(shader, "ENVMAPCUBEMAP", nullptr);
    EnvmapTiles::ReleaseMaterialObjects(shader, materialObjects);
}

} // namespace Orvane::Fwd
