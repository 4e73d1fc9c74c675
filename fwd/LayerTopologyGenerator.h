#pragma once
// The object layer's topology passes run on the GPU topology generator. Each layer owns one
// of these; it keeps the generator's intermediate results (the winged edges of the
// smoothing connections) to itself and hands out only the buffers the layer asked for, all
// borrowed from the render-target cache. Render thread only.
#include "fwd/DeformerTopologyGenerator.h"
#include "fwd/ObjectLayer.h"

namespace Orvane::Fwd {

class LayerTopologyGenerator final : public ObjectLayer::TopologyGenerator {
public:
    bool Subdivide(RenderContext& context, const SubdivisionMesh& input, uint32_t polygonCount,
                   uint32_t vertexCount, SubdivisionMesh& output) override;
    bool GenerateSmoothingConnections(RenderContext& context, const Polygons& polygons, uint32_t vertexCount,
                                      VertexLists& output) override;
    bool GenerateVertexPolygons(RenderContext& context, const Polygons& polygons, Buffer* positions,
                                uint32_t vertexCount, Buffer* vertexCountBuffer, VertexLists& output) override;
    Buffer* GeneratePolygonNormals(RenderContext& context, const Polygons& polygons, Buffer* positions) override;
    Buffer* GeneratePolygonTangentsBinormals(RenderContext& context, const Polygons& polygons,
                                             Buffer* positions) override;

    DeformerTopologyGenerator& GetGenerator() { return m_generator; }

private:
    DeformerTopologyGenerator m_generator;
};

} // namespace Orvane::Fwd
