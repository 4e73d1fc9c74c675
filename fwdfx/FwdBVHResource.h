#pragma once
// A BVH motion file as a project resource: the parsed skeleton and motion values that the
// "Mocap Stream" node plays. A file that did not load leaves the resource without
// animation (not loaded); the project keeps it.

#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class BVHAnimation;
}

namespace Orvane::FwdFX {

class FwdBVHResource : public FXBase::Resource {
public:
    static constexpr const char* kTypeId = "B8F73114-C408-469F-82EB-4A357ECCE8A3";
    // The "Mocap Stream" node.
    static constexpr const char* kMocapStreamNodeClassId = "2D940946-51E3-4E8F-83D2-6BEBC756A917";

    explicit FwdBVHResource(FXBase::ResourceImporter* importer) : FXBase::Resource(importer) {}

    const char* GetTypeId() const override { return kTypeId; }
    // The path without its drive.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "BVH Animation"; }
    // "<frames> Frames, <seconds> Seconds" (one decimal); empty without animation.
    std::string GetInfo() const override;
    std::string GetNodeClassId() const override { return kMocapStreamNodeClassId; }
    // Sets the resource id into the node's "Mocap Stream"; instances are left alone.
    void ApplyToNode(FXBase::Node* node) override;
    bool IsLoaded() const override { return m_animation != nullptr; }

    // Stores the path and reads the file into a new animation; false, without animation,
    // when the file does not open.
    bool Load(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    // Null until a load succeeded.
    const Core::BVHAnimation* GetAnimation() const { return m_animation; }

protected:
    ~FwdBVHResource() override;

private:
    void FreeAnimation();

    std::string m_path;
    Core::BVHAnimation* m_animation = nullptr;
};

} // namespace Orvane::FwdFX
