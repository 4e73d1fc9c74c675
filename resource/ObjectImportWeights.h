#pragma once
// Bone and weight data of imported layers: the bone-name table check of a conversion, the
// retained vertex records (one 64-byte record per point with up to four bone weights) and
// the layer's weight-map data (ObjectLayer::BuildWeightMapData). Reports go to the log with
// the source "ObjectLoadHelpers".

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {

class BaseObjectLoaderHandler;
class ObjectLayer;
struct ImportPoint;

// Looks every weight's map name up in the bone-name table, appending the missing ones while
// additions are allowed; positions from 256 on are reported.
void BuildBoneTable(uint32_t pointCount, const ImportPoint* points, std::vector<std::string>& boneNames,
                    bool allowAdditions);

// With "Retain Vertex Data" and no vertex array yet: one vertex record per point, then the
// weight-map data.
void BuildRetainedVertexData(ObjectLayer& layer, uint32_t pointCount, const ImportPoint* points,
                             const BaseObjectLoaderHandler& handler);

} // namespace Orvane::OrvaneResource
