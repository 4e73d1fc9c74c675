#include "scenegraph/ExposedShader.h"

namespace Orvane::Scenegraph {

ExposedResource::~ExposedResource() = default;

ExposedShader::Parameter::Parameter(const char* name, float defaultValue)
    : m_name(name ? name : "")
    , m_envelope(defaultValue)
{
    // The envelope's name points into the parameter, which lives as long as it does.
    m_envelope.m_name = m_name.c_str();
}

ExposedShader::ExposedShader(const char* name)
    : m_name(name ? name : "")
{
}

ExposedShader::~ExposedShader() = default;

void ExposedShader::Apply(float) { SetValue(m_source); }

void ExposedShader::SetValue(Core::BaseUberShader* shader)
{
    if (shader)
        m_value = shader;
}

void ExposedShader::SetSource(Core::BaseUberShader* shader) { m_source = shader; }

ExposedShader::ParameterGroup& ExposedShader::AddParameterGroup(const char* name)
{
    m_groups.push_back(std::make_unique<ParameterGroup>());
    m_groups.back()->m_name = name ? name : "";
    return *m_groups.back();
}

uint32_t ExposedShader::GetEnvelopes(EnvelopeList& out)
{
    for (const std::unique_ptr<ParameterGroup>& group : m_groups)
        for (const std::unique_ptr<Parameter>& parameter : group->m_parameters)
            out.Add(&parameter->m_envelope);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
