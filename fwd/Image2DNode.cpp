#include "fwd/Image2DNode.h"

#include "Core/System/Log.h"
#include "FXBase/Resource/PlaybackObject.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ColourRampNode.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Format.h"
#include "scenegraph/ColourCorrectModifierNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvane::Fwd {

namespace Image2DShared {

constexpr const char* kModule = "Image2DNode";

SharedBuiltInEffect<BaseShader> g_effect("Image2DShader");

// One shared geometry: the first user makes it, the last release clears the holder.
struct SharedGeometry {
    BaseGeometry* m_instance = nullptr;

    template <typename Make>
    BaseGeometry* Acquire(Make make)
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        m_instance = make();
        return m_instance;
    }
    void Release(BaseGeometry*& geometry)
    {
        if (!geometry)
            return;
        if (geometry == m_instance && geometry->GetRefCount() == 1)
            m_instance = nullptr;
        geometry->Release();
        geometry = nullptr;
    }
};

// One shared 1 x 1 RGBA8 texture of a fixed texel.
struct SharedTexel {
    uint32_t m_texel;
    D3D11::Texture* m_instance = nullptr;

    D3D11::Texture* Acquire()
    {
        if (m_instance) {
            m_instance->AddRef();
            return m_instance;
        }
        D3D11::Texture* texture = D3D11::Texture::CreateOneTexel(m_texel, Gpu::FORMAT_R8G8B8A8_UNORM);
        if (!texture)
            return nullptr;
        m_instance = texture;
        return texture;
    }
    void Release(D3D11::Texture*& texture)
    {
        if (!texture)
            return;
        if (texture == m_instance && texture->GetRefCount() == 1)
            m_instance = nullptr;
        texture->Release();
        texture = nullptr;
    }
};

SharedGeometry g_quad;
SharedGeometry g_disc;
SharedGeometry g_outline;
// Red in the low byte.
SharedTexel g_black{0xFF000000u};
SharedTexel g_white{0xFFFFFFFFu};
SharedTexel g_transparent{0x00000000u};

// The integer part (toward zero) of a value held inside [low, high]; NaN gives low.
int64_t ClampedTrunc(double value, int64_t low, int64_t high)
{
    if (std::isnan(value))
        return low;
    value = std::clamp(value, static_cast<double>(low), static_cast<double>(high));
    return static_cast<int64_t>(value);
}

int32_t ModFour(int32_t value)
{
    const int32_t r = value % 4;
    return r < 0 ? r + 4 : r;
}

void TextureSize(const Core::BaseTexture* texture, float& width, float& height)
{
    width = height = static_cast<float>(Image2DNode::kDefaultImageSize);
    const auto* d3d = dynamic_cast<const D3D11::Texture*>(texture);
    if (d3d && d3d->GetDesc().Width > 0 && d3d->GetDesc().Height > 0) {
        width = static_cast<float>(d3d->GetDesc().Width);
        height = static_cast<float>(d3d->GetDesc().Height);
    }
}

Core::Matrix4 WithoutTranslation(const Core::Matrix4& m)
{
    Core::Matrix4 r = m;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    return r;
}

// The point (x, y, 0) through the matrix, as a 2D point.
void TransformCorner(const Core::Matrix4& m, float x, float y, float& outX, float& outY)
{
    outX = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    outY = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
}

} // namespace Image2DShared

// ---------------------------------------------------------------------------------------
// The background job
// ---------------------------------------------------------------------------------------

void Image2DBackgroundRenderJob::Snapshot::Save(const RenderContext& context)
{
    RenderObjectState::Save(m_objectState, context);
    m_drawState = context.m_drawState;
    ObjectDeformContext::Assign(m_deformContext, context.m_objectDeformContext);
    m_material = context.m_material;
    m_secondMaterial = context.m_secondMaterial;
}

void Image2DBackgroundRenderJob::Snapshot::Restore(RenderContext& context) const
{
    RenderObjectState::Restore(context, m_objectState);
    context.m_drawState = m_drawState;
    ObjectDeformContext::Assign(context.m_objectDeformContext, m_deformContext);
    context.m_material = m_material;
    context.m_secondMaterial = m_secondMaterial;
}

void Image2DBackgroundRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->DrawBackground(context, renderManager, m_state);
}

// ---------------------------------------------------------------------------------------
// Construction and the node interface
// ---------------------------------------------------------------------------------------

Image2DNode::Image2DNode()
{
    m_colour.m_name = "Colour";
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
    // Beyond the image-producing kinds every image input takes, the video nodes, fields,
    // render-to-texture nodes, image file loaders and generators.
    for (ImageNodeInput* input : {&m_videoNodeInput, &m_alphaImageInput, &m_uvRemapImageInput}) {
        input->AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::VideoProcessingBaseNode"));
        input->AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::FieldNode"));
        input->AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::RenderToTextureNode"));
        input->AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::ImageFileLoaderNode"));
        input->AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::BaseGeneratorNode"));
    }
    m_colourCorrectionInput.AddAcceptedType(Scenegraph::ColourCorrectModifierNode::kPrime);
    m_colourCorrectionInput.AddAcceptedType(ColourRampNode::kPrime);
    AcquireSharedObjects();
}

Image2DNode::~Image2DNode()
{
    // A job still queued refers to the node no more.
    if (m_backgroundJob) {
        m_backgroundJob->m_node = nullptr;
        m_backgroundJob->Release();
        m_backgroundJob = nullptr;
    }
    Image2DShared::g_effect.Release(m_sharedEffect);
    Image2DShared::g_quad.Release(m_quad);
    Image2DShared::g_disc.Release(m_disc);
    Image2DShared::g_outline.Release(m_outline);
    Image2DShared::g_black.Release(m_blackTexture);
    Image2DShared::g_white.Release(m_whiteTexture);
    Image2DShared::g_transparent.Release(m_transparentTexture);
}

uint64_t Image2DNode::GetTypeId() const { return kTypeId; }

void Image2DNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when it is submitted.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_sharedEffect)
        m_sharedEffect = Image2DShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = Image2DShared::g_quad.Acquire([] { return CreateQuadGeometry(true, true, true); });
    if (!m_disc)
        m_disc = Image2DShared::g_disc.Acquire([] { return CreateDiscGeometry(10, 1.0f); });
    if (!m_outline)
        m_outline = Image2DShared::g_outline.Acquire([] { return CreateGridLinesGeometry(1, 1, 2); });
    if (!m_blackTexture)
        m_blackTexture = Image2DShared::g_black.Acquire();
    if (!m_whiteTexture)
        m_whiteTexture = Image2DShared::g_white.Acquire();
    if (!m_transparentTexture)
        m_transparentTexture = Image2DShared::g_transparent.Acquire();
}

uint32_t Image2DNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_videoNodeInput);
    out.Add(&m_alphaImageInput);
    out.Add(&m_uvRemapImageInput);
    out.Add(&m_colourCorrectionInput);
    return Node::GetInputs(out);
}

uint32_t Image2DNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_colourR, &m_colourG, &m_colourB, &m_colourA, static_cast<Scenegraph::Envelope*>(&m_colour), &m_alpha,
          &m_alphaSortBias, &m_frame, &m_uvOffsetX, &m_uvOffsetY, &m_uvScaleX, &m_uvScaleY, &m_frameRate,
          &m_frameOffset, &m_loopEndFrame, &m_cropLeft, &m_cropRight, &m_cropTop, &m_cropBottom})
        out.Add(envelope);
    return out.GetCount();
}

Core::BaseTexture* Image2DNode::GetImageTexture() const
{
    if (Core::BaseTexture* texture = NodeInput::GetFirstTexture(m_videoNodeInput))
        return texture;
    return m_imageTexture;
}

void Image2DNode::SetPlaybackObject(FXBase::PlaybackObject* object)
{
    m_imageTexture = nullptr;
    m_playbackObject = object;
    if (object)
        m_imageTexture = object->GetCurrentTexture();
}

D3D11::Texture* Image2DNode::GetDefaultTexture(int32_t noImageBehaviour) const
{
    switch (noImageBehaviour) {
    case kNoImageWhite:
        return m_whiteTexture;
    case kNoImageBlack:
        return m_blackTexture;
    default:
        return m_transparentTexture;
    }
}

Core::BaseTexture* Image2DNode::ImageOrDefault() const
{
    return m_imageTexture ? m_imageTexture : GetDefaultTexture(m_noImageBehaviour);
}

// ---------------------------------------------------------------------------------------
// Values of a frame
// ---------------------------------------------------------------------------------------

uint32_t Image2DNode::SamplerIndex(int32_t wrapU, int32_t wrapV, int32_t filter)
{
    const int32_t u = Image2DShared::ModFour(wrapU);
    const int32_t v = Image2DShared::ModFour(wrapV);
    return static_cast<uint32_t>((u + v * 4) * 3 + std::clamp(filter, 0, 2));
}

uint32_t Image2DNode::ClampBlendMode(int32_t mode)
{
    return static_cast<uint32_t>(std::clamp(mode, 0, static_cast<int32_t>(RenderManager::kBlendModeCount) - 1));
}

const char* Image2DNode::TechniqueName(bool uvRemap, bool uvRemapFiltering, bool background)
{
    if (uvRemap) {
        if (uvRemapFiltering)
            return background ? "AlphaUvRemapBackground" : "AlphaUvRemap";
        return background ? "AlphaUvRemapNoFilterBackground" : "AlphaUvRemapNoFilter";
    }
    return background ? "AlphaBackground" : "Alpha";
}

double Image2DNode::FrameAt(double time) const
{
    return static_cast<double>(m_frameRate.GetValue()) * time + static_cast<double>(m_frameOffset.GetValue());
}

Image2DNode::UVTransform Image2DNode::ComputeUVTransform(double time)
{
    UVTransform uv;
    if (m_textureAnimation) {
        // Frame numbers are clamped before they become integers, and the cell count is a
        // 64-bit product, so neither can overflow.
        const int64_t n =
            Image2DShared::ClampedTrunc(FrameAt(time), 0, std::numeric_limits<int32_t>::max());
        m_framesX = std::max(m_framesX, 1);
        m_framesY = std::max(m_framesY, 1);
        const int64_t columns = m_framesX;
        const int64_t rows = m_framesY;
        int64_t count = std::max<int64_t>(1, columns * rows);
        if (static_cast<double>(count) > static_cast<double>(m_loopEndFrame.GetValue()))
            count = std::max<int64_t>(
                1, Image2DShared::ClampedTrunc(m_loopEndFrame.GetValue(), 0, std::numeric_limits<int32_t>::max()));
        const int64_t i = n % count;
        uv.m_scale[0] = 1.0f / static_cast<float>(columns);
        uv.m_scale[1] = 1.0f / static_cast<float>(rows);
        uv.m_offset[0] = static_cast<float>(i % columns) / static_cast<float>(columns);
        uv.m_offset[1] = static_cast<float>(i / columns) / static_cast<float>(rows);
    }
    uv.m_scale[0] *= m_uvScaleX.GetValue();
    uv.m_scale[1] *= m_uvScaleY.GetValue();
    uv.m_offset[0] += m_uvOffsetX.GetValue();
    uv.m_offset[1] += m_uvOffsetY.GetValue();
    return uv;
}

Image2DNode::AspectFit Image2DNode::ComputeAspectFit(const Core::BaseTexture* image) const
{
    AspectFit fit;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device) {
        ORV_FAIL(Image2DShared::kModule);
        return fit;
    }
    const Gpu::Viewport& viewport = device->GetViewport();
    const float W = viewport.Width;
    const float H = viewport.Height;
    // An empty viewport has no aspect to fit to.
    if (!(W > 0.0f) || !(H > 0.0f))
        return fit;
    float w = 0.0f;
    float h = 0.0f;
    Image2DShared::TextureSize(image, w, h);
    const float r = H / W;
    const bool before = m_applyAspectBeforeRotation != 0;
    if (m_aspectMode == kAspectDisabled) {
        if (before) {
            fit.m_b = Core::Matrix4::Scaling(1.0f / r, 1.0f, 1.0f);
            fit.m_a = Core::Matrix4::Scaling(r, 1.0f, 1.0f);
        }
        return fit;
    }
    float sx = before ? w / h : (w / h) / (W / H);
    float sy = before ? h / w : (h / w) / r;
    const auto scaleX = [&] { sy = 1.0f; };
    const auto scaleY = [&] { sx = 1.0f; };
    switch (m_aspectMode) {
    case kAspectScaleX:
        scaleX();
        break;
    case kAspectScaleY:
        scaleY();
        break;
    case kAspectLarger:
        w >= h ? scaleX() : scaleY();
        break;
    case kAspectSmaller:
        h < w ? scaleY() : scaleX();
        break;
    case kAspectAuto:
        sx < 1.0f ? scaleX() : scaleY();
        break;
    default:
        sx = sy = 1.0f;
        break;
    }
    if (before) {
        fit.m_b = Core::Matrix4::Scaling(sx, sy, 1.0f);
        fit.m_a = Core::Matrix4::Scaling(r, 1.0f, 1.0f);
    } else {
        fit.m_a = Core::Matrix4::Scaling(sx, sy, 1.0f);
    }
    return fit;
}

void Image2DNode::ComposeFinalWorld()
{
    m_rotationPart = Image2DShared::WithoutTranslation(m_world);
    if (!m_applyAspectBeforeRotation) {
        m_finalWorld = m_aspectA * m_world;
        return;
    }
    // Shaped to its own aspect and rotated in square units, then squeezed to the screen's
    // aspect, so a rotation does not shear the image.
    m_finalWorld = m_aspectB * m_rotationPart * m_aspectA;
    m_finalWorld.m[3][0] = m_world.m[3][0];
    m_finalWorld.m[3][1] = m_world.m[3][1];
    m_finalWorld.m[3][2] = m_world.m[3][2];
}

const Core::Matrix4& Image2DNode::ComputeImageWorldMatrix(const Core::BaseTexture* image)
{
    const AspectFit fit = ComputeAspectFit(image);
    m_aspectA = fit.m_a;
    m_aspectB = fit.m_b;
    ComposeFinalWorld();
    return m_finalWorld;
}

void Image2DNode::UpdateWorldMatrices()
{
    Scenegraph::RenderContext context;
    EvaluateEnvelopes(context, 0.0, 0);
    ComputeTransform(context, nullptr);
    ComposeFinalWorld();
}

int32_t Image2DNode::HitTestCorner(float x, float y) const
{
    static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        float cx = 0.0f;
        float cy = 0.0f;
        Image2DShared::TransformCorner(m_finalWorld, kCorners[i][0], kCorners[i][1], cx, cy);
        const float distance = std::hypot(cx - x, cy - y);
        if (!(distance <= kCornerPickDistance))
            continue;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void Image2DNode::ApplyColourCorrection(RenderContext& context, float colour[4], Core::Matrix4& matrix)
{
    for (uint32_t i = 0; i < m_colourCorrectionInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_colourCorrectionInput.GetNode(i);
        auto* sceneNode = dynamic_cast<Scenegraph::BaseNode*>(node);
        if (!sceneNode || !sceneNode->m_enabled || !node->IsActiveAt(context.m_time - node->GetStartTime()))
            continue;
        if (node->IsKindOf(Scenegraph::ColourCorrectModifierNode::kTypeId)) {
            matrix = matrix * static_cast<Scenegraph::ColourCorrectModifierNode*>(node)->GetColourMatrix();
        } else if (node->IsKindOf(ColourRampNode::kTypeId)) {
            static_cast<ColourRampNode*>(node)->GetCurrentColour(colour, context);
            colour[3] *= m_alpha.GetValue();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Submission and drawing
// ---------------------------------------------------------------------------------------

void Image2DNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    AcquireSharedObjects();
    BaseShader* effect = m_customEffect ? m_customEffect : m_sharedEffect;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!effect || !context.m_visibleSwitch || !ImageOrDefault() || !m_quad)
        return;

    using Material = OrvaneResource::MaterialDescription;
    Material& material = context.m_material;
    material.Reset();
    if (m_playbackObject) {
        m_playbackObject->AdvanceToFrame(static_cast<float>(FrameAt(context.m_time)), m_frameRate.GetValue(),
                                         context.m_deltaTime, true);
        m_imageTexture = m_playbackObject->GetCurrentTexture();
    }

    Core::BaseTexture* alpha = NodeInput::GetFirstTexture(m_alphaImageInput);
    if (!alpha)
        alpha = m_defaultAlphaTexture;
    Core::BaseTexture* image = NodeInput::GetFirstTexture(m_videoNodeInput);
    if (!image)
        image = ImageOrDefault();
    Core::BaseTexture* uvRemap = NodeInput::GetFirstTexture(m_uvRemapImageInput);
    if (!uvRemap)
        uvRemap = m_defaultUVRemapTexture;
    if (!image)
        return;

    const UVTransform uv = ComputeUVTransform(context.m_time);

    float crop[4] = {m_cropLeft.GetValue(), m_cropRight.GetValue(), m_cropTop.GetValue(), m_cropBottom.GetValue()};
    if (m_cropInPixels) {
        float w = 0.0f;
        float h = 0.0f;
        Image2DShared::TextureSize(image, w, h);
        crop[0] /= w;
        crop[1] /= w;
        crop[2] /= h;
        crop[3] /= h;
    }
    std::copy(crop, crop + 4, m_lastUVCrop);

    context.m_world = ComputeImageWorldMatrix(image);
    context.m_previousWorld = context.m_world;
    context.UpdateWorldMatrices();

    float colour[4] = {m_colourR.GetValue(), m_colourG.GetValue(), m_colourB.GetValue(), m_colourA.GetValue()};
    Core::Matrix4 colourMatrix;
    ApplyColourCorrection(context, colour, colourMatrix);
    const float alphaValue = m_alpha.GetValue();
    colour[3] *= alphaValue;
    // Screen and pre-multiplied blending take the colour pre-multiplied.
    if (m_blendMode == 7 || m_blendMode == 9)
        for (int c = 0; c < 3; ++c)
            colour[c] *= alphaValue;

    std::copy(colour, colour + 4, material.m_colour);
    material.m_textures[Material::kColourTexture] = {image, &m_videoNodeInput};
    material.m_textures[Material::kAlphaMap] = {alpha, &m_alphaImageInput};
    material.m_textures[Material::kUVRemapTexture] = {uvRemap, &m_uvRemapImageInput};
    material.m_colourCorrection = colourMatrix;
    material.m_blendMode = m_blendMode;
    material.m_textureFilterMode = m_textureFilterMode;
    material.m_textureWrapModeU = m_wrapModeU;
    material.m_textureWrapModeV = m_wrapModeV;
    material.m_uvRemapFiltering = m_uvRemapFiltering;
    std::copy(uv.m_scale, uv.m_scale + 2, material.m_uvScale);
    std::copy(uv.m_offset, uv.m_offset + 2, material.m_uvOffset);
    std::copy(crop, crop + 4, material.m_uvCrop);
    material.m_backfaceCullMode = 0;

    if (m_backgroundMode == kLayerBackground) {
        if (!m_backgroundJob)
            m_backgroundJob = new Image2DBackgroundRenderJob(this);
        m_backgroundJob->m_state.Save(context);
        manager.GetRenderPass(1)->AddPostJob(context, m_backgroundJob);
    } else if (EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, m_quad, effect)) {
        const bool background = m_backgroundMode != kForeground;
        drawcall->m_ownerNode = this;
        // A blended overlay of the view: drawn in the alpha pass, never into the G-buffer,
        // and placed in screen units, so the camera's frustum does not apply to it.
        drawcall->m_transparent = 1;
        drawcall->m_boundsTest = 0;
        drawcall->m_sortOffset = m_alphaSortBias.GetValue() + (background ? kBackgroundSortKey : 0.0f);
        drawcall->m_techniqueName = TechniqueName(uvRemap != nullptr, m_uvRemapFiltering != 0, background);
        drawcall->SetInt("ALPHAIMAGEENABLED", alpha ? 1 : 0);
        drawcall->SetInt("LINEARSPACELIGHTING", manager.m_linearSpaceLighting);
    }
    ++context.m_drawCounter;
}

void Image2DNode::DrawBackground(RenderContext& context, RenderManager& manager,
                                 const Image2DBackgroundRenderJob::Snapshot& snapshot)
{
    snapshot.Restore(context);
    context.m_currentNode = this;
    context.UpdateWorldMatrices();
    BaseShader* effect = m_customEffect ? m_customEffect : m_sharedEffect;
    if (!effect || !m_quad)
        return;
    using Material = OrvaneResource::MaterialDescription;
    const Material& material = context.m_material;
    const bool uvRemap = material.m_textures[Material::kUVRemapTexture].m_texture != nullptr;
    D3D11::ShaderTechnique* technique =
        effect->GetTechniqueByName(TechniqueName(uvRemap, material.m_uvRemapFiltering != 0, false));
    ORV_ASSERT(Image2DShared::kModule, technique != 0);
    if (!technique)
        return;
    effect->SelectTechnique(technique);
    if (D3D11::ShaderParam* p = effect->GetParameterByName("CurrentBlendState"))
        p->SetBlendState(manager.GetBlendState(ClampBlendMode(material.m_blendMode)));
    const int32_t wrapU = material.m_textureWrapModeU;
    const int32_t wrapV = material.m_textureWrapModeV;
    if (D3D11::ShaderParam* p = effect->GetParameterByName("CurrentColourTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndex(wrapU, wrapV, material.m_textureFilterMode)));
    if (D3D11::ShaderParam* p = effect->GetParameterByName("CurrentUVRemapTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndex(wrapU, wrapV, material.m_uvRemapFiltering)));
    if (D3D11::ShaderParam* p = effect->GetParameterByName("CurrentDiffuseTextureSampler"))
        p->SetSampler(manager.GetSamplerState(SamplerIndex(wrapU, wrapV, material.m_diffuseTextureFilterMode)));
    if (D3D11::ShaderParam* p = effect->GetParameterByName("CurrentRasterState")) {
        const bool mirrored = (context.m_drawState.m_switches[DrawStateSwitch::kMirror] != 0) !=
                              (material.m_flipPolygons != 0);
        Gpu::RasterizerState* state =
            manager.GetRasterState(static_cast<uint32_t>(std::clamp(material.m_backfaceCullMode, 0, 2)), mirrored);
        if (manager.m_wireframe || material.m_wireframe)
            state = manager.GetWireframeRasterState();
        p->SetRasterizerState(state);
    }
    const bool alpha = material.m_textures[Material::kAlphaMap].m_texture != nullptr;
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("ALPHAIMAGEENABLED"))
        p->SetInt(alpha ? 1 : 0);
    if (D3D11::ShaderParam* p = effect->GetParameterBySemantic("LINEARSPACELIGHTING"))
        p->SetInt(manager.m_linearSpaceLighting);
    m_quad->Draw(context, *effect);
}

void Image2DNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    AcquireSharedObjects();
    BaseShader* effect = m_sharedEffect;
    if (!effect || !m_outline || !m_disc)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("DrawLines");
    if (!technique)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    effect->SelectTechnique(technique);
    D3D11::ShaderParam* colourParam = effect->GetParameterBySemantic("EDITORCOLOUR");
    const auto draw = [&](BaseGeometry& geometry, const Core::Matrix4& world, const float colour[4]) {
        if (colourParam)
            colourParam->SetFloat4(colour[0], colour[1], colour[2], colour[3]);
        context.m_world = world;
        context.UpdateWorldMatrices();
        geometry.Draw(context, *effect);
    };

    // The crop rectangle: the square -1..1 moved onto the crop's part of the image (crop
    // values are texture coordinates, v downward).
    const float* crop = m_lastUVCrop;
    Core::Matrix4 cropMatrix = Core::Matrix4::Scaling(crop[1] - crop[0], crop[3] - crop[2], 1.0f);
    cropMatrix.SetTranslation(crop[0] + crop[1] - 1.0f, 1.0f - (crop[2] + crop[3]), 0.0f);
    const float cropColour[4] = {m_editorColour[0], m_editorColour[2], m_editorColour[1], m_editorColour[3] * 0.75f};
    draw(*m_outline, cropMatrix * m_finalWorld, cropColour);
    draw(*m_outline, m_finalWorld, m_editorColour);

    // Corner discs, round on the screen: the shorter side keeps the radius.
    float sx = 1.0f;
    float sy = 1.0f;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance()) {
        const Gpu::Viewport& viewport = device->GetViewport();
        if (viewport.Width > viewport.Height && viewport.Width > 0.0f)
            sx = viewport.Height / viewport.Width;
        else if (viewport.Height > 0.0f)
            sy = viewport.Width / viewport.Height;
    }
    static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        float cx = 0.0f;
        float cy = 0.0f;
        Image2DShared::TransformCorner(m_finalWorld, kCorners[i][0], kCorners[i][1], cx, cy);
        const float radius = i == m_selectedCorner ? 0.008f : 0.005f;
        Core::Matrix4 disc = Core::Matrix4::Scaling(radius * sx, radius * sy, 1.0f);
        disc.SetTranslation(cx, cy, 0.0f);
        draw(*m_disc, disc, m_editorColour);
    }
}

} // namespace Orvane::Fwd
