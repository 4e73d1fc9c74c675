#include "FXBase/Resource/BaseObjectResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/BaseLoadObject.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"

#include <cstdio>

namespace Orvane::FXBase {

namespace {

constexpr const char* kBaseObjectResourceModule = "Resource\\BaseObjectResource";

// Writes one line with its LF expanded to CR LF, as Stream::WriteString does, and tells
// whether every byte went out.
bool WriteLine(Core::Stream& stream, const char* text)
{
    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            line += '\r';
        line += *c;
    }
    return stream.Write(line.data(), line.size()) == line.size();
}

} // namespace

BaseObjectResource::~BaseObjectResource()
{
    ReleaseEntry();
    if (m_handler)
        m_handler->Release();
    m_handler = nullptr;
    SetObject(nullptr);
}

void BaseObjectResource::ReleaseEntry()
{
    if (m_entry && m_handler)
        m_handler->ReleaseObject(m_entry);
    m_entry = nullptr;
}

OrvaneResource::Object* BaseObjectResource::GetObject() const
{
    if (m_entry)
        return *m_entry;
    return m_object;
}

std::string BaseObjectResource::GetName() const
{
    if (!m_fileName.empty())
        return Core::GetPathWithoutDrive(m_fileName);
    return m_object ? Core::GetPathWithoutDrive(m_object->GetPath()) : std::string();
}

std::string BaseObjectResource::GetInfo() const
{
    const OrvaneResource::Object* object = GetObject();
    if (!object)
        return std::string();
    const int layers = static_cast<int>(object->GetLayers().size());
    const int materials = static_cast<int>(object->GetSurfaces().size());
    char text[128];
    std::snprintf(text, sizeof(text), "%d %s, %d %s", layers, layers > 1 ? "Layers" : "Layer", materials,
                  materials > 1 ? "Materials" : "Material");
    std::string info = text;
    if (GetLoadTime() > 0.0f) {
        std::snprintf(text, sizeof(text), ", loaded in %.2fs", static_cast<double>(GetLoadTime()));
        info += text;
    }
    return info;
}

void BaseObjectResource::ApplyToNode(Node* node)
{
    if (!IsNodeOfClass(node, kObjectNodeClassId))
        return;
    SetupNodeProperty(node, "Object", static_cast<int32_t>(GetReferenceNumber()));
    SetupNodeProperty(node, "Layer Index", std::string("1"));
}

void BaseObjectResource::GetActions(std::vector<ResourceAction>& actions)
{
    actions.emplace_back(kExportHeaderAction, std::array<uint8_t, 4>{1, 0, 0, 0});
}

void BaseObjectResource::ExecuteAction(const std::string& action, void* ownerWindow)
{
    if (action != kExportHeaderAction)
        return;
    constexpr uint32_t kPathBufferSize = 2048;
    char path[kPathBufferSize] = {};
    Platform::OpenFileName request;
    request.m_structSize = 152;
    request.m_owner = static_cast<Platform::WindowHandle>(ownerWindow);
    request.m_filter = "Header Files (*.h)\0*.h\0All Files (*.*)\0*.*\0";
    request.m_file = path;
    request.m_maxFile = kPathBufferSize;
    request.m_title = kExportHeaderAction;
    request.m_defExt = "h";
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT;
    if (!Platform::GetSaveFileNameA(&request))
        return;
    const OrvaneResource::Object* object = GetObject();
    if (!object || object->GetLayers().empty())
        return;
    Core::FileStream file;
    if (!file.Create(path))
        return;
    ExportHeader(file, path);
    file.Close();
}

bool BaseObjectResource::ExportHeader(Core::Stream& stream, const std::string& fileName) const
{
    if (WriteHeader(stream))
        return true;
    ORV_WARNING(kBaseObjectResourceModule) << "unable to write header file: " << fileName;
    return false;
}

bool BaseObjectResource::WriteHeader(Core::Stream& stream) const
{
    const OrvaneResource::Object* object = GetObject();
    if (!object || object->GetLayers().empty() || !object->GetLayers().front())
        return false;
    const OrvaneResource::ObjectLayer& layer = *object->GetLayers().front();
    bool ok = true;
    char line[256];
    const auto& vertices = layer.m_vertices;
    if (!vertices.empty()) {
        const int n = static_cast<int>(vertices.size());
        std::snprintf(line, sizeof(line), "static const uint32 NumVertices = %d;\n", n);
        ok = WriteLine(stream, line) && ok;
        std::snprintf(line, sizeof(line), "static const float vertices[%d] = {\n", 2 * n);
        ok = WriteLine(stream, line) && ok;
        for (int i = 0; i < n; ++i) {
            std::snprintf(line, sizeof(line), i + 1 < n ? "%f, %f,\n" : "%f, %f\n",
                          static_cast<double>(vertices[i].m_position[0]),
                          static_cast<double>(vertices[i].m_position[1]));
            ok = WriteLine(stream, line) && ok;
        }
        ok = WriteLine(stream, "};\n") && ok;
    }
    const auto& polygons = layer.m_polygons;
    const int m = static_cast<int>(polygons.GetPolygonCount());
    if (m > 0) {
        std::snprintf(line, sizeof(line), "static const uint32 NumIndices = %d;\n", 3 * m);
        ok = WriteLine(stream, line) && ok;
        std::snprintf(line, sizeof(line), "static const uint32 Indices[%d] = {\n", 3 * m);
        ok = WriteLine(stream, line) && ok;
        for (int p = 0; p < m; ++p) {
            const uint32_t* corners = polygons.GetIndices(static_cast<uint32_t>(p));
            uint32_t index[3] = {0, 0, 0};
            const uint32_t count = polygons.GetPolygon(static_cast<uint32_t>(p)).m_numVertices;
            for (uint32_t c = 0; c < 3 && c < count; ++c)
                index[c] = corners[c];
            std::snprintf(line, sizeof(line), p + 1 < m ? "%d, %d, %d,\n" : "%d, %d, %d\n",
                          static_cast<int>(index[0]), static_cast<int>(index[1]), static_cast<int>(index[2]));
            ok = WriteLine(stream, line) && ok;
        }
        ok = WriteLine(stream, "};\n") && ok;
    }
    return ok;
}

void BaseObjectResource::GenerateMipMaps()
{
    if (m_handler)
        m_handler->GenerateMipMaps();
}

bool BaseObjectResource::Load(const std::string& path, const OrvaneResource::ObjectLoadOptions& options)
{
    m_fileName = path;
    if (!m_handler)
        m_handler = CreateLoaderHandler();
    if (!m_handler)
        return false;
    ReleaseEntry();
    const OrvaneResource::ObjectLoadOptions copy = options;
    m_handler->ClearNameLists();
    m_handler->m_importSettings = &copy;
    m_entry = m_handler->LoadObject(path, nullptr, Document::GetCurrent() != nullptr);
    m_handler->m_importSettings = nullptr;
    OnLoaded();
    return m_entry != nullptr;
}

void BaseObjectResource::SetObject(const std::string& fileName, OrvaneResource::Object** entry,
                                   OrvaneResource::BaseObjectLoaderHandler* handler)
{
    ReleaseEntry();
    if (m_handler)
        m_handler->Release();
    m_fileName = fileName;
    m_entry = entry;
    m_handler = handler;
}

void BaseObjectResource::SetObject(OrvaneResource::Object* object)
{
    if (object)
        object->AddRef();
    if (m_object)
        m_object->Release();
    m_object = object;
}

bool BaseObjectResource::LoadFromHandler(const std::string& name, OrvaneResource::Object* object)
{
    m_fileName = name;
    if (!m_handler)
        m_handler = CreateLoaderHandler();
    if (!m_handler)
        return false;
    ReleaseEntry();
    m_handler->m_importSettings = nullptr;
    m_entry = m_handler->AddLoadedObject(object, name);
    return m_entry != nullptr;
}

BaseObjectResource* BaseObjectResource::CreateObjectResource(const std::string& name, OrvaneResource::Object* object)
{
    Document* document = Document::GetCurrent();
    ResourceImporter* importer = document && document->GetFactoryManager()
                                     ? document->GetFactoryManager()->CreateResourceImporter(kImporterClassId)
                                     : nullptr;
    auto* loader = dynamic_cast<BaseLoadObject*>(importer);
    if (!loader) {
        if (importer)
            importer->Release();
        ORV_ASSERT_AT(kBaseObjectResourceModule, 160, 0) << "Error: resource importer not found for object resource?";
        return nullptr;
    }
    if (Property* fileName = loader->FindProperty("", "Filename"))
        fileName->SetValueString(name);
    BaseObjectResource* resource = loader->CreateResourceObject();
    loader->Release();
    resource->LoadFromHandler(name, object);
    if (ResourceManager* resources = document->GetResourceManager()) {
        resource->SetId(resources->GetFreeResourceId());
        resources->AddResource(resource);
    }
    return resource;
}

} // namespace Orvane::FXBase
