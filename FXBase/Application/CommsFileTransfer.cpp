// File chunks (message 16), resource records (message 12) and resource deletions
// (message 13) of the network-edit connection.

#include "FXBase/Application/CommsFileTransfer.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/CommsClient.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/CommsMessageType.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/TreeNode/Iterators/NotifyPropertyChanged.h"
#include "FXBase/TreeNode/Iterators/RemapResourceId.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\CommsManager";
constexpr uint32_t kMaxReceivedFileSize = 1073741824u;

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// The listed resource of the document's own manager with exactly this id.
Resource* FindOwnResource(ResourceManager* manager, uint32_t id)
{
    if (!manager)
        return nullptr;
    for (uint32_t i = 0; i < manager->GetNumResources(); ++i) {
        Resource* resource = manager->GetResource(i);
        if (resource && resource->GetId() == id)
            return resource;
    }
    return nullptr;
}

// Reads one entry value into the importer's property of that kind; false when the
// payload ends first.
bool ReadPropertyValue(CommsPayloadReader& reader, Property* property)
{
    switch (property->GetPropertyType()) {
    case kPropertyString: {
        std::string text;
        if (!reader.ReadString(text))
            return false;
        property->SetValueString(text);
        return true;
    }
    case kPropertyNumber: {
        auto* number = dynamic_cast<PropertyNumber*>(property);
        const uint32_t channels = property->GetNumChannels();
        for (uint32_t channel = 0; channel < channels; ++channel) {
            float value = 0.0f;
            if (!reader.ReadFloat(value))
                return false;
            if (number)
                number->SetChannelValue(channel, value);
        }
        return true;
    }
    case kPropertyResource: {
        int32_t id = 0;
        if (!reader.ReadInt(id))
            return false;
        if (auto* resource = dynamic_cast<PropertyResource*>(property))
            resource->SetResourceId(static_cast<uint32_t>(id));
        return true;
    }
    default:
        return true;
    }
}

// Writes one entry value of the importer's property.
void WritePropertyValue(uint8_t* buffer, uint32_t& position, const Property* property)
{
    switch (property->GetPropertyType()) {
    case kPropertyString:
        WriteString(buffer, position, property->GetValueString());
        break;
    case kPropertyNumber: {
        const auto* number = dynamic_cast<const PropertyNumber*>(property);
        const uint32_t channels = property->GetNumChannels();
        for (uint32_t channel = 0; channel < channels; ++channel)
            WriteFloat(buffer, position, number ? number->GetValue(channel) : 0.0f);
        break;
    }
    case kPropertyResource: {
        const auto* resource = dynamic_cast<const PropertyResource*>(property);
        WriteInt(buffer, position, resource ? static_cast<int32_t>(resource->GetResourceId()) : 0);
        break;
    }
    default:
        break;
    }
}

} // namespace

std::string GetLocalAppDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string native = data && data[0] == '/' ? std::string(data) : HomeFolder() + "/.local/share";
    std::string path = Core::FromNativePath(native);
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string GetNetworkEditTemporaryFolder()
{
    return GetLocalAppDataFolder() + "\\" + "Vantrel\\NetworkEditTemporaryFiles\\";
}

std::string GetReceivedFileName(const std::string& path)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    std::string fileName = name + extension;
    if (fileName == "." || fileName == "..")
        return std::string();
    return fileName;
}

// --- sending --------------------------------------------------------------------------------------

bool CommsClient::SendFile(const std::string& path)
{
    // The path, its 0 byte and two int32 must leave room for a whole chunk of data.
    if (path.size() > kMaxFilePathLength) {
        ORV_WARNING(kModule) << "SendFile: path of " << path.size() << " bytes is too long to send: " << path;
        return false;
    }
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    bool result = false;
    if (size >= 1 && size <= kMaxSentFileSize) {
        std::vector<uint8_t> buffer(kCommsFileChunkBufferSize, 0);
        for (uint64_t offset = 0; offset < size; offset += kFileChunkData) {
            const uint32_t n = static_cast<uint32_t>(size - offset < kFileChunkData ? size - offset : kFileChunkData);
            uint32_t position = 0;
            WriteString(buffer.data(), position, path, kCommsFileChunkBufferSize);
            WriteInt(buffer.data(), position, static_cast<int32_t>(n), kCommsFileChunkBufferSize);
            WriteInt(buffer.data(), position, static_cast<int32_t>(offset), kCommsFileChunkBufferSize);
            if (file.Read(buffer.data() + position, n) != n) {
                // The file shrank while being sent: the chunk's data would be wrong.
                ORV_WARNING(kModule) << "SendFile: unable to read " << path;
                result = false;
                break;
            }
            result = SendPacket(MsgFileChunk, buffer.data(), position + n);
            if (!result)
                break;
        }
    }
    file.Close();
    return result;
}

bool CommsClient::SendResource(Resource* resource)
{
    ResourceImporter* importer = resource ? resource->GetImporter() : nullptr;
    if (!importer)
        return true;
    if (!resource->IsOffline()) {
        std::vector<std::string> files;
        importer->GetFiles(files);
        for (const std::string& file : files)
            if (!SendFile(file))
                return false;
    }
    std::vector<Property*> properties;
    importer->CollectProperties(properties);
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t position = 0;
    WriteString(buffer, position, importer->GetClassId());
    WriteUInt(buffer, position, resource->GetId());
    WriteInt(buffer, position, static_cast<int32_t>(properties.size()));
    for (const Property* property : properties) {
        WriteString(buffer, position, property->GetName());
        WriteString(buffer, position, property->GetDefaultValueText());
        WritePropertyValue(buffer, position, property);
    }
    return SendPacket(MsgResource, buffer, position);
}

bool CommsClient::SendResourceDeleted(Resource* resource)
{
    if (!resource)
        return false;
    uint8_t buffer[kCommsMessageBufferSize] = {};
    uint32_t position = 0;
    WriteUInt(buffer, position, resource->GetId());
    return SendPacket(MsgResourceDeleted, buffer, position);
}

void CommsManager::BroadcastResource(Resource* resource)
{
    if (!LockClients())
        return;
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        (*m_clients.At(i))->SendResource(resource);
    UnlockClients();
}

void CommsManager::BroadcastResourceDeleted(Resource* resource)
{
    if (!LockClients())
        return;
    for (uint32_t i = 0; i < m_clients.GetCount(); ++i)
        (*m_clients.At(i))->SendResourceDeleted(resource);
    UnlockClients();
}

// --- receiving ----------------------------------------------------------------------------------

bool CommsClient::ReceiveFile(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string path;
    int32_t n = 0;
    int32_t offset = 0;
    if (!reader.ReadString(path) || !reader.ReadInt(n) || !reader.ReadInt(offset))
        return true;
    if (n < 0 || static_cast<uint32_t>(n) > kFileChunkData || static_cast<uint32_t>(n) > reader.GetRemaining() ||
        offset < 0 || static_cast<uint32_t>(offset) > kMaxReceivedFileSize - static_cast<uint32_t>(n)) {
        ORV_WARNING(kModule) << "ReceiveFile: chunk of " << n << " bytes at offset " << offset << " of " << path
                             << " does not fit - ignored.";
        return true;
    }
    const uint8_t* data = reader.ReadBytes(static_cast<uint32_t>(n));
    const std::string fileName = GetReceivedFileName(path);
    if (fileName.empty()) {
        ORV_WARNING(kModule) << "ReceiveFile: no file name in " << path << " - ignored.";
        return true;
    }

    // Received files are written to the disk and never looked up in the project archive.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    const std::string vantrelFolder = GetLocalAppDataFolder() + "\\Vantrel\\";
    if (!Core::FileExists(vantrelFolder))
        Core::CreateDirectories(vantrelFolder);
    const std::string folder = GetNetworkEditTemporaryFolder();
    if (!Core::FileExists(folder))
        Core::CreateDirectories(folder);
    const std::string target = folder + fileName;

    Core::FileStream file;
    if (offset != 0) {
        if (!(Core::FileExists(target) && file.OpenDirect(target, false))) {
            ORV_WARNING(kModule) << "ReceiveFile: Trying to receive a file that doesn't exist.";
            // The chunk still goes to its place; the earlier chunks may yet arrive.
            if (!file.Create(target, false))
                return true;
        }
        file.Seek(offset, Core::SEEK_ORIGIN_BEGIN);
    } else if (!file.Create(target, true)) {
        return true;
    }
    if (n > 0)
        file.Write(data, static_cast<uint64_t>(n));
    file.Close();
    return true;
}

bool CommsClient::OnResource(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    std::string classId;
    uint32_t resourceId = 0;
    if (!reader.ReadString(classId) || !reader.ReadUInt(resourceId))
        return true;
    const uint32_t countPosition = reader.GetPosition();

    // Importers find received files relative to the application-data folder, on the disk.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    Core::BaseFileStream::ScopedSearchPath receivedFiles(GetLocalAppDataFolder() + "\\");

    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        if (!document)
            continue;
        ResourceImporter* importer = document->CreateResourceImporter(classId);
        if (!importer)
            continue;
        std::vector<Property*> properties;
        importer->CollectProperties(properties);

        reader.SetPosition(countPosition);
        int32_t count = 0;
        bool complete = reader.ReadInt(count);
        for (int32_t entry = 0; complete && entry < count; ++entry) {
            std::string name;
            std::string defaultValue;
            if (!reader.ReadString(name) || !reader.ReadString(defaultValue)) {
                complete = false;
                break;
            }
            Property* property = nullptr;
            for (Property* candidate : properties) {
                if (candidate->GetName() == name) {
                    property = candidate;
                    break;
                }
            }
            // The record carries no kind: without a local property of that name the value
            // cannot be skipped, so the entries end here.
            if (!property)
                break;
            if (!ReadPropertyValue(reader, property))
                complete = false;
        }
        if (!complete) {
            // The record ran past its payload.
            ORV_WARNING(kModule) << "OnResource: resource record of " << classId << " is incomplete - ignored.";
            importer->Release();
            return true;
        }

        Resource* resource = nullptr;
        if (importer->CreateResource(&resource) && resource) {
            resource->SetId(resourceId);
            ResourceManager* manager = document->GetResourceManager();
            Resource* existing = FindOwnResource(manager, resourceId);
            if (manager && !(existing && manager->ReplaceResource(existing, resource)))
                manager->AddResource(resource);
            NotifyPropertyChanged notify(resourceId);
            document->Accept(&notify);
            resource->Release();
        }
        importer->Release();
    }
    return true;
}

bool CommsClient::OnResourceDeleted(const uint8_t* payload, uint32_t length)
{
    CommsPayloadReader reader(payload, length);
    uint32_t resourceId = 0;
    if (!reader.ReadUInt(resourceId))
        return true;
    for (uint32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        Document* document = Document::GetDocument(d);
        if (!document)
            continue;
        ResourceManager* manager = document->GetResourceManager();
        Resource* resource = FindOwnResource(manager, resourceId);
        if (!resource)
            continue;
        RemapResourceId remap(resource, nullptr, true);
        document->Accept(&remap);
        manager->RemoveAndReleaseResource(resource);
        NotifyPropertyChanged notify(resourceId);
        document->Accept(&notify);
    }
    return true;
}

} // namespace Orvane::FXBase
