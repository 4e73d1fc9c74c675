#include "fwd/NodeInput.h"

#include "Core/Math/Matrix.h"
#include "Core/Renderer/BaseNode.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/ColourRampNode.h"
#include "fwd/FieldNode.h"
#include "fwd/Image2DNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VisionResultNodes.h"
#include "scenegraph/SelectInputNode.h"

#include <cmath>

namespace Orvane::Fwd {

namespace {

// The own type primes of the accepted node kinds. A node's type id is a multiple of a
// class's prime exactly when it is of that class or derives from it, so each prime accepts
// the whole family.
constexpr uint64_t kImageInputTypes[] = {
    ColourRampNode::kPrime,
    ColourTextureRampNode::kPrime,
    ImagePlaneNode::kPrime,
    VideoProcessingBaseNode::kPrime,
    RenderToTextureNode::kPrime,
    FieldNode::kPrime,
    BaseGeneratorNode::kPrime,
    Image2DNode::kPrime,
    Scenegraph::SelectInputNode::kTypeId,
};

// Chains of selectors longer than this are taken for cycles.
constexpr uint32_t kMaxSelectorChain = 256;
// Texture ramps read their own image input; deeper nesting than this yields nothing.
constexpr uint32_t kMaxRampNesting = 16;

bool InputHasActiveBit(const Core::BaseNode& node) { return (node.m_flags & Core::BaseNode::kFlagActive) != 0; }

bool InputActiveAtTime(const Core::BaseNode& node, const RenderContext& context)
{
    return InputHasActiveBit(node) && node.IsActiveAt(context.m_time - node.GetStartTime());
}

template <typename T>
T* InputNodeAs(Core::BaseNode* node)
{
    return static_cast<T*>(static_cast<Scenegraph::BaseNode*>(node));
}

template <typename T>
bool InputNodeIs(const Core::BaseNode* node)
{
    return node->IsKindOf(T::kTypeId);
}

D3D11::Texture* InputTargetTexture(const D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; }

// The connection a selector picks, or null.
Core::BaseNode* PickedBySelector(Core::BaseNode* node)
{
    auto* selector = InputNodeAs<Scenegraph::SelectInputNode>(node);
    const Core::NodeInput& inputs = selector->GetInputsInput();
    const float value = selector->GetIndexEnvelope().GetValue() + 0.001f;
    if (!(value > -1.0f) || value >= static_cast<float>(inputs.GetConnectionCount()))
        return nullptr;
    const auto index = static_cast<int64_t>(std::trunc(value));
    if (index < 0 || static_cast<uint64_t>(index) >= inputs.GetConnectionCount())
        return nullptr;
    return inputs.GetNode(static_cast<uint32_t>(index));
}

// How GetFirstTexture and EvaluateTexture answer for one reached node.
enum class InputAnswer { kTexture, kGoOn };

// The texture of a reached node by its kind, as GetFirstTexture (first) or EvaluateTexture
// (!first) reads it; kGoOn when GetFirstTexture moves to the next connection (EvaluateTexture
// then answers null).
InputAnswer TextureByKind(Core::BaseNode* node, bool first, const RenderContext* context, Core::BaseTexture*& texture,
                     Core::Matrix4* transform, uint8_t* placed, uint32_t nesting);

Core::BaseTexture* FirstTexture(const Core::NodeInput& input, uint32_t nesting)
{
    if (nesting > kMaxRampNesting)
        return nullptr;
    const uint32_t count = input.GetConnectionCount();
    for (uint32_t i = 0; i < count; ++i) {
        Core::BaseNode* connected = input.GetNode(i);
        if (!connected || !InputHasActiveBit(*connected))
            continue;
        Core::BaseNode* node = NodeInput::FollowSelectors(connected);
        if (!node || !InputHasActiveBit(*node))
            continue;
        Core::BaseTexture* texture = nullptr;
        if (TextureByKind(node, true, nullptr, texture, nullptr, nullptr, nesting) == InputAnswer::kTexture)
            return texture;
    }
    return nullptr;
}

InputAnswer TextureByKind(Core::BaseNode* node, bool first, const RenderContext* context, Core::BaseTexture*& texture,
                     Core::Matrix4* transform, uint8_t* placed, uint32_t nesting)
{
    texture = nullptr;
    if (InputNodeIs<VideoProcessingBaseNode>(node)) {
        texture = InputNodeAs<VideoProcessingBaseNode>(node)->GetOutputTexture();
        return texture ? InputAnswer::kTexture : InputAnswer::kGoOn;
    }
    if (InputNodeIs<RenderToTextureNode>(node)) {
        texture = InputNodeAs<RenderToTextureNode>(node)->GetOutputTexture();
        return InputAnswer::kTexture;
    }
    if (InputNodeIs<FieldNode>(node)) {
        texture = InputTargetTexture(InputNodeAs<FieldNode>(node)->m_outputTarget);
        if (!texture)
            return InputAnswer::kGoOn;
        if (transform)
            *transform = node->m_world;
        if (placed)
            *placed = 1;
        return InputAnswer::kTexture;
    }
    if (InputNodeIs<ImagePlaneNode>(node)) {
        texture = InputNodeAs<ImagePlaneNode>(node)->GetTexture();
        if (transform)
            *transform = node->m_world;
        if (placed)
            *placed = 1;
        return InputAnswer::kTexture;
    }
    if (InputNodeIs<Image2DNode>(node)) {
        texture = InputNodeAs<Image2DNode>(node)->GetImageTexture();
        if (placed)
            *placed = 1;
        if (transform && context) {
            // Places the image in front of the camera: S maps (x, y, z, 1) to
            // (x / p00, y / p11, z + 1, 1).
            const Core::Matrix4& p = context->m_projection;
            const float sx = p.m[0][0] != 0.0f ? 1.0f / p.m[0][0] : 0.0f;
            const float sy = p.m[1][1] != 0.0f ? 1.0f / p.m[1][1] : 0.0f;
            const Core::Matrix4 s(sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                  1.0f);
            *transform = (context->m_inverseView * node->m_world) * s;
        }
        return InputAnswer::kTexture;
    }
    if (InputNodeIs<BaseGeneratorNode>(node)) {
        auto* generator = InputNodeAs<BaseGeneratorNode>(node);
        texture = generator->m_mipMappedOutput;
        if (!texture)
            texture = InputTargetTexture(generator->m_outputTarget);
        return texture ? InputAnswer::kTexture : InputAnswer::kGoOn;
    }
    if (InputNodeIs<ColourRampNode>(node)) {
        auto* ramp = InputNodeAs<ColourRampNode>(node);
        ramp->UpdateRampTextures();
        texture = ramp->GetRampTexture();
        return InputAnswer::kTexture;
    }
    if (InputNodeIs<ColourTextureRampNode>(node)) {
        auto* ramp = InputNodeAs<ColourTextureRampNode>(node);
        if (first)
            texture = FirstTexture(ramp->GetImageInput(), nesting + 1);
        if (!texture)
            texture = ramp->GetRampTexture();
        return InputAnswer::kTexture;
    }
    return InputAnswer::kGoOn;
}

// The reached node of a connection for the operations that test the reached node's enabled
// flag (marking and refreshing).
Scenegraph::BaseNode* ReachedEnabled(const Core::NodeInput& input, uint32_t index)
{
    Core::BaseNode* connected = input.GetNode(index);
    if (!connected || !InputHasActiveBit(*connected))
        return nullptr;
    Core::BaseNode* node = NodeInput::FollowSelectors(connected);
    auto* reached = dynamic_cast<Scenegraph::BaseNode*>(node);
    return reached && reached->m_enabled ? reached : nullptr;
}

// The reached node of connection `index` for the operations without a test on the connected
// node: active at the context's time, else null.
Core::BaseNode* ReachedAtTime(const Core::NodeInput& input, uint32_t index, const RenderContext& context)
{
    Core::BaseNode* connected = index < input.GetConnectionCount() ? input.GetNode(index) : nullptr;
    Core::BaseNode* node = connected ? NodeInput::FollowSelectors(connected) : nullptr;
    return node && InputActiveAtTime(*node, context) ? node : nullptr;
}

} // namespace

NodeInput::~NodeInput() = default;

Core::BaseNode* NodeInput::FollowSelectors(Core::BaseNode* node)
{
    // Selectors met on the way; meeting one again means the chain runs in a circle.
    const Core::BaseNode* met[kMaxSelectorChain];
    uint32_t metCount = 0;
    while (node && node->IsKindOf(Scenegraph::SelectInputNode::kTypeId)) {
        for (uint32_t i = 0; i < metCount; ++i)
            if (met[i] == node)
                return nullptr;
        if (metCount == kMaxSelectorChain)
            return nullptr;
        met[metCount++] = node;
        node = PickedBySelector(node);
    }
    return node;
}

void NodeInput::MarkImageSourcesUsed(const Core::NodeInput& input)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i) {
        Scenegraph::BaseNode* node = ReachedEnabled(input, i);
        if (!node)
            continue;
        if (node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
        else if (node->IsKindOf(BaseGeneratorNode::kTypeId))
            static_cast<BaseGeneratorNode*>(node)->m_outputRequested = 1;
    }
}

void NodeInput::RefreshConnectedImageOutputs(const Core::NodeInput& input)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i) {
        Scenegraph::BaseNode* node = ReachedEnabled(input, i);
        if (!node)
            continue;
        if (node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->CreateMipMappedOutput();
        else if (node->IsKindOf(BaseGeneratorNode::kTypeId))
            static_cast<BaseGeneratorNode*>(node)->CreateMipMappedOutput();
    }
}

Core::BaseTexture* NodeInput::GetFirstTexture(const Core::NodeInput& input) { return FirstTexture(input, 0); }

Core::BaseTexture* NodeInput::EvaluateTexture(const Core::NodeInput& input, uint32_t index, RenderContext& context,
                                              Core::Matrix4* transform, uint8_t* placed)
{
    if (transform)
        *transform = Core::Matrix4();
    if (placed)
        *placed = 0;
    if (index >= input.GetConnectionCount())
        return nullptr;
    Core::BaseNode* connected = input.GetNode(index);
    if (!connected || !InputActiveAtTime(*connected, context))
        return nullptr;
    Core::BaseNode* node = FollowSelectors(connected);
    if (!node || !InputHasActiveBit(*node))
        return nullptr;
    Core::BaseTexture* texture = nullptr;
    if (TextureByKind(node, false, &context, texture, transform, placed, 0) != InputAnswer::kTexture)
        return nullptr;
    return texture;
}

Core::BaseTexture* NodeInput::EvaluateLastTexture(const Core::NodeInput& input, RenderContext& context)
{
    Core::BaseTexture* last = nullptr;
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (Core::BaseTexture* texture = EvaluateTexture(input, i, context))
            last = texture;
    return last;
}

Core::BaseTexture* NodeInput::FindSourceTexture(const Core::NodeInput& input, RenderContext& context)
{
    Core::BaseTexture* result = nullptr;
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i) {
        result = nullptr;
        Core::BaseNode* node = ReachedAtTime(input, i, context);
        if (!node)
            continue;
        if (InputNodeIs<VideoOpticalFlowNode>(node))
            result = InputTargetTexture(InputNodeAs<VideoOpticalFlowNode>(node)->m_flowResult);
        else if (InputNodeIs<VideoRefineMaskSegmentationNode>(node))
            result = InputTargetTexture(InputNodeAs<VideoRefineMaskSegmentationNode>(node)->m_result);
        else if (InputNodeIs<RenderToTextureNode>(node))
            result = InputTargetTexture(InputNodeAs<RenderToTextureNode>(node)->GetRenderLayer().m_motionBuffer);
        else if (InputNodeIs<FieldNode>(node))
            result = InputTargetTexture(InputNodeAs<FieldNode>(node)->m_velocityTarget);
    }
    return result;
}

Core::BaseTexture* NodeInput::GetTextureWithTransformAt(const Core::NodeInput& input, uint32_t index,
                                                        RenderContext& context, Core::Matrix4* transform)
{
    if (transform)
        *transform = Core::Matrix4();
    Core::BaseNode* node = ReachedAtTime(input, index, context);
    if (!node || !InputNodeIs<VideoProcessingBaseNode>(node))
        return nullptr;
    auto* video = InputNodeAs<VideoProcessingBaseNode>(node);
    if (!video->GetOutputTexture())
        return nullptr;
    if (transform)
        *transform = node->m_world;
    return InputTargetTexture(video->m_depthCopy);
}

Core::BaseTexture* NodeInput::GetTextureWithTransform(const Core::NodeInput& input, RenderContext& context,
                                                      Core::Matrix4* transform)
{
    if (transform)
        *transform = Core::Matrix4();
    Core::BaseTexture* last = nullptr;
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (Core::BaseTexture* texture = GetTextureWithTransformAt(input, i, context, transform))
            last = texture;
    return last;
}

ImageNodeInput::ImageNodeInput(const char* name, int32_t value)
    : NodeInput(name, value)
{
    DeclareImageInputTypes(*this);
}

ImageNodeInput::~ImageNodeInput() = default;

void ImageNodeInput::MarkSourcesUsed() { MarkImageSourcesUsed(*this); }

void DeclareImageInputTypes(Core::NodeInput& input)
{
    for (uint64_t typeId : kImageInputTypes)
        input.AddAcceptedType(typeId);
}

} // namespace Orvane::Fwd
