#pragma once
// An Alembic scene as a project resource ("ABC Scene"): the archive read by the Alembic
// bridge and converted through the loader handler into one shared object, which "Imported
// 3D Scene" nodes play. Besides the object, each particle system of the archive is
// published as a particle cache sub-resource.

#include "fwdfx/FwdSceneFileResource.h"

namespace Orvane::OrvaneResource {
class ABCFile;
}

namespace Orvane::FwdFX {

class FwdABCResource : public FwdSceneFileResource {
public:
    static constexpr const char* kTypeId = "D24360AA-D2BA-422B-B0E0-EC1C18A47DC1";

    explicit FwdABCResource(FXBase::ResourceImporter* importer) : FwdSceneFileResource(importer, true) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "ABC Scene"; }

    // Reads the archive and converts it; the file's size is kept in the scene. Offline,
    // the file comes from the disk even while a project archive is mounted (for this
    // thread only); else an archive entry held in memory is read from there. Unless
    // rebuild is set, the scene caches are tried first. True when the archive read and
    // converted.
    bool Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool offline, bool rebuild);

    OrvaneResource::ABCFile* GetScene() const;

protected:
    ~FwdABCResource() override = default;

    // A particle cache per particle system, named "<path> <i>: <system name>".
    void AppendSceneSubResources(std::vector<NewSubResource>& list) override;
};

} // namespace Orvane::FwdFX
