#pragma once
// A baked meshing animation (".mba", a baked surface net) as a project resource: the
// surface net that the baked surface net node reads through its "Meshing Animation"
// property, read whole by Load. Placing it makes no node.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
class BakedSurfaceNet;
}

namespace Orvane::FXBase {

class BakedMeshingAnimation : public Resource {
public:
    static constexpr const char* kTypeId = "C7F48E4B-72A0-4EB3-B073-0DB1AF6E28AD";

    explicit BakedMeshingAnimation(ResourceImporter* importer = nullptr) : Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Baked Meshing Animation"; }

    // Stores the path and reads the file (search paths and the mounted project archive
    // apply) into a new data record, kept on success and deleted on failure. False when the
    // file does not open or the reader refuses it (the reader's warning is the message).
    virtual bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    OrvaneResource::BakedSurfaceNet* GetData() const { return m_data; }

protected:
    ~BakedMeshingAnimation() override;

private:
    std::string m_path;
    OrvaneResource::BakedSurfaceNet* m_data = nullptr; // owned
};

inline OrvaneResource::BakedSurfaceNet* GetResourceData(const BakedMeshingAnimation* resource)
{
    return resource ? resource->GetData() : nullptr;
}

} // namespace Orvane::FXBase
