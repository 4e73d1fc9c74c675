#pragma once
// What an engine node that produces an image offers to the inputs it is connected to: its
// current texture for a render context, and a refresh of its mip-mapped output before the
// textures are read. Nodes that produce no image do not implement it, and an image node
// that has nothing to show answers null.

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::Fwd {

class RenderContext;

class ImageSource {
public:
    virtual ~ImageSource() = default;

    // The node's texture at the context's time; null when it has none.
    virtual Core::BaseTexture* GetImageTexture(RenderContext& context);
    // Makes the node's mip-mapped output ready; nothing by default.
    virtual void RefreshImageOutput();
};

} // namespace Orvane::Fwd
