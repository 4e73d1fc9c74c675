#pragma once
// The renderer's node inputs: the operations that turn the connections of a node input
// into textures, and the image input that accepts the image-producing node kinds.
//
// A connected node supplies a texture through the ImageSource interface; nodes that do not
// implement it yield nothing. Main thread only.

#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {

class RenderContext;

class NodeInput : public Scenegraph::NodeInput {
public:
    using Scenegraph::NodeInput::NodeInput;
    ~NodeInput() override;

    // The texture of connection `index` at the context's time: null when the index is not
    // below the connection count, when the connection has no node, when the node is not
    // active (its active bit, and its time bars at the context time), or when the node
    // produces no image.
    static Core::BaseTexture* EvaluateTexture(const Core::NodeInput& input, uint32_t index, RenderContext& context);
    // Lets every active image node connected to the input make its mip-mapped output.
    static void RefreshConnectedImageOutputs(const Core::NodeInput& input);
};

// An input that accepts the image-producing node kinds.
class ImageNodeInput : public NodeInput {
public:
    ImageNodeInput(const char* name, int32_t value);
    ~ImageNodeInput() override;
};

// Adds the image-producing node kinds to the input's accepted types, in this order: colour
// ramps, colour texture ramps, image planes, video processing, render to texture, fields,
// generators, 2D images and child selectors.
void DeclareImageInputTypes(Core::NodeInput& input);

} // namespace Orvane::Fwd
