#pragma once
// A node graph that shades a material procedurally: it produces the extra preprocessor
// defines of the uber-shader variant (kept by the material record as text) and binds its
// own parameters to the effect before each draw.

namespace Orvane::D3D11 {
class Shader;
}
namespace Orvane::Scenegraph {
class RenderContext;
}

namespace Orvane::OrvaneResource {

class ShadingNode {
public:
    virtual ~ShadingNode() = default;

    // Sets the graph's parameters on the effect for the draw the context describes; a graph
    // without nodes binds nothing.
    virtual void BindParameters(Scenegraph::RenderContext&, D3D11::Shader&) {}
};

} // namespace Orvane::OrvaneResource
