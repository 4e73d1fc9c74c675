#include "fwd/LayerTopologyGenerator.h"

#include "d3d11/StructuredBuffer.h"

namespace Orvane::Fwd {

bool LayerTopologyGenerator::Subdivide(RenderContext& context, const SubdivisionMesh& input, uint32_t polygonCount,
                                       uint32_t vertexCount, SubdivisionMesh& output)
{
    output = SubdivisionMesh();
    SubdivisionData made;
    Buffer* cornerUVs = input.m_polygonUVs;
    m_generator.Subdivide(made, context, input.m_polygonList, input.m_polygonIndices, input.m_polygonCount,
                          input.m_positions, input.m_colours, input.m_vertexUVs, cornerUVs, input.m_vertexCount,
                          polygonCount, vertexCount);
    if (!made.m_vertices || !made.m_polygons || !made.m_polygonIndices) {
        made.Release();
        return false;
    }
    output.m_positions = made.m_vertices;
    output.m_colours = made.m_colours;
    output.m_vertexUVs = made.m_vertexUVs;
    output.m_polygonList = made.m_polygons;
    output.m_polygonIndices = made.m_polygonIndices;
    output.m_polygonUVs = made.m_cornerUVs;
    output.m_polygonCount = made.m_polygonCounter;
    output.m_vertexCount = made.m_vertexCounter;
    return true;
}

bool LayerTopologyGenerator::GenerateSmoothingConnections(RenderContext& context, const Polygons& polygons,
                                                          uint32_t vertexCount, VertexLists& output)
{
    output = VertexLists();
    WingedEdgeData edges;
    m_generator.GenerateWingedEdges(edges, context, polygons.m_polygonList, polygons.m_polygonIndices,
                                    polygons.m_polygonCount, polygons.m_vertexCount, polygons.m_numPolygons,
                                    vertexCount);
    VertexPolygonData lists;
    m_generator.GenerateVertexSmoothingConnections(lists, context, edges, vertexCount);
    // The edges only serve the connections: they go straight back.
    edges.Release();
    if (!lists.m_vertexLists || !lists.m_entries) {
        lists.Release();
        return false;
    }
    output.m_lists = lists.m_vertexLists;
    output.m_entries = lists.m_entries;
    return true;
}

bool LayerTopologyGenerator::GenerateVertexPolygons(RenderContext& context, const Polygons& polygons, Buffer*,
                                                    uint32_t vertexCount, Buffer* vertexCountBuffer,
                                                    VertexLists& output)
{
    output = VertexLists();
    VertexPolygonData lists;
    m_generator.GenerateVertexPolygons(lists, context, polygons.m_polygonList, polygons.m_polygonIndices,
                                       polygons.m_polygonCount, polygons.m_numPolygons, vertexCount,
                                       vertexCountBuffer);
    if (!lists.m_vertexLists || !lists.m_entries) {
        lists.Release();
        return false;
    }
    output.m_lists = lists.m_vertexLists;
    output.m_entries = lists.m_entries;
    return true;
}

LayerTopologyGenerator::Buffer* LayerTopologyGenerator::GeneratePolygonNormals(RenderContext& context,
                                                                               const Polygons& polygons,
                                                                               Buffer* positions)
{
    return m_generator.GeneratePolygonNormals(context, polygons.m_polygonList, polygons.m_polygonIndices,
                                              polygons.m_polygonCount, polygons.m_numPolygons, positions);
}

LayerTopologyGenerator::Buffer* LayerTopologyGenerator::GeneratePolygonTangentsBinormals(RenderContext& context,
                                                                                         const Polygons& polygons,
                                                                                         Buffer* positions)
{
    return m_generator.GeneratePolygonTangentsBinormals(context, polygons.m_polygonList, polygons.m_polygonIndices,
                                                        polygons.m_polygonCount, polygons.m_numPolygons, positions,
                                                        polygons.m_polygonUVs);
}

} // namespace Orvane::Fwd
