#include "FXBase/Resource/Image.h"

#include "Core/Renderer/BaseTexture.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/LoadImage.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\Image";
} // namespace

Image::Image(ResourceImporter* importer) : Resource(importer)
{
    m_thumbnail.Init();
}

Image::~Image()
{
    if (m_texture)
        m_texture->Release();
    m_thumbnail.FreePixels();
}

std::string Image::GetName() const
{
    return m_texture ? Core::GetPathWithoutDrive(m_texture->GetName()) : std::string();
}

void Image::ApplyToNode(Node* node)
{
    if (!node || node->GetNodeKind() != Node::kNodeKindEffect)
        return;
    const auto reference = static_cast<int32_t>(GetReferenceNumber());
    if (IsNodeOfClass(node, kImagePlaneClassId)) {
        SetupNodeProperty(node, "Image", reference);
    } else if (IsNodeOfClass(node, kVideoLoaderClassId)) {
        SetupNodeProperty(node, "Video", reference);
        SetupNodeProperty(node, "Static Image (Process Only Once)", 1);
    }
}

void Image::AttachExternalTexture(void* /*texture*/, void* /*view*/) {}

void Image::DetachExternalTexture() {}

void Image::MakeThumbnail() {}

bool Image::SetTexture(Core::BaseTexture* texture)
{
    ORV_ASSERT(kModule, m_texture == 0) << "image allready created";
    if (!texture) {
        ORV_FAIL(kModule) << "invalid texture";
        return false;
    }
    ReplaceTexture(texture);
    MakeThumbnail();
    return true;
}

void Image::ReplaceTexture(Core::BaseTexture* texture)
{
    if (texture)
        texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
}

Image* Image::CreateFromTexture(const std::string& fileName, Core::BaseTexture* texture)
{
    Document* document = Document::GetCurrent();
    FactoryManager* factories = document ? document->GetFactoryManager() : nullptr;
    ResourceImporter* created = factories ? factories->CreateResourceImporter(kImporterClassId) : nullptr;
    auto* importer = dynamic_cast<LoadImageA*>(created);
    if (!importer) {
        if (created)
            created->Release();
        ORV_ASSERT(kModule, 0) << "Error: resource importer not found for object resource?";
        return nullptr;
    }
    if (Property* property = importer->FindProperty("", "Filename"))
        property->SetValueText(fileName.c_str());
    Image* image = importer->CreateImageResource();
    importer->Release();
    if (!image)
        return nullptr;
    image->SetTexture(texture);
    if (texture)
        texture->SetName(fileName);
    if (ResourceManager* manager = document->GetResourceManager()) {
        image->SetId(manager->GetFreeResourceId());
        manager->AddResource(image);
    }
    return image;
}

} // namespace Orvane::FXBase
