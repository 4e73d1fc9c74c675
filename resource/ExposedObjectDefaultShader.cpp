#include "resource/ExposedObjectDefaultShader.h"

namespace Orvane::OrvaneResource {

void ExposedObjectDefaultShader::SetValue(Core::BaseUberShader* shader) { m_value = shader ? shader : m_source; }

} // namespace Orvane::OrvaneResource
