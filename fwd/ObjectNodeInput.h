#pragma once
// A node input that takes the geometry-producing node kinds and child selectors, through
// which a node reads other nodes' geometry, one connection at a time, into an object
// render-data record.
//
// Accepted kinds, in order: mesh objects, depth-camera meshes, text, 3D primitives, graph
// geometry, facial tracking geometry, combined geometry, procedural meshing, particle mesh
// wraps, extruded splines, block grids, photon visualisers, network-received geometry,
// particle trails and child selectors. A particle mesh wrap may be connected but yields no
// geometry. Main thread only.

#include "fwd/NodeInput.h"

#include <cstdint>

namespace Orvane::Fwd {

class RenderContext;
struct ObjectRenderData;

class ObjectNodeInput : public NodeInput {
public:
    ObjectNodeInput(const char* name, int32_t maxConnections);
    ~ObjectNodeInput() override;

    // Fills the record from the node at connection `index`: the connected node must have
    // its active bit and be active at the context's time; child selectors are followed to
    // the node they pick, which must be enabled. The record gets the node's transforms,
    // its buffers after deformation (its own deformers' output wins over its own buffers;
    // without `includeDeformation` only its own buffers), counts, bounds, colour and
    // material descriptions. The context's deform context and times are as before the
    // call; its current material settings have their texture sources resolved, and for
    // the primitive kinds that carry a material they hold that material.
    //
    // False (the record partly written) for a missing connection, an inactive or
    // disabled node, a selector that picks nothing, a kind without its geometry and a
    // kind that offers none. Nothing is logged.
    bool GetObjectRenderData(ObjectRenderData& record, RenderContext& context, bool includeDeformation,
                             uint32_t index) const;
};

} // namespace Orvane::Fwd
