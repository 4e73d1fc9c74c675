#pragma once
// A Cinema 4D scene as a project resource ("Cinema 4D Scene"): the scene read by the
// Cinema 4D bridge and converted through the loader handler into one shared object, which
// "Imported 3D Scene" nodes play and which is also published as an object sub-resource.

#include "fwdfx/FwdSceneFileResource.h"

namespace Orvane::OrvaneResource {
class C4DFile;
}

namespace Orvane::FwdFX {

class FwdC4DResource : public FwdSceneFileResource {
public:
    static constexpr const char* kTypeId = "A32FB26E-BD3D-4D7C-B2C3-9E85B2C8F91B";

    explicit FwdC4DResource(FXBase::ResourceImporter* importer) : FwdSceneFileResource(importer, false) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "Cinema 4D Scene"; }

    // Reads and converts the scene with the options record (which the handler points at
    // during the load). Unless rebuild is set, the scene caches are tried first. True when
    // the scene read and converted.
    bool Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool rebuild);

    OrvaneResource::C4DFile* GetScene() const;

protected:
    ~FwdC4DResource() override = default;
};

} // namespace Orvane::FwdFX
