#pragma once
// The exchange between the mesh and scene importers' option properties (unnamed group) and
// their options record. Each importer names the fields it carries, in its own order;
// integers travel as "%d" texts, the scene scale as "%f".

#include "resource/ObjectLoadOptions.h"

#include <cstddef>

namespace Orvane::FXBase {

class PropertyManager;

enum class ObjectOptionField {
    CompressTextures,
    RetainVertexData,
    FixUpRotationKeys,
    FlipUVs,
    FlipXAxis,
    FlipZAxis,
    AxisConvert,
    Triangulate,
    SceneScale,
    FlattenScene,
};

// The property name of a field ("Compress Textures", "Scene Scale"...).
const char* ObjectOptionPropertyName(ObjectOptionField field);

// Copies the listed properties into the record: atoi of an integer's text, atof of the
// scale's; a missing property gives 0 (1.0 for the scale). Retain vertex data always ends
// up 1: every import keeps the vertex data whatever the property says.
void ReadObjectOptions(const PropertyManager& properties, OrvaneResource::ObjectLoadOptions& options,
                       const ObjectOptionField* fields, size_t count);
// Writes the listed fields back into the properties that exist.
void WriteObjectOptions(PropertyManager& properties, const OrvaneResource::ObjectLoadOptions& options,
                        const ObjectOptionField* fields, size_t count);

} // namespace Orvane::FXBase
