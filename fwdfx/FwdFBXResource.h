#pragma once
// An FBX scene as a project resource ("FBX Scene"): the scene read by the FBX bridge and
// converted through the loader handler into one shared object, which "Imported 3D Scene"
// nodes play and which is also published as an object sub-resource.

#include "fwdfx/FwdSceneFileResource.h"

namespace Orvane::OrvaneResource {
class FBXFile;
}

namespace Orvane::FwdFX {

class FwdFBXResource : public FwdSceneFileResource {
public:
    static constexpr const char* kTypeId = "15FC53CD-F9BD-4953-9DCC-F343AB046BE9";

    explicit FwdFBXResource(FXBase::ResourceImporter* importer) : FwdSceneFileResource(importer, false) {}

    const char* GetTypeId() const override { return kTypeId; }
    std::string GetTypeName() const override { return "FBX Scene"; }

    // Reads the scene (triangulate and axis convert from the record; on and off without
    // one) and converts it. Unless rebuild is set, the scene caches are tried first. True
    // when the scene read and converted.
    bool Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool rebuild);

    OrvaneResource::FBXFile* GetScene() const;

protected:
    ~FwdFBXResource() override = default;
};

} // namespace Orvane::FwdFX
