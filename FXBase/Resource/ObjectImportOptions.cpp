#include "FXBase/Resource/ObjectImportOptions.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyManager.h"

#include <cstdio>
#include <cstdlib>

namespace Orvane::FXBase {

namespace {

int32_t* IntField(OrvaneResource::ObjectLoadOptions& options, ObjectOptionField field)
{
    switch (field) {
    case ObjectOptionField::CompressTextures: return &options.m_compressTextures;
    case ObjectOptionField::RetainVertexData: return &options.m_retainVertexData;
    case ObjectOptionField::FixUpRotationKeys: return &options.m_fixUpRotationKeys;
    case ObjectOptionField::FlipUVs: return &options.m_flipUVs;
    case ObjectOptionField::FlipXAxis: return &options.m_flipXAxis;
    case ObjectOptionField::FlipZAxis: return &options.m_flipZAxis;
    case ObjectOptionField::AxisConvert: return &options.m_axisConvert;
    case ObjectOptionField::Triangulate: return &options.m_triangulate;
    case ObjectOptionField::FlattenScene: return &options.m_flattenScene;
    case ObjectOptionField::SceneScale: break;
    }
    return nullptr;
}

} // namespace

const char* ObjectOptionPropertyName(ObjectOptionField field)
{
    switch (field) {
    case ObjectOptionField::CompressTextures: return "Compress Textures";
    case ObjectOptionField::RetainVertexData: return "Retain Vertex Data";
    case ObjectOptionField::FixUpRotationKeys: return "Fix Up Rotation Keys";
    case ObjectOptionField::FlipUVs: return "Flip UVs";
    case ObjectOptionField::FlipXAxis: return "Flip X Axis";
    case ObjectOptionField::FlipZAxis: return "Flip Z Axis";
    case ObjectOptionField::AxisConvert: return "Axis Convert";
    case ObjectOptionField::Triangulate: return "Triangulate";
    case ObjectOptionField::SceneScale: return "Scene Scale";
    case ObjectOptionField::FlattenScene: return "Flatten Scene";
    }
    return "";
}

void ReadObjectOptions(const PropertyManager& properties, OrvaneResource::ObjectLoadOptions& options,
                       const ObjectOptionField* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Property* property = properties.FindProperty("", ObjectOptionPropertyName(fields[i]));
        if (fields[i] == ObjectOptionField::SceneScale) {
            options.m_sceneScale =
                property ? static_cast<float>(std::atof(property->GetValueString().c_str())) : 1.0f;
            continue;
        }
        *IntField(options, fields[i]) = property ? std::atoi(property->GetValueString().c_str()) : 0;
    }
    options.m_retainVertexData = 1;
}

void WriteObjectOptions(PropertyManager& properties, const OrvaneResource::ObjectLoadOptions& options,
                        const ObjectOptionField* fields, size_t count)
{
    auto& record = const_cast<OrvaneResource::ObjectLoadOptions&>(options);
    for (size_t i = 0; i < count; ++i) {
        Property* property = properties.FindProperty("", ObjectOptionPropertyName(fields[i]));
        if (!property)
            continue;
        char text[64];
        if (fields[i] == ObjectOptionField::SceneScale)
            std::snprintf(text, sizeof(text), "%f", static_cast<double>(options.m_sceneScale));
        else
            std::snprintf(text, sizeof(text), "%d", *IntField(record, fields[i]));
        property->SetValueString(text);
    }
}

} // namespace Orvane::FXBase
