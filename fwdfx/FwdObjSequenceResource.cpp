#include "fwdfx/FwdObjSequenceResource.h"

#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "fwdfx/FwdSceneTimeSetup.h"
#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/OBJSequenceFile.h"
#include "resource/ObjectLoadOptions.h"

#include <cstdio>

namespace Orvane::FwdFX {

namespace {

bool Opens(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    file.Close();
    return true;
}

} // namespace

FwdObjSequenceResource::~FwdObjSequenceResource()
{
    delete m_sequence;
    m_sequence = nullptr;
    if (m_handler)
        m_handler->Release();
}

std::string FwdObjSequenceResource::GetName() const
{
    std::string name = Core::GetPathWithoutDrive(m_fileName);
    if (!m_sequence)
        name += " <Failed to load>";
    return name;
}

std::string FwdObjSequenceResource::GetInfo() const
{
    if (!m_sequence)
        return std::string();
    char text[96];
    std::snprintf(text, sizeof(text), "%d frames", static_cast<int>(m_sequence->GetFrameCount()));
    std::string info = text;
    if (GetLoadTime() > 0.0f) {
        std::snprintf(text, sizeof(text), ", loaded in %.2fs", static_cast<double>(GetLoadTime()));
        info += text;
    }
    return info;
}

void FwdObjSequenceResource::ApplyToNode(FXBase::Node* node)
{
    SetupSceneTimeNode(*this, node, m_sequence != nullptr,
                       m_sequence ? static_cast<float>(m_sequence->m_endTime) : 0.0f,
                       m_sequence ? m_sequence->m_frameRate : 0.0);
}

bool FwdObjSequenceResource::Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool offline,
                                  bool rebuild)
{
    m_fileName = path;
    if (!m_handler)
        m_handler = FwdFX::CreateLoaderHandler();
    if (!m_handler)
        return false;
    if (!offline || !Core::BaseFileStream::GetMountedArchive())
        return ReadSequence(path, options, rebuild);

    // The project archive stays mounted for every other thread; this one reads the disk.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    std::string readPath = path;
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    if (!Opens(path) && doc && !doc->GetFileName().empty()) {
        std::string drive, directory, name, extension;
        Core::SplitPath(path, drive, directory, name, extension);
        std::string docDrive, docDirectory, docName, docExtension;
        Core::SplitPath(doc->GetFileName(), docDrive, docDirectory, docName, docExtension);
        for (const std::string& candidate :
             {docDrive + docDirectory + name + extension, docDrive + directory + name + extension}) {
            if (Opens(candidate)) {
                readPath = candidate;
                break;
            }
        }
    }
    return ReadSequence(readPath, options, rebuild);
}

bool FwdObjSequenceResource::ReadSequence(const std::string& path, OrvaneResource::ObjectLoadOptions* options,
                                          bool rebuild)
{
    delete m_sequence;
    m_sequence = nullptr;
    m_handler->m_importSettings = options;
    auto* sequence = new OrvaneResource::OBJSequenceFile();
    const bool retain = options ? options->m_retainVertexData != 0 : true;
    const bool loaded = sequence->Load(m_handler, path, retain, rebuild);
    if (loaded) {
        m_sequence = sequence;
        RebuildSubResources();
    } else {
        delete sequence;
    }
    m_handler->m_importSettings = nullptr;
    return loaded;
}

void FwdObjSequenceResource::RebuildSubResources()
{
    if (!m_sequence || !m_handler)
        return;
    std::vector<NewSubResource> fresh;
    // The sub-resource holds its own use of the shared entry, beside the sequence's.
    if (m_sequence->m_objectEntry)
        AppendObjectSubResource(fresh, m_fileName, m_handler->FindObject(m_sequence->GetPath().empty()
                                                                             ? m_fileName
                                                                             : m_sequence->GetPath()),
                                m_handler);
    ReplaceSubResources(*this, fresh);
}

} // namespace Orvane::FwdFX
