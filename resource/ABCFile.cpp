#include "resource/ABCFile.h"

#include "Core/System/Log.h"
#include "resource/ImportRecords.h"

namespace Orvane::OrvaneResource {

bool ABCFile::Load(Core::Stream&, bool)
{
    ORV_WARNING("ABCFile") << "unable to load Alembic file, no reader for the format: " << m_path;
    return false;
}

bool ABCFile::LoadFromMemory(Core::Stream&, const std::string& path, bool)
{
    ORV_WARNING("ABCFile") << "unable to load Alembic file, no reader for the format: " << path;
    return false;
}

bool ABCFile::Convert(BaseObjectLoaderHandler*, bool) { return false; }

void ABCFile::FlattenScene(BaseObjectLoaderHandler*) {}

uint32_t ABCFile::GetMeshCount() const { return 0; }

const ABCMesh* ABCFile::GetMesh(uint32_t) const { return nullptr; }

uint32_t ABCFile::GetMaterialCount() const { return 0; }

uint32_t ABCFile::BuildPoints(uint32_t, std::vector<ImportPoint>& points, float, bool)
{
    points.clear();
    return 0;
}

void ABCFile::BuildAnimation(uint32_t, ObjectLayer&, BaseObjectLoaderHandler*) {}

bool ABCFile::BuildPolygons(uint32_t, ImportPolygonList&, ImportPoint*, ObjectLayer&, bool, bool) { return false; }

void ABCFile::FillMaterial(uint32_t, Material&, BaseObjectLoaderHandler*) {}

bool ABCFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                            BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource
