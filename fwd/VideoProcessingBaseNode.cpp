#include "fwd/VideoProcessingBaseNode.h"

#include "Core/Math/Colour.h"
#include "d3d11/GenerateMipMaps.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <utility>

namespace Orvane::Fwd {

namespace VideoProcessingChain {

// One mip-map generator serves every video-processing node: made by the first node that
// needs a mip chain, released by the last node.
D3D11::GenerateMipMaps* g_mipMapGenerator = nullptr;

D3D11::RenderTargetCache* Cache() { return D3D11::RenderDevice::CurrentRenderTargetCache(); }

void GiveBack(D3D11::RenderTarget*& target)
{
    if (target) {
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockRenderTarget(target);
        target = nullptr;
    }
}

// A target of the same size and format holding a full copy of `source`; null when none
// could be borrowed.
D3D11::RenderTarget* CopyOf(D3D11::RenderTarget* source)
{
    D3D11::RenderTargetCache* cache = Cache();
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (!cache || !gpu || !source || !source->GetTexture())
        return nullptr;
    D3D11::RenderTarget* copy = cache->LockRenderTarget(static_cast<int32_t>(source->GetWidth()),
                                                        static_cast<int32_t>(source->GetHeight()),
                                                        source->GetDesc().Format, 1);
    if (copy && copy->GetTexture())
        gpu->CopyResource(copy->GetTexture()->GetTexture2D(), source->GetTexture()->GetTexture2D());
    return copy;
}

bool IsVideo(const Core::BaseNode* node) { return node && node->IsKindOf(VideoProcessingBaseNode::kTypeId); }
bool IsPostEffect(const Core::BaseNode* node) { return node && node->IsKindOf(BasePostProcessNode::kTypeId); }
bool IsGenerator(const Core::BaseNode* node) { return node && node->IsKindOf(BaseGeneratorNode::kTypeId); }

VideoProcessingBaseNode* AsVideo(Core::BaseNode* node)
{
    return IsVideo(node) ? static_cast<VideoProcessingBaseNode*>(node) : nullptr;
}

// The first connected node of an input, or null.
Core::BaseNode* FirstSource(const Core::NodeInput& input)
{
    return input.GetConnectionCount() > 0 ? input.GetNode(0) : nullptr;
}

bool RunsAt(Core::BaseNode* node, double time)
{
    auto* scene = static_cast<Scenegraph::BaseNode*>(node);
    return scene && scene->m_enabled && scene->IsActiveAtTime(time);
}

// True when an envelope has keys, a DMX channel or a connected driver.
bool IsEnvelopeAnimated(const Core::Envelope* envelope)
{
    return envelope && (envelope->GetKeyframe() || envelope->m_dmxChannel != -1 ||
                        envelope->GetInput().GetConnectionCount() > 0);
}

bool HasAnimatedEnvelope(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[VideoProcessingBaseNode::kMaxListedNodes];
    Scenegraph::EnvelopeList envelopes(buffer, VideoProcessingBaseNode::kMaxListedNodes);
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetStoredCount(); ++i)
        if (IsEnvelopeAnimated(envelopes.At(i)))
            return true;
    return false;
}

// One pass over the children: a processing child swaps places with the last sibling after
// it that it takes images from. Kept apart from the recursion so that the source buffer is
// not on the stack of every level.
void OrderBySources(Scenegraph::BaseNode::ChildList& children)
{
    Scenegraph::BaseNode* buffer[VideoProcessingBaseNode::kMaxListedNodes];
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        VideoProcessingBaseNode* child = AsVideo(children.At(i));
        if (!child)
            continue;
        Scenegraph::NodeList sources(buffer, VideoProcessingBaseNode::kMaxListedNodes);
        child->GetSourceNodes(sources);
        for (uint32_t k = children.GetCount(); k-- > i + 1;) {
            bool isSource = false;
            for (uint32_t s = 0; s < sources.GetStoredCount() && !isSource; ++s)
                isSource = sources.At(s) == children.At(k);
            if (isSource) {
                std::swap(children.At(i), children.At(k));
                break;
            }
        }
    }
}

// --- what the chain uses of the generators ----------------------------------------------------
int32_t GeneratorBlendMode(Core::BaseNode* node) { return static_cast<BaseGeneratorNode*>(node)->m_blendMode; }
bool GeneratorOutputUpdated(Core::BaseNode* node) { return static_cast<BaseGeneratorNode*>(node)->m_outputUpdated != 0; }
void ClearGeneratorChange(Core::BaseNode* node) { static_cast<BaseGeneratorNode*>(node)->m_settingsChanged = 0; }
void GeneratorDraw(Core::BaseNode* node, RenderContext& context, D3D11::RenderTarget** target)
{
    static_cast<BaseGeneratorNode*>(node)->Generate2D(context, *target);
}

// --- what the chain uses of the vision utilities ----------------------------------------------
constexpr float kNoTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};

D3D11::Texture* AsTexture(Core::BaseTexture* texture) { return static_cast<D3D11::Texture*>(texture); }

void BlendTarget(VisionProcessingUtils& utils, D3D11::RenderTarget* target, Core::BaseTexture* texture,
                 int32_t blendMode, RenderContext& context)
{
    utils.BlendTarget(target, AsTexture(texture), context, blendMode, kNoTint, true);
}
void CopyToAlphaInPlace(VisionProcessingUtils& utils, D3D11::RenderTarget* target, Core::BaseTexture* alpha,
                        RenderContext& context)
{
    utils.CopyToAlphaInPlace(target, AsTexture(alpha), context);
}
void BlendTargetWithMask(VisionProcessingUtils& utils, D3D11::RenderTarget* target, D3D11::RenderTarget* unmasked,
                         Core::BaseTexture* mask, RenderContext& context)
{
    utils.BlendTargetWithMask(target, unmasked->GetTexture(), AsTexture(mask), context, kNoTint);
}

} // namespace VideoProcessingChain

void VideoProcessingPreviewInViewportJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->DrawPreview(context);
}

VideoProcessingBaseNode::VideoProcessingBaseNode()
    : m_effectMask("Effect Mask", 1)
    , m_alphaImage("Alpha Image", 1000)
    , m_imageWidth("Image Width", 0.0f)
    , m_imageHeight("Image Height", 0.0f)
{
    DeclareImageInputTypes(m_effectMask);
    DeclareImageInputTypes(m_alphaImage);
    m_previewJob = new VideoProcessingPreviewInViewportJob(this);
}

VideoProcessingBaseNode::~VideoProcessingBaseNode()
{
    if (m_previewJob) {
        m_previewJob->m_node = nullptr;
        m_previewJob->Release();
        m_previewJob = nullptr;
    }
    m_previewRenderer.reset();
    if (m_holdsMipMapGenerator && VideoProcessingChain::g_mipMapGenerator &&
        VideoProcessingChain::g_mipMapGenerator->Release() == 0)
        VideoProcessingChain::g_mipMapGenerator = nullptr;
}

uint64_t VideoProcessingBaseNode::GetTypeId() const { return kTypeId; }

bool VideoProcessingBaseNode::IsRunningAt(double time) const { return m_enabled && IsActiveAtTime(time); }

void VideoProcessingBaseNode::ResetTransforms(Scenegraph::BaseNode* parent)
{
    m_settingsChanged = 1;
    Scenegraph::BaseNode::ResetTransforms(parent);
    OrderChildrenBySources();
}

void VideoProcessingBaseNode::SubmitPreviewAndSources(RenderContext& context, RenderManager& renderManager)
{
    if (m_previewMode != kPreviewOff && m_previewJob) {
        if (RenderPass* pass = renderManager.FindRenderPass(1)) {
            m_outputRequested = 1;
            pass->AddPostJob(context, m_previewJob);
        }
    }
    m_alphaImage.MarkSourcesUsed();
    m_effectMask.MarkSourcesUsed();
}

void VideoProcessingBaseNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    if (m_enabled)
        SubmitPreviewAndSources(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
}

bool VideoProcessingBaseNode::IsActive(Scenegraph::RenderContext& context,
                                       Scenegraph::BaseRenderManager& renderManager)
{
    const bool active = IsActiveAtTime(context.m_globalTime) && (m_flags & kFlagActive) && m_enabled;
    bool answer = active;
    if (!active)
        answer = OnInactive();
    if (!m_enabled)
        return answer;
    SubmitPreviewAndSources(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
    return answer;
}

void VideoProcessingBaseNode::ReleaseOutputs()
{
    VideoProcessingChain::GiveBack(m_outputCopy);
    VideoProcessingChain::GiveBack(m_depthCopy);
    if (m_mipMappedOutput) {
        if (D3D11::RenderTargetCache* cache = VideoProcessingChain::Cache())
            cache->UnlockTexture(m_mipMappedOutput);
        m_mipMappedOutput = nullptr;
    }
}

bool VideoProcessingBaseNode::OnInactive()
{
    ReleaseOutputs();
    return false;
}

void VideoProcessingBaseNode::ReleaseChainTargets()
{
    ReleaseOutputs();
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (VideoProcessingBaseNode* child = VideoProcessingChain::AsVideo(m_children.At(i)))
            child->ReleaseChainTargets();
}

uint32_t VideoProcessingBaseNode::GetSourceNodes(Scenegraph::NodeList& out)
{
    for (const ImageNodeInput* input : {&m_effectMask, &m_alphaImage})
        if (VideoProcessingBaseNode* source = VideoProcessingChain::AsVideo(VideoProcessingChain::FirstSource(*input)))
            out.Add(source);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (Scenegraph::BaseNode* child = m_children.At(i))
            child->GetSourceNodes(out);
    return out.GetCount();
}

uint32_t VideoProcessingBaseNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_effectMask);
    out.Add(&m_alphaImage);
    return Scenegraph::BaseNode::GetInputs(out);
}

uint32_t VideoProcessingBaseNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_imageWidth);
    out.Add(&m_imageHeight);
    return out.GetCount();
}

bool VideoProcessingBaseNode::HasPreview() { return m_previewMode != kPreviewOff || m_thumbnailFlag; }

void VideoProcessingBaseNode::SetChainSource(VideoProcessingBaseNode* node)
{
    m_chainSource = node;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (VideoProcessingBaseNode* child = VideoProcessingChain::AsVideo(m_children.At(i)))
            child->SetChainSource(node);
}

void VideoProcessingBaseNode::SetChainActive(bool active)
{
    m_chainActive = active ? 1 : 0;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (VideoProcessingBaseNode* child = VideoProcessingChain::AsVideo(m_children.At(i)))
            child->SetChainActive(active);
}

bool VideoProcessingBaseNode::IsOutputNeeded()
{
    if (!m_enabled)
        return false;
    if (m_outputRequested)
        return true;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->m_enabled)
            continue;
        if (VideoProcessingBaseNode* video = VideoProcessingChain::AsVideo(child)) {
            if (video->IsOutputNeeded())
                return true;
        } else if (child->IsKindOf(ExportVideoPostProcessNode::kTypeId)) {
            return true;
        }
    }
    return false;
}

uint32_t VideoProcessingBaseNode::MipLevelCount(uint32_t width, uint32_t height)
{
    // Sides below the smallest mip size still make one level.
    const uint32_t levels = D3D11::GenerateMipMaps::LevelCount(width, height, UINT32_MAX);
    return levels > 0 ? levels : 1;
}

bool VideoProcessingBaseNode::CreateMipMappedOutput()
{
    if (!m_outputCopy || !m_outputCopy->GetTexture())
        return false;
    if (m_mipMappedOutput)
        return true;
    D3D11::RenderTargetCache* cache = VideoProcessingChain::Cache();
    if (!cache)
        return false;
    if (!m_holdsMipMapGenerator) {
        // The node takes its reference on the shared generator at its first mip chain.
        if (VideoProcessingChain::g_mipMapGenerator)
            VideoProcessingChain::g_mipMapGenerator->AddRef();
        else
            VideoProcessingChain::g_mipMapGenerator = new D3D11::GenerateMipMaps();
        m_holdsMipMapGenerator = 1;
    }
    D3D11::GenerateMipMaps* generator = VideoProcessingChain::g_mipMapGenerator;
    if (!generator || !generator->GetShader())
        return false;
    const uint32_t width = m_outputCopy->GetWidth();
    const uint32_t height = m_outputCopy->GetHeight();
    const uint32_t format = m_outputCopy->GetDesc().Format;
    m_mipMappedOutput = cache->LockTexture(width, height, format, 0, MipLevelCount(width, height), false, 0);
    if (!m_mipMappedOutput)
        return false;
    const bool made = generator->Generate(m_mipMappedOutput, m_outputCopy->GetTexture());
    if (!made) {
        cache->UnlockTexture(m_mipMappedOutput);
        m_mipMappedOutput = nullptr;
    }
    return made;
}

D3D11::Texture* VideoProcessingBaseNode::GetOutputTexture() const
{
    if (m_mipMappedOutput)
        return m_mipMappedOutput;
    return m_outputCopy ? m_outputCopy->GetTexture() : nullptr;
}

void VideoProcessingBaseNode::DrawPreview(RenderContext& context)
{
    D3D11::Texture* texture = GetOutputTexture();
    if (!texture)
        return;
    switch (m_previewMode) {
    case kPreviewAlpha:
        m_visionUtils.CopyAlphaToScreen(texture, context);
        break;
    case kPreviewRGB:
        m_visionUtils.CopyToScreen(texture, context);
        break;
    case kPreviewBlend:
        if (!m_previewRenderer)
            m_previewRenderer = std::make_unique<EditorObjectRenderer>();
        m_previewRenderer->Draw2DCheckerboard(context, 32.0f, Core::Colour(0.2f, 0.2f, 0.2f, 1.0f),
                                              Core::Colour(0.35f, 0.35f, 0.35f, 1.0f));
        m_visionUtils.CopyToScreenBlend(texture, context);
        break;
    default:
        return;
    }
    context.m_previewedTexture = texture;
}

void VideoProcessingBaseNode::ProcessWithDepth(RenderContext& context, D3D11::RenderTarget** colourOut,
                                               D3D11::RenderTarget**, D3D11::RenderTarget* source,
                                               D3D11::RenderTarget*)
{
    ProcessImage(context, colourOut, source);
}

void VideoProcessingBaseNode::ProcessImage(RenderContext&, D3D11::RenderTarget**, D3D11::RenderTarget*) {}

void VideoProcessingBaseNode::ProcessFrame(RenderContext& context, D3D11::RenderTarget** result,
                                           D3D11::RenderTarget** depthResult, D3D11::RenderTarget* source,
                                           D3D11::RenderTarget* sourceDepth)
{
    namespace Chain = VideoProcessingChain;
    ReleaseOutputs();

    D3D11::RenderTarget* colour = nullptr;
    D3D11::RenderTarget* depth = nullptr;
    const double time = context.m_globalTime;
    if (IsRunningAt(time)) {
        Core::BaseTexture* mask = NodeInput::EvaluateLastTexture(m_effectMask, context);
        Core::BaseTexture* alpha = NodeInput::EvaluateLastTexture(m_alphaImage, context);
        ProcessWithDepth(context, &colour, &depth, source, sourceDepth);
        m_chainActive = 1;

        // Several alpha images are combined on a cleared target when two or more layers
        // matter: a generator adds a layer over what is there, any other image starts anew.
        D3D11::RenderTarget* combinedAlpha = nullptr;
        const uint32_t alphaCount = m_alphaImage.GetConnectionCount();
        if (alphaCount > 1) {
            uint32_t layers = 0;
            for (uint32_t i = 0; i < alphaCount; ++i) {
                Core::BaseNode* node = m_alphaImage.GetNode(i);
                if (!Chain::RunsAt(node, time) || !NodeInput::EvaluateTexture(m_alphaImage, i, context))
                    continue;
                layers = Chain::IsGenerator(node) ? layers + 1 : 1;
            }
            if (layers >= 2 && colour) {
                D3D11::RenderTargetCache* cache = Chain::Cache();
                combinedAlpha = cache ? cache->LockRenderTarget(static_cast<int32_t>(colour->GetWidth()),
                                                                static_cast<int32_t>(colour->GetHeight()),
                                                                Gpu::FORMAT_R8G8B8A8_UNORM, 1)
                                      : nullptr;
                if (combinedAlpha) {
                    combinedAlpha->Clear(0);
                    for (uint32_t i = 0; i < alphaCount; ++i) {
                        Core::BaseTexture* texture = NodeInput::EvaluateTexture(m_alphaImage, i, context);
                        if (!texture)
                            continue;
                        Core::BaseNode* node = m_alphaImage.GetNode(i);
                        const int32_t blendMode = Chain::IsGenerator(node) ? Chain::GeneratorBlendMode(node) : 0;
                        Chain::BlendTarget(m_visionUtils, combinedAlpha, texture, blendMode, context);
                    }
                    alpha = combinedAlpha->GetTexture();
                }
            }
        }

        if (colour) {
            m_outputWidth = colour->GetWidth();
            m_outputHeight = colour->GetHeight();
            for (Scenegraph::Envelope* size : {&m_imageWidth, &m_imageHeight}) {
                const float value = static_cast<float>(size == &m_imageWidth ? m_outputWidth : m_outputHeight);
                size->SetDefaultValue(value);
                size->m_value = value;
            }

            D3D11::RenderTarget* unmasked = nullptr;
            if (mask) {
                bool hasEffects = false;
                for (uint32_t i = 0; i < m_children.GetCount() && !hasEffects; ++i)
                    hasEffects = Chain::IsPostEffect(m_children.At(i)) || Chain::IsGenerator(m_children.At(i));
                if (hasEffects)
                    unmasked = Chain::CopyOf(colour);
            }
            if (m_alphaAfterEffects == 0 && alpha)
                Chain::CopyToAlphaInPlace(m_visionUtils, colour, alpha, context);
            for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
                Scenegraph::BaseNode* child = m_children.At(i);
                if (!Chain::RunsAt(child, time))
                    continue;
                if (Chain::IsPostEffect(child))
                    static_cast<BasePostProcessNode*>(child)->Apply(colour, context);
                else if (Chain::IsGenerator(child))
                    Chain::GeneratorDraw(child, context, &colour);
            }
            if (unmasked) {
                Chain::BlendTargetWithMask(m_visionUtils, colour, unmasked, mask, context);
                Chain::GiveBack(unmasked);
            }
            if (m_alphaAfterEffects != 0 && alpha)
                Chain::CopyToAlphaInPlace(m_visionUtils, colour, alpha, context);
        }
        Chain::GiveBack(combinedAlpha);
    }

    if (!colour)
        colour = source;
    if (!depth)
        depth = sourceDepth;
    if (!colour) {
        ReleaseChainTargets();
        return;
    }
    if (m_outputRequested) {
        m_outputCopy = Chain::CopyOf(colour);
        if (depth)
            m_depthCopy = Chain::CopyOf(depth);
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        ProcessChild(m_children.At(i), context, colour, depth, result, depthResult);

    // Hand-over: the first result reaches the caller; what nobody took goes back.
    if (result && !*result)
        *result = colour;
    else if (colour != source && (!result || colour != *result))
        Chain::GiveBack(colour);
    if (depthResult && !*depthResult)
        *depthResult = depth;
    else if (depth && depth != sourceDepth && (!depthResult || depth != *depthResult))
        Chain::GiveBack(depth);
}

void VideoProcessingBaseNode::ProcessChild(Scenegraph::BaseNode* child, RenderContext& context,
                                           D3D11::RenderTarget* colour, D3D11::RenderTarget* depth,
                                           D3D11::RenderTarget** result, D3D11::RenderTarget** depthResult)
{
    namespace Chain = VideoProcessingChain;
    if (!child)
        return;
    if (VideoProcessingBaseNode* video = Chain::AsVideo(child)) {
        D3D11::RenderTarget* childColour = nullptr;
        D3D11::RenderTarget* childDepth = nullptr;
        video->ProcessFrame(context, &childColour, &childDepth, colour, depth);
        if (result && !*result)
            *result = childColour;
        else if (childColour && childColour != colour && (!result || childColour != *result))
            Chain::GiveBack(childColour);
        if (depthResult && !*depthResult)
            *depthResult = childDepth;
        else if (childDepth && childDepth != depth && (!depthResult || childDepth != *depthResult))
            Chain::GiveBack(childDepth);
        return;
    }
    if (Chain::IsPostEffect(child) || child->IsKindOf(BaseObjectDeformerNode::kTypeId))
        return;
    // Grouping nodes between processing nodes are transparent.
    for (uint32_t i = 0; i < child->GetNumChildren(); ++i)
        ProcessChild(child->GetChild(i), context, colour, depth, result, depthResult);
}

bool VideoProcessingBaseNode::HasChanged()
{
    namespace Chain = VideoProcessingChain;
    if (m_settingsChanged || m_enabled != m_enabledAtLastClear)
        return true;
    if (m_visitGuard)
        return false;
    m_visitGuard = 1;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (VideoProcessingBaseNode* video = Chain::AsVideo(child)) {
            if (video->HasChanged())
                return true;
        } else if (Chain::IsPostEffect(child) && static_cast<BasePostProcessNode*>(child)->m_settingsChanged) {
            return true;
        }
    }
    for (const ImageNodeInput* input : {&m_effectMask, &m_alphaImage}) {
        Core::BaseNode* node = Chain::FirstSource(*input);
        if (VideoProcessingBaseNode* video = Chain::AsVideo(node)) {
            if (video->HasChanged())
                return true;
        } else if (Chain::IsGenerator(node) && Chain::GeneratorOutputUpdated(node)) {
            return true;
        }
    }
    return false;
}

void VideoProcessingBaseNode::ClearVisitFlags()
{
    namespace Chain = VideoProcessingChain;
    VideoProcessingBaseNode* node = this;
    while (node && node->m_visitGuard) {
        node->m_visitGuard = 0;
        for (uint32_t i = 0; i < node->m_children.GetCount(); ++i)
            if (VideoProcessingBaseNode* child = Chain::AsVideo(node->m_children.At(i)))
                child->ClearVisitFlags();
        if (VideoProcessingBaseNode* mask = Chain::AsVideo(Chain::FirstSource(node->m_effectMask)))
            mask->ClearVisitFlags();
        node = Chain::AsVideo(Chain::FirstSource(node->m_alphaImage));
    }
}

void VideoProcessingBaseNode::ClearChangeFlags()
{
    namespace Chain = VideoProcessingChain;
    m_settingsChanged = 0;
    m_enabledAtLastClear = m_enabled;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (VideoProcessingBaseNode* video = Chain::AsVideo(child))
            video->ClearChangeFlags();
        else if (Chain::IsPostEffect(child))
            static_cast<BasePostProcessNode*>(child)->m_settingsChanged = 0;
    }
    for (const ImageNodeInput* input : {&m_effectMask, &m_alphaImage}) {
        Core::BaseNode* node = Chain::FirstSource(*input);
        if (Chain::IsGenerator(node))
            Chain::ClearGeneratorChange(node);
    }
}

bool VideoProcessingBaseNode::IsAnimated()
{
    namespace Chain = VideoProcessingChain;
    // The guard keeps two nodes that take images from each other from recursing forever.
    if (m_animatedGuard)
        return false;
    struct Guard {
        uint8_t& flag;
        explicit Guard(uint8_t& f) : flag(f) { flag = 1; }
        ~Guard() { flag = 0; }
    } guard(m_animatedGuard);

    if (Chain::HasAnimatedEnvelope(*this))
        return true;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (Chain::IsPostEffect(child) && Chain::HasAnimatedEnvelope(*child))
            return true;
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (VideoProcessingBaseNode* video = Chain::AsVideo(m_children.At(i)))
            if (video->IsAnimated())
                return true;
    for (const ImageNodeInput* input : {&m_effectMask, &m_alphaImage})
        for (uint32_t i = 0; i < input->GetConnectionCount(); ++i)
            if (VideoProcessingBaseNode* video = Chain::AsVideo(input->GetNode(i)))
                if (video->IsAnimated())
                    return true;
    return false;
}

bool VideoProcessingBaseNode::HasActiveExport()
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (child && child->IsKindOf(ExportVideoPostProcessNode::kTypeId)) {
            if (static_cast<ExportVideoPostProcessNode*>(child)->m_capture)
                return true;
        } else if (VideoProcessingBaseNode* video = VideoProcessingChain::AsVideo(child)) {
            if (video->HasActiveExport())
                return true;
        }
    }
    return false;
}

void VideoProcessingBaseNode::OrderChildrenBySources()
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (VideoProcessingBaseNode* child = VideoProcessingChain::AsVideo(m_children.At(i)))
            child->OrderChildrenBySources();
    VideoProcessingChain::OrderBySources(m_children);
}

} // namespace Orvane::Fwd
