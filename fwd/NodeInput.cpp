#include "fwd/NodeInput.h"

#include "Core/Renderer/BaseNode.h"
#include "fwd/ImageSource.h"
#include "fwd/RenderContext.h"

namespace Orvane::Fwd {

namespace {

// The type primes of the image-producing node kinds. A node's type id is a multiple of its
// class's prime exactly when it is of that class or derives from it, so each prime accepts
// the whole family.
constexpr uint64_t kImageInputTypes[] = {
    2027, // colour ramp
    1811, // colour texture ramp
    2833, // image plane
    577,  // video processing
    2963, // render to texture
    1489, // field
    1823, // generator
    1747, // 2D image
    2671, // child selector
};

bool IsActive(const Core::BaseNode& node)
{
    return (node.m_flags & Core::BaseNode::kFlagActive) != 0;
}

} // namespace

Core::BaseTexture* ImageSource::GetImageTexture(RenderContext&) { return nullptr; }

void ImageSource::RefreshImageOutput() {}

NodeInput::~NodeInput() = default;

Core::BaseTexture* NodeInput::EvaluateTexture(const Core::NodeInput& input, uint32_t index, RenderContext& context)
{
    if (index >= input.GetConnectionCount())
        return nullptr;
    Core::BaseNode* node = input.GetNode(index);
    if (!node || !IsActive(*node) || !node->IsActiveAt(context.m_time - node->GetStartTime()))
        return nullptr;
    auto* source = dynamic_cast<ImageSource*>(node);
    return source ? source->GetImageTexture(context) : nullptr;
}

void NodeInput::RefreshConnectedImageOutputs(const Core::NodeInput& input)
{
    const uint32_t count = input.GetConnectionCount();
    for (uint32_t i = 0; i < count; ++i) {
        Core::BaseNode* node = input.GetNode(i);
        if (!node || !IsActive(*node))
            continue;
        if (auto* source = dynamic_cast<ImageSource*>(node))
            source->RefreshImageOutput();
    }
}

ImageNodeInput::ImageNodeInput(const char* name, int32_t value)
    : NodeInput(name, value)
{
    DeclareImageInputTypes(*this);
}

ImageNodeInput::~ImageNodeInput() = default;

void DeclareImageInputTypes(Core::NodeInput& input)
{
    for (uint64_t typeId : kImageInputTypes)
        input.AddAcceptedType(typeId);
}

} // namespace Orvane::Fwd
