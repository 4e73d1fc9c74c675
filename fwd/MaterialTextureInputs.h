#pragma once
// Resolves the texture inputs of a material property group: every node connected to one
// of the group's ten texture inputs may supply the texture of that slot, and of several
// the last one that qualifies wins.

namespace Orvane::Scenegraph {
class RenderContext;
}
namespace Orvane::OrvaneResource {
class ObjectMaterialProperties;
}

namespace Orvane::Fwd {

// For each texture input in order, visits its connections in connection order. A node is
// passed over when it is null or disabled or, with a context, not active at the context's
// time; child selectors are followed to the node they pick, which is tested again. The
// supplying kinds: render to texture (unless passing through), field, image plane, 2D
// image, video processing (marked as used; its mip-mapped output is made when it has an
// output), generator (marked as used) and colour ramp. The slot takes the winner's texture,
// or its default texture when nothing qualified.
void ResolveMaterialTextureInputs(const Scenegraph::RenderContext* context,
                                  OrvaneResource::ObjectMaterialProperties& group);

} // namespace Orvane::Fwd
