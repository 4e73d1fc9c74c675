#include "resource/C4DFile.h"

#include "Core/System/Log.h"

namespace Orvane::OrvaneResource {

bool C4DFile::Load(const std::string& path, Core::Stream&)
{
    ORV_WARNING("C4DFile") << "unable to load Cinema 4D file, no reader for the format: " << path;
    return false;
}

bool C4DFile::Convert(BaseObjectLoaderHandler*, bool) { return false; }

void C4DFile::FlattenScene(BaseObjectLoaderHandler*) {}

uint32_t C4DFile::GetPolygonObjectCount() const { return 0; }

const C4DPolygonObject* C4DFile::GetPolygonObject(uint32_t) const { return nullptr; }

uint32_t C4DFile::GetMaterialCount() const { return 0; }

bool C4DFile::BuildPolygons(uint32_t, ImportPolygonList&, ImportPoint*, ObjectLayer&) { return false; }

void C4DFile::ApplyTags(uint32_t, ImportPolygonList&, ImportPoint*, ObjectLayer&) {}

void C4DFile::FillMaterial(uint32_t, Material&, BaseObjectLoaderHandler*) {}

bool C4DFile::LoadFromCache(const std::string& /*cachePath*/, const std::string& /*sourcePath*/,
                            BaseObjectLoaderHandler* /*handler*/, const FileSignatureRecord& /*signature*/)
{
    return false;
}

} // namespace Orvane::OrvaneResource
