#pragma once
// The image resource of the framework: one texture and the thumbnail editors show. It is
// made by the image importer (LoadImageA); the renderer side derives the concrete image
// from it, supplying the thumbnail and what needs the render device.

#include "FXBase/Resource/ImageThumbnail.h"
#include "FXBase/Resource/Resource.h"

#include <string>

namespace Orvane::Core {
class BaseTexture;
}

namespace Orvane::FXBase {

class Image : public Resource {
public:
    static constexpr const char* kTypeId = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    static constexpr const char* kImporterClassId = "8EF34C74-3114-42db-B535-9D071B2EC65E";
    static constexpr const char* kVideoLoaderClassId = "5C8AF616-ED13-4b88-A967-91ED9186E18F";
    static constexpr const char* kImagePlaneClassId = "240B6939-D204-40EF-83EF-DAC9AAFE79C5";

    // No texture; the thumbnail starts empty.
    explicit Image(ResourceImporter* importer = nullptr);

    const char* GetTypeId() const override { return kTypeId; }
    // The texture's name (its file path) without drive and leading slashes; empty without
    // texture.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Image"; }
    // The "Video Loader" node type.
    std::string GetNodeClassId() const override { return kVideoLoaderClassId; }
    // Sets the image's reference into an "Image Plane" node's "Image" or a "Video
    // Loader" node's "Video" (and its "Static Image (Process Only Once)" to 1); instances
    // and other node types are left alone.
    void ApplyToNode(Node* node) override;
    int32_t GetResourceKind() const override { return kResourceKindImage; }

    // Wraps a texture from outside the resource system (and an optional view of it);
    // nothing here, the renderer side does it.
    virtual void AttachExternalTexture(void* texture, void* view);
    virtual void DetachExternalTexture();
    // Fills the thumbnail from the texture; nothing here, the renderer side does it.
    virtual void MakeThumbnail();

    // Holds the texture (one reference taken) and makes the thumbnail. An image that
    // already has a texture reports it and lets the earlier one go; null is refused.
    bool SetTexture(Core::BaseTexture* texture);
    Core::BaseTexture* GetTexture() const { return m_texture; }

    // A new image of the current document around an existing texture, made with a fresh
    // image importer whose "Filename" is the file name; the texture is named after the
    // file. It takes the lowest free id and is added to the document's resources. One
    // reference for the caller; null (reported) without a document or importer.
    static Image* CreateFromTexture(const std::string& fileName, Core::BaseTexture* texture);

    ImageThumbnail& GetThumbnail() { return m_thumbnail; }
    const ImageThumbnail& GetThumbnail() const { return m_thumbnail; }

protected:
    // Releases the texture and frees the thumbnail.
    ~Image() override;

    // The texture without the thumbnail or checks (the renderer side's external textures).
    void ReplaceTexture(Core::BaseTexture* texture);

private:
    Core::BaseTexture* m_texture = nullptr;
    ImageThumbnail m_thumbnail;
};

// The texture nodes draw, or null.
inline Core::BaseTexture* GetResourceData(const Image* image)
{
    return image ? image->GetTexture() : nullptr;
}

} // namespace Orvane::FXBase
