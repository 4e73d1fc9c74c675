#pragma once
// The exposed shader of mesh object nodes ("Shader"): clearing its value falls back to the
// source, so a node always has the shader it was given as the one its materials draw with.

#include "scenegraph/ExposedShader.h"

namespace Orvane::OrvaneResource {

class ExposedObjectDefaultShader : public Scenegraph::ExposedShader {
public:
    using Scenegraph::ExposedShader::ExposedShader;

    // Null stores the source.
    void SetValue(Core::BaseUberShader* shader) override;
};

} // namespace Orvane::OrvaneResource
