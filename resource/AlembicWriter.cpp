#include "resource/AlembicWriter.h"

#include "Core/System/Log.h"

namespace Orvane::OrvaneResource {

AlembicWriter::~AlembicWriter()
{
    Finish();
}

bool AlembicWriter::OpenArchive(const std::string& path)
{
    ORV_WARNING("AlembicWriter") << "Alembic export is unavailable in this build; nothing written to " << path;
    m_open = false;
    return false;
}

bool AlembicWriter::AddPolyMesh(const std::string& /*name*/)
{
    return m_open;
}

bool AlembicWriter::WritePolyMeshSample(const std::string& /*name*/, const float* /*positions*/,
                                        const float* /*normals*/, const float* /*uvs*/, const int32_t* /*indices*/,
                                        const int32_t* /*faceCounts*/, int32_t /*vertexCount*/,
                                        int32_t /*indexCount*/, int32_t /*faceCount*/, bool /*perCornerUVs*/)
{
    return m_open;
}

void AlembicWriter::Finish()
{
    m_open = false;
}

} // namespace Orvane::OrvaneResource
