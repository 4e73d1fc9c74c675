#pragma once
// A font file (TrueType or OpenType) as a project resource, for the text nodes: its bytes
// are kept in memory for the resource's whole life, in the renderer's font holder.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Fwd {
class FontResource;
}

namespace Orvane::FwdFX {

class FwdFontResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "36DD23EC-2C91-439A-98F6-D82D56FC43FD";
    // The "Text" node.
    static constexpr const char* kTextNodeClassId = "945BE7AE-E334-4530-9C91-C0E299DF54DB";

    explicit FwdFontResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "TrueType Font"; }
    std::string GetNodeClassId() const override { return kTextNodeClassId; }
    // Sets the resource id into the node's "Font"; instances are left alone.
    void ApplyToNode(FXBase::Node* node) override;
    int32_t GetResourceKind() const override { return FXBase::kResourceKindFont; }

    // Stores the path and keeps the file's bytes (search paths and the mounted project
    // archive apply); false when the file does not open. The bytes are not examined.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    const Fwd::FontResource* GetFont() const { return m_font; }

protected:
    ~FwdFontResource() override;

private:
    std::string m_path;
    Fwd::FontResource* m_font = nullptr;
};

} // namespace Orvane::FwdFX
