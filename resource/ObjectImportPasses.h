#pragma once
// The passes that turn a conversion's import records into a layer's meshes: polygon sorting,
// tangents, smoothing-group normals, mesh assembly, point normals and the index remap. The
// polygon passes themselves are members of ObjectLayer. Every pass works on the pools of
// the registered ObjectLoadTemporaryBuffers, which the conversion holds for its whole run;
// reports go to the log with the source "ObjectLoadHelpers".

#include "resource/ImportRecords.h"

#include <cstdint>

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class ObjectLayer;
struct LwoPolygonRun;

// Sort order of polygons: by the address of their material (-1, 0 or 1).
int ComparePolygonMaterials(const ImportPolygon& a, const ImportPolygon& b);
// Sorts the list's polygons by material, keeping their order within one material.
void SortPolygonList(ImportPolygonList& polyList);

// Sum of the corner counts of the run's polygons.
uint32_t CountRunCorners(const LwoPolygonRun& run);

// Each vertex instance's tangent from the summed corner frames of its smoothing group.
void ComputeTangents(ImportPoint* points, uint32_t pointCount);
// Each vertex instance's normal and tangent averaged over the corners of its smoothing group
// whose normals lie within 80 degrees of its own.
void ComputeSmoothingGroupNormals(ImportPoint* points, uint32_t pointCount);

// One mesh per run of equal materials in the sorted list, with its bounds and mesh geometry;
// the bone records of the weight maps the run's points use; and, with "Retain Vertex Data",
// the list's polygons appended to the layer's polygon store. The running triangle offset
// grows by the triangles made.
void AssembleMeshes(const ImportPolygonList& polyList, const ImportPoint* points, uint32_t materialCount,
                    ObjectLayer& layer, BaseObjectLoaderHandler& handler, bool skipPolygonStore, bool patch,
                    uint32_t& triangleOffset);

// Each point normal := the normalised sum of the face normals of the list's polygons that
// use the point.
void ComputePointNormals(uint32_t pointCount, ImportPoint* points, const ImportPolygonList& polyList);

// Renumbers each mesh's vertex instances locally by first use in its triangles, fills the
// source table with their point indices and the base vertices, then frees the triangle
// index lists (corner indices and counts stay as the topology). Triangles naming an
// instance that does not exist are reported and dropped.
void RemapMeshIndices(ObjectLayer& layer, uint32_t pointCount, ImportPoint* points);

} // namespace Orvane::OrvaneResource
