#include "fwd/ImagePlaneNode.h"

#include "FXBase/Resource/PlaybackObject.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Orvane::Fwd {

namespace ImagePlaneShared {

// The quad, its five immutable buffers and the three 1 x 1 fallbacks, shared by every
// plane: made by the first, destroyed with the last user and then made again on demand.
struct Shared {
    uint32_t m_users = 0;
    BaseGeometry* m_quad = nullptr;
    ImagePlaneNode::SharedBuffers m_buffers;
    D3D11::Texture* m_white = nullptr;
    D3D11::Texture* m_black = nullptr;
    D3D11::Texture* m_transparent = nullptr;
};
Shared g_shared;

template <typename T>
void ReleaseOne(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

void ReleaseAll()
{
    ReleaseOne(g_shared.m_quad);
    ReleaseOne(g_shared.m_buffers.m_positions);
    ReleaseOne(g_shared.m_buffers.m_cornerNormals);
    ReleaseOne(g_shared.m_buffers.m_cornerUVs);
    ReleaseOne(g_shared.m_buffers.m_vertexUVs);
    ReleaseOne(g_shared.m_buffers.m_indices);
    ReleaseOne(g_shared.m_white);
    ReleaseOne(g_shared.m_black);
    ReleaseOne(g_shared.m_transparent);
}

D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

D3D11::Texture* MakeTexel(uint32_t texel)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromDesc(desc, &texel, 4, 0)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void Acquire()
{
    if (g_shared.m_users++ > 0)
        return;
    auto* quad = new BaseGeometry();
    quad->m_vertexCount = 6;
    quad->m_primitiveCount = 2;
    const float boundsMin[3] = {-1.0f, -1.0f, -0.01f};
    const float boundsMax[3] = {1.0f, 1.0f, 0.01f};
    std::copy(boundsMin, boundsMin + 3, quad->m_boundsMin);
    std::copy(boundsMax, boundsMax + 3, quad->m_boundsMax);
    g_shared.m_quad = quad;

    const float positions[4][4] = {{-1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 1, 0, 0}, {1, -1, 0, 0}};
    float normals[6][4];
    for (auto& n : normals) {
        n[0] = 0.0f;
        n[1] = 0.0f;
        n[2] = -1.0f;
        n[3] = 0.0f;
    }
    const float cornerUVs[6][2] = {{1, 0}, {0, 1}, {0, 0}, {1, 1}, {0, 1}, {1, 0}};
    const float vertexUVs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const uint32_t indices[6] = {2, 1, 0, 3, 1, 2};
    g_shared.m_buffers.m_positions = MakeBuffer(4, 16, positions);
    g_shared.m_buffers.m_cornerNormals = MakeBuffer(6, 16, normals);
    g_shared.m_buffers.m_cornerUVs = MakeBuffer(6, 8, cornerUVs);
    g_shared.m_buffers.m_vertexUVs = MakeBuffer(4, 8, vertexUVs);
    g_shared.m_buffers.m_indices = MakeBuffer(6, 4, indices);
    g_shared.m_white = MakeTexel(0xFFFFFFFFu);
    g_shared.m_black = MakeTexel(0xFF000000u);
    g_shared.m_transparent = MakeTexel(0x00000000u);
}

void Release()
{
    if (g_shared.m_users > 0 && --g_shared.m_users == 0)
        ReleaseAll();
}

} // namespace ImagePlaneShared

ImagePlaneNode::ImagePlaneNode()
{
    m_colour.m_name = "Colour";
    m_colour.SetChannelEnvelopes(&m_colourR, &m_colourG, &m_colourB, &m_colourA);
    m_videoNodeInput.AddAcceptedType(1);
    for (ImageNodeInput* input : {&m_videoNodeInput, &m_alphaImageInput, &m_uvRemapImageInput})
        DeclareImageInputTypes(*input);
    AcquireObjectUberShader(m_defaultShader);
    ImagePlaneShared::Acquire();
    m_holdsShared = true;
}

ImagePlaneNode::~ImagePlaneNode()
{
    if (m_holdsShared)
        ImagePlaneShared::Release();
    ReleaseObjectUberShader(m_defaultShader);
}

uint64_t ImagePlaneNode::GetTypeId() const { return kTypeId; }

BaseGeometry* ImagePlaneNode::GetSharedQuad() { return ImagePlaneShared::g_shared.m_quad; }

const ImagePlaneNode::SharedBuffers& ImagePlaneNode::GetSharedBuffers() { return ImagePlaneShared::g_shared.m_buffers; }

uint32_t ImagePlaneNode::GetSharedObjectCount()
{
    const ImagePlaneShared::Shared& s = ImagePlaneShared::g_shared;
    const void* objects[] = {s.m_quad,
                             s.m_buffers.m_positions,
                             s.m_buffers.m_cornerNormals,
                             s.m_buffers.m_cornerUVs,
                             s.m_buffers.m_vertexUVs,
                             s.m_buffers.m_indices,
                             s.m_white,
                             s.m_black,
                             s.m_transparent};
    uint32_t count = 0;
    for (const void* object : objects)
        count += object ? 1u : 0u;
    return count;
}

uint32_t ImagePlaneNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_videoNodeInput);
    out.Add(&m_alphaImageInput);
    out.Add(&m_uvRemapImageInput);
    return Node::GetInputs(out);
}

uint32_t ImagePlaneNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_colourR,      &m_colourG,      &m_colourB,       &m_colourA,       static_cast<Scenegraph::Envelope*>(&m_colour),
          &m_alpha,        &m_alphaSortBias, &m_frame,        &m_uvOffsetX,     &m_uvOffsetY,
          &m_uvScaleX,     &m_uvScaleY,     &m_textureMipBias, &m_displacement, &m_roughness,
          &m_specularity,  &m_luminosity,   &m_metallicness,  &m_frameRate,     &m_frameOffset,
          &m_loopEndFrame, &m_cropLeft,     &m_cropRight,     &m_cropTop,       &m_cropBottom,
          &m_visible,      &m_seenByRays})
        out.Add(envelope);
    return out.GetCount();
}

void ImagePlaneNode::SetImage(FXBase::PlaybackObject* object)
{
    m_texture = nullptr;
    m_playbackObject = object;
    if (object)
        m_texture = object->GetCurrentTexture();
}

Core::BaseTexture* ImagePlaneNode::GetTexture() const
{
    if (Core::BaseTexture* texture = NodeInput::GetFirstTexture(m_videoNodeInput))
        return texture;
    return m_texture;
}

Scenegraph::BaseNode* ImagePlaneNode::GetVideoProcessingSource() const
{
    for (uint32_t i = 0; i < m_videoNodeInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_videoNodeInput.GetNode(i);
        if (!node || !node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            continue;
        auto* source = static_cast<VideoProcessingBaseNode*>(node);
        if (source->m_enabled && source->GetOutputTexture())
            return source;
    }
    return nullptr;
}

Core::Matrix4 ImagePlaneNode::GetAspectMatrix(Core::BaseTexture* texture) const
{
    auto* image = dynamic_cast<D3D11::Texture*>(texture);
    if (m_aspectMode == 0 || !image)
        return Core::Matrix4();
    const uint32_t width = image->GetDesc().Width;
    const uint32_t height = image->GetDesc().Height;
    if (width == 0 || height == 0)
        return Core::Matrix4();
    const float a = static_cast<float>(width) / static_cast<float>(height);
    float sx = 1.0f;
    float sy = 1.0f;
    switch (m_aspectMode) {
    case 1:
        sx = a;
        break;
    case 2:
        sy = 1.0f / a;
        break;
    case 3:
        if (width < height)
            sy = 1.0f / a;
        else
            sx = a;
        break;
    case 4:
        if (height < width)
            sy = 1.0f / a;
        else
            sx = a;
        break;
    default:
        break;
    }
    return Core::Matrix4::Scaling(sx, sy, 1.0f);
}

D3D11::Texture* ImagePlaneNode::GetFallbackTexture() const
{
    switch (m_noImageBehaviour) {
    case 1:
        return ImagePlaneShared::g_shared.m_black;
    case 2:
        return ImagePlaneShared::g_shared.m_transparent;
    default:
        return ImagePlaneShared::g_shared.m_white;
    }
}

int32_t ImagePlaneNode::FrameFromTime(double frameTime)
{
    // Held inside the int range before the conversion: a large time would overflow it.
    if (std::isnan(frameTime))
        return 0;
    frameTime = std::clamp(frameTime, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int32_t>(frameTime);
}

ImagePlaneNode::SpriteCell ImagePlaneNode::ComputeSpriteCell(double frameTime, int32_t framesX, int32_t framesY,
                                                            float loopEndFrame)
{
    SpriteCell cell;
    cell.m_framesX = std::max(1, framesX);
    cell.m_framesY = std::max(1, framesY);
    int32_t t = FrameFromTime(frameTime);
    if (t < 1)
        t = 0;
    const int64_t cells = std::max<int64_t>(1, static_cast<int64_t>(cell.m_framesX) * cell.m_framesY);
    int64_t c = cells;
    if (static_cast<float>(cells) > loopEndFrame)
        c = std::max<int64_t>(1, FrameFromTime(loopEndFrame));
    const int64_t k = t % c;
    cell.m_scale[0] = 1.0f / static_cast<float>(cell.m_framesX);
    cell.m_scale[1] = 1.0f / static_cast<float>(cell.m_framesY);
    cell.m_offset[0] = static_cast<float>(k % cell.m_framesX) / static_cast<float>(cell.m_framesX);
    cell.m_offset[1] = static_cast<float>(k / cell.m_framesX) / static_cast<float>(cell.m_framesY);
    return cell;
}

int32_t ImagePlaneNode::TranslateBlendFunction(int32_t blendFunction)
{
    switch (blendFunction) {
    case 3:
        return 0;
    case 4:
    case 5:
    case 6:
    case 7:
        return blendFunction;
    case 8:
        return 11;
    default:
        return blendFunction + 1;
    }
}

void ImagePlaneNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    Shader* uberShader = m_customShader ? m_customShader : m_defaultShader;

    OrvaneResource::MaterialDescription& material = context.m_material;
    material.Reset();
    D3D11::Texture* fallback = GetFallbackTexture();
    if (!uberShader || !context.m_visibleSwitch)
        return;
    Core::BaseTexture* image = m_texture ? m_texture : fallback;
    if (!image || !GetSharedQuad())
        return;

    const double frameTime =
        static_cast<double>(m_frameRate.GetValue()) * context.m_time + static_cast<double>(m_frameOffset.GetValue());
    if (m_playbackObject) {
        m_playbackObject->AdvanceToFrame(static_cast<float>(frameTime), m_frameRate.GetValue(), context.m_deltaTime,
                                         true);
        m_texture = m_playbackObject->GetCurrentTexture();
        image = m_texture ? m_texture : fallback;
    }

    Core::BaseTexture* video = NodeInput::GetFirstTexture(m_videoNodeInput);
    Core::BaseTexture* alpha = NodeInput::GetFirstTexture(m_alphaImageInput);
    Core::BaseTexture* remap = NodeInput::GetFirstTexture(m_uvRemapImageInput);

    context.m_drawState.Reset();
    material.m_uvScale[0] = material.m_uvScale[1] = 1.0f;
    material.m_uvOffset[0] = material.m_uvOffset[1] = 0.0f;
    material.m_diffuseUvScale[0] = material.m_diffuseUvScale[1] = 1.0f;
    material.m_diffuseUvOffset[0] = material.m_diffuseUvOffset[1] = 0.0f;

    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    if (m_textureAnimationPage) {
        const SpriteCell cell = ComputeSpriteCell(frameTime, m_framesX, m_framesY, m_loopEndFrame.GetValue());
        m_framesX = cell.m_framesX;
        m_framesY = cell.m_framesY;
        scale[0] = cell.m_scale[0];
        scale[1] = cell.m_scale[1];
        offset[0] = cell.m_offset[0];
        offset[1] = cell.m_offset[1];
    }
    material.m_uvOffset[0] = scale[0] * m_uvOffsetX.GetValue() + offset[0];
    material.m_uvOffset[1] = scale[1] * m_uvOffsetY.GetValue() + offset[1];
    material.m_uvScale[0] = scale[0] * m_uvScaleX.GetValue();
    material.m_uvScale[1] = scale[1] * m_uvScaleY.GetValue();
    material.m_textureFilterMode = m_textureFilterMode;
    material.m_textureWrapModeU = m_wrapModeU;
    material.m_textureWrapModeV = m_wrapModeV;

    Core::BaseTexture* colourTexture = video ? video : image;
    const Core::Matrix4 aspect = GetAspectMatrix(colourTexture);
    context.m_world = aspect * m_world;
    context.m_previousWorld = aspect * context.m_previousWorld;
    context.UpdateWorldMatrices();

    const float alphaValue = m_alpha.GetValue();
    material.m_colour[0] = m_colourR.GetValue();
    material.m_colour[1] = m_colourG.GetValue();
    material.m_colour[2] = m_colourB.GetValue();
    material.m_colour[3] = m_colourA.GetValue() * alphaValue;
    if (m_blendFunction == 7)
        for (int c = 0; c < 3; ++c)
            material.m_colour[c] *= alphaValue;
    material.m_textures[0] = {colourTexture, &m_videoNodeInput};
    material.m_textures[1] = {m_normalMapTexture, nullptr};
    material.m_textures[4] = {alpha, &m_alphaImageInput};
    material.m_textures[5] = {remap, &m_uvRemapImageInput};
    material.m_alphaMode = m_blendMode;
    material.m_blendMode = TranslateBlendFunction(m_blendFunction);
    material.m_normalMapMode = m_normalMapMode;
    material.m_lit = m_lit;
    material.m_castsShadows = m_castsShadows;
    material.m_displacement = m_displacement.GetValue();
    material.m_roughness = m_roughness.GetValue();
    material.m_specularity = m_specularity.GetValue();
    material.m_emissiveness = m_luminosity.GetValue();
    material.m_metallicness = m_metallicness.GetValue();
    material.m_specularColour[0] = material.m_specularColour[1] = material.m_specularColour[2] = 1.0f;
    material.m_specularColour[3] = 0.0f;
    material.m_uvCrop[0] = m_cropLeft.GetValue();
    material.m_uvCrop[1] = m_cropRight.GetValue();
    material.m_uvCrop[2] = m_cropTop.GetValue();
    material.m_uvCrop[3] = m_cropBottom.GetValue();
    material.m_uvCropEnabled = m_cropEnabled;
    material.m_uvRemapFiltering = m_uvRemapFiltering;
    material.m_textureMipBias = m_textureMipBias.GetValue();

    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    const SharedBuffers& buffers = GetSharedBuffers();
    deform.m_objectPositionBuffer = buffers.m_positions;
    deform.m_indexedNormalBuffer = buffers.m_cornerNormals;
    deform.m_indexedUVBuffers[0] = buffers.m_cornerUVs;
    deform.m_vertexUVBuffer = buffers.m_vertexUVs;
    deform.m_indexBuffer = buffers.m_indices;

    const bool seenByRays = m_seenByRays.GetValue() > 0.01f;
    const int32_t savedVisible = context.m_visibleSwitch;
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;

    if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, GetSharedQuad(), uberShader)) {
        drawcall->m_ownerNode = this;
        drawcall->m_transparent = m_blendMode == 2 ? 1 : 0;
        drawcall->m_sortOffset = m_alphaSortBias.GetValue();
        drawcall->m_castsShadows = m_castsShadows != 0 ? 1 : 0;
        drawcall->m_seenByRays = seenByRays ? 1 : 0;
        drawcall->m_lit = m_lit != 0 ? 1 : 0;
    }

    deform.Init();
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
    material.m_uvCropEnabled = 0;
}

} // namespace Orvane::Fwd
