#include "resource/FBXFile.h"

#include "Core/System/Log.h"
#include "resource/ImportRecords.h"

namespace Orvane::OrvaneResource {

bool FBXFile::Load(const std::string& path, Core::Stream&, bool, bool)
{
    ORV_WARNING("FBXFile") << "unable to load FBX file, no reader for the format: " << path;
    return false;
}

bool FBXFile::Convert(BaseObjectLoaderHandler*, bool) { return false; }

void FBXFile::FlattenScene(BaseObjectLoaderHandler*) {}

uint32_t FBXFile::GetMeshCount() const { return 0; }

const FBXMesh* FBXFile::GetMesh(uint32_t) const { return nullptr; }

uint32_t FBXFile::GetMaterialCount() const { return 0; }

uint32_t FBXFile::BuildPoints(uint32_t, std::vector<ImportPoint>& points, float, bool)
{
    points.clear();
    return 0;
}

bool FBXFile::BuildPolygons(uint32_t, ImportPolygonList&, ImportPoint*, ObjectLayer&, bool, bool) { return false; }

void FBXFile::FillMaterial(uint32_t, Material&, BaseObjectLoaderHandler*) {}

bool FBXFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                            BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource
