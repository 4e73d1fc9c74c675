#include "FXBase/Resource/NodeGeneratedResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\NodeGeneratedResource";

void SetImporterText(ResourceImporter* importer, const char* name, const std::string& value)
{
    if (!importer)
        return;
    if (Property* property = importer->FindProperty("", name))
        property->SetValueString(value);
}
} // namespace

NodeGeneratedResource::~NodeGeneratedResource()
{
    delete[] m_data;
}

bool NodeGeneratedResource::Load(const std::string& fileName, const std::string& stringData)
{
    m_fileName = fileName;
    m_stringData = stringData;
    Core::FileStream file;
    if (!file.Open(fileName))
        return false;
    const uint64_t size = file.GetSize();
    if (size == 0 || size > UINT32_MAX) {
        file.Close();
        return false;
    }
    auto* data = new uint8_t[size];
    const uint64_t read = file.Read(data, size);
    file.Close();
    delete[] m_data;
    m_data = data;
    m_dataSize = static_cast<uint32_t>(read);
    return true;
}

bool NodeGeneratedResource::SetData(uint8_t* data, uint32_t size, const std::string& stringData)
{
    if (m_fileName.empty())
        return false;
    bool written;
    {
        // Nothing on the way may be served from the project archive.
        Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
        written = WriteDataFile(m_fileName, data, size);
    }
    if (data != m_data) {
        delete[] m_data;
        m_data = data;
    }
    m_dataSize = size;
    m_stringData = stringData;
    SetImporterText(GetImporter(), "String Data", stringData);
    return written;
}

bool NodeGeneratedResource::SetContents(const std::string& fileName, const std::string& stringData, uint8_t* data,
                                        uint32_t size)
{
    m_fileName = fileName;
    m_stringData = stringData;
    if (data != m_data) {
        delete[] m_data;
        m_data = data;
    }
    m_dataSize = size;
    return true;
}

uint32_t NodeGeneratedResource::Create(const std::string& text1, const std::string& text2, const std::string& suffix,
                                       uint8_t* data, uint32_t size, const std::string& stringData)
{
    Document* document = Document::GetCurrent();
    if (!document) {
        ORV_FAIL(kModule) << "invalid doc";
        return 0;
    }
    ResourceImporter* importer = document->GetFactoryManager()
                                     ? document->GetFactoryManager()->CreateResourceImporter(kImporterClassId)
                                     : nullptr;
    if (!importer) {
        ORV_ASSERT(kModule, 0) << "Error: resource importer not found for node generated resource?";
        return 0;
    }
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);

    const std::string fileName = MakeFileName(text1, text2, suffix);
    SetImporterText(importer, "String Data", stringData);
    SetImporterText(importer, "Filename", fileName);

    auto* resource = new NodeGeneratedResource(importer);
    importer->Release();
    resource->SetContents(fileName, stringData, data, size);
    WriteDataFile(fileName, data, size);

    ResourceManager* manager = document->GetResourceManager();
    uint32_t id = 0;
    if (manager) {
        id = manager->GetFreeResourceId();
        resource->SetId(id);
        manager->AddResource(resource);
    }
    resource->Release();
    return id;
}

std::string NodeGeneratedResource::MakeFileName(const std::string& text1, const std::string& text2,
                                                const std::string& suffix)
{
    const std::string joined = text1 + text2;
    std::string name;
    for (char c : joined) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            name += c;
        else if (c == ' ' || c == '_')
            name += '_';
    }
    if (name.empty())
        name = "unknown_node";
    return name + suffix;
}

std::string NodeGeneratedResource::MakeFullPath(const std::string& fileName)
{
    const Document* document = Document::GetCurrent();
    if (!document) {
        ORV_FAIL(kModule) << "invalid doc";
        return std::string();
    }
    std::string folder = Core::GetDrive(document->GetFileName()) + Core::GetDirectory(document->GetFileName());
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    // A document without a folder keeps its data files in the working folder.
    std::string path = folder.empty() ? fileName : folder + "\\" + fileName;
    Core::ConvertSlashes(path);
    return path;
}

bool NodeGeneratedResource::IsPlainFileName(const std::string& fileName)
{
    if (fileName.empty() || fileName == "." || fileName == "..")
        return false;
    return fileName.find_first_of("\\/:") == std::string::npos;
}

bool NodeGeneratedResource::WriteDataFile(const std::string& fileName, const uint8_t* data, uint32_t size)
{
    if (!IsPlainFileName(fileName)) {
        ORV_FAIL(kModule) << "Error: invalid data file name: " << fileName;
        return false;
    }
    const std::string path = MakeFullPath(fileName);
    if (path.empty())
        return false;
    Core::FileStream file;
    if (!file.Create(path, true)) {
        ORV_ASSERT(kModule, 0) << "Error: file write failed";
        return false;
    }
    const uint64_t written = size > 0 && data ? file.Write(data, size) : 0;
    const bool complete = written == size;
    if (!complete) {
        ORV_ASSERT(kModule, 0) << "Error writing file";
    }
    file.Close();
    return complete;
}

} // namespace Orvane::FXBase
