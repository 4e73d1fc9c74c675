#include "resource/Mesh.h"

#include "resource/MeshGeometry.h"

namespace Orvane::OrvaneResource {

Mesh::~Mesh()
{
    delete m_meshGeometry;
    m_meshGeometry = nullptr;
}

} // namespace Orvane::OrvaneResource
