#pragma once
// A colour lookup table (".cube" 1D or 3D, or ".3dl" 3D, chosen by the file's extension)
// as a project resource. The colour-grading effects compare the resource's type id and then
// read the table and its texture from the LUT file object.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Fwd {
class CubeLUTFile;
}

namespace Orvane::FwdFX {

class FwdCubeLUTResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "14EA451C-E2F3-4D53-A794-8E96C4B54E98";
    // The "Apply Colour LUT" node.
    static constexpr const char* kNodeClassId = "70720BC2-5005-46EF-AA26-140A55961BA3";

    explicit FwdCubeLUTResource(FXBase::ResourceImporter* importer = nullptr) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Cube LUT"; }
    // "1D, <size>" or "3D, <size> x <size> x <size>" (a table without a size shows the 3D
    // form with zeros), then ", loaded in <seconds>s" when the load was timed; empty
    // without a table.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kNodeClassId; }
    // Sets the resource id into the node's "Attributes" / "Cube LUT"; instances and nodes
    // without the property are left alone. The node's class is not compared.
    void ApplyToNode(FXBase::Node* node) override;
    int32_t GetResourceKind() const override { return FXBase::kResourceKindLookup; }

    // Stores the path (also when the load fails) and reads the table; false, without a
    // table, when the reader refuses the file.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    Fwd::CubeLUTFile* GetLUTFile() const { return m_lutFile; }

protected:
    ~FwdCubeLUTResource() override;

private:
    void ReleaseFile();

    std::string m_path;
    Fwd::CubeLUTFile* m_lutFile = nullptr;
};

// The table the colour-grading effects read, or null.
inline Fwd::CubeLUTFile* GetResourceData(const FwdCubeLUTResource* resource)
{
    return resource ? resource->GetLUTFile() : nullptr;
}

} // namespace Orvane::FwdFX
