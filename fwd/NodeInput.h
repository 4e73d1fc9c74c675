#pragma once
// The renderer's node inputs: the operations that turn the connections of any node input
// into textures, and the image input that accepts the image-producing node kinds.
//
// Connections are visited in list order. Child selectors (Scenegraph::SelectInputNode) are
// followed to the connection they pick: number trunc(index + 0.001) of their "Inputs",
// where index is the current value of their "Input Node Index" envelope; an index below 0
// or not below the selector's connection count picks nothing, and so does a selector met a
// second time on the way (a cycle of selectors). A reached node supplies its texture by its
// kind (video processing, render to texture, field, image plane, 2D image, generator,
// colour ramp, colour texture ramp; the first kind it is of decides).
//
// Activity tests, on the connected node before selectors / on the node reached:
//   MarkSourcesUsed, RefreshConnectedImageOutputs   active bit / enabled flag
//   GetFirstTexture                                 active bit / active bit
//   EvaluateTexture                                 active bit and active at the time / active bit
//   FindSourceTexture, GetTextureWithTransform(At)  none / active bit and active at the time
//
// Main thread only; nothing here allocates.

#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Core {
class BaseNode;
class BaseTexture;
class Matrix4;
} // namespace Orvane::Core

namespace Orvane::Fwd {

class RenderContext;

class NodeInput : public Scenegraph::NodeInput {
public:
    using Scenegraph::NodeInput::NodeInput;
    ~NodeInput() override;

    // The node the connected node stands for: itself, or the end of its chain of
    // selectors; null when a selector picks nothing or the chain runs in a circle.
    static Core::BaseNode* FollowSelectors(Core::BaseNode* node);

    // Sets the output-requested flag of the connected video-processing nodes and
    // generators.
    static void MarkImageSourcesUsed(const Core::NodeInput& input);
    // Lets the connected video-processing nodes and generators make their mip-mapped
    // outputs.
    static void RefreshConnectedImageOutputs(const Core::NodeInput& input);
    // The texture of the first connection that yields one (see the kinds); null when none.
    static Core::BaseTexture* GetFirstTexture(const Core::NodeInput& input);
    // The texture of connection `index` at the context's time. The outputs given are
    // always written: the placement of the image (identity unless the kind places it)
    // and whether it is placed.
    static Core::BaseTexture* EvaluateTexture(const Core::NodeInput& input, uint32_t index, RenderContext& context,
                                              Core::Matrix4* transform = nullptr, uint8_t* placed = nullptr);
    // The last non-null texture of EvaluateTexture over every connection.
    static Core::BaseTexture* EvaluateLastTexture(const Core::NodeInput& input, RenderContext& context);
    // The motion source texture of the last connection (null when it yields none): an
    // optical flow's result, a refine mask's result, a render-to-texture layer's motion
    // target or a field's velocity.
    static Core::BaseTexture* FindSourceTexture(const Core::NodeInput& input, RenderContext& context);
    // The depth copy of a video-processing node at connection `index` that has an output,
    // with the node's transform (identity otherwise; written when given).
    static Core::BaseTexture* GetTextureWithTransformAt(const Core::NodeInput& input, uint32_t index,
                                                        RenderContext& context, Core::Matrix4* transform = nullptr);
    // The same over every connection: the last non-null texture, the last connection's
    // transform.
    static Core::BaseTexture* GetTextureWithTransform(const Core::NodeInput& input, RenderContext& context,
                                                      Core::Matrix4* transform = nullptr);
};

// An input that accepts the image-producing node kinds.
class ImageNodeInput : public NodeInput {
public:
    ImageNodeInput(const char* name, int32_t value);
    ~ImageNodeInput() override;

    // Marks the connected image sources as needed this frame.
    void MarkSourcesUsed() override;
};

// Adds the image-producing node kinds to the input's accepted types, in this order: colour
// ramps, colour texture ramps, image planes, video processing, render to texture, fields,
// generators, 2D images and child selectors. Post effects are not among them.
void DeclareImageInputTypes(Core::NodeInput& input);

} // namespace Orvane::Fwd
