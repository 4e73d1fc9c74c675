#pragma once
// A mesh object (LightWave or OBJ file) as a project resource: the loaded object data that
// object nodes draw. Here what the nodes read of it; the importer that loads the files
// grows with it.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::OrvaneResource {
class Object;
}

namespace Orvane::FwdFX {

class FwdObjectResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
    // The "3D Object" node type.
    static constexpr const char* kObjectNodeClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";

    explicit FwdObjectResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The object's file path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "3D Object"; }
    std::string GetNodeClassId() const override { return kObjectNodeClassId; }
    int32_t GetResourceKind() const override { return FXBase::kResourceKindMesh; }
    bool IsLoaded() const override { return m_object != nullptr; }

    // Holds a reference to the object (null for none).
    void SetObject(OrvaneResource::Object* object);
    OrvaneResource::Object* GetObject() const { return m_object; }

protected:
    ~FwdObjectResource() override;

private:
    OrvaneResource::Object* m_object = nullptr;
};

} // namespace Orvane::FwdFX
