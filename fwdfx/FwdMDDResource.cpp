#include "fwdfx/FwdMDDResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwdfx/FwdObjectResource.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <cstring>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kFwdMDDResourceModule = "FwdMDDResource";
// Frames whose points interpolation reproduces within this distance are dropped.
constexpr float kMDDOptimiseTolerance = 0.02f;
// The size of the Win32 open-file record the dialog is asked with, and of its file buffer.
constexpr uint32_t kMDDOpenFileNameSize = 152;
constexpr uint32_t kMDDFileBufferSize = 2048;
} // namespace

FwdMDDResource::~FwdMDDResource()
{
    if (m_loaderHandler) {
        if (m_mddFile)
            m_loaderHandler->ReleaseMDDFile(m_mddFile);
        if (m_chunkAnimation)
            m_loaderHandler->ReleaseMDDChunkAnimation(m_chunkAnimation);
        m_loaderHandler->Release();
    }
}

std::string FwdMDDResource::GetName() const
{
    return Core::GetPathWithoutDrive(m_fileName);
}

void FwdMDDResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "MDD File", static_cast<int32_t>(GetId()));
}

void FwdMDDResource::GetActions(std::vector<FXBase::ResourceAction>& actions)
{
    actions.emplace_back(kOptimiseAction);
}

bool FwdMDDResource::Load(const std::string& path)
{
    m_fileName = path;
    if (!m_loaderHandler)
        m_loaderHandler = Fwd::ObjectLoaderHandler::Acquire();
    // A second load gives back what the first one took.
    if (m_mddFile)
        m_loaderHandler->ReleaseMDDFile(m_mddFile);
    if (m_chunkAnimation)
        m_loaderHandler->ReleaseMDDChunkAnimation(m_chunkAnimation);
    m_mddFile = nullptr;
    m_chunkAnimation = nullptr;
    m_loaderHandler->ClearNameLists();
    if (Core::StrICmp(Core::GetExtension(path), ".mddchk") == 0) {
        m_chunkAnimation = m_loaderHandler->LoadMDDChunkAnimation(path);
        return m_chunkAnimation != nullptr;
    }
    m_mddFile = m_loaderHandler->LoadMDDFile(path);
    return m_mddFile != nullptr;
}

void FwdMDDResource::ExecuteAction(const std::string& action, void* /*ownerWindow*/)
{
    if (action != kOptimiseAction || !m_mddFile || !m_mddFile->m_object)
        return;
    OrvaneResource::MDDFile* cache = m_mddFile->m_object;
    if (cache->m_name.empty())
        return;

    char file[kMDDFileBufferSize] = {};
    Platform::OpenFileName request;
    request.m_structSize = kMDDOpenFileNameSize;
    request.m_filter = "Optimised MDD Files (*.mddopt)\0*.mddopt\0All Files (*.*)\0*.*\0";
    request.m_file = file;
    request.m_maxFile = kMDDFileBufferSize;
    request.m_title = "Optimised MDD Files";
    request.m_defExt = ".mddopt";
    request.m_flags = Platform::OFN_EXPLORER | Platform::OFN_OVERWRITEPROMPT;
    if (!Platform::GetOpenFileNameA(&request))
        return;

    // The shared cache is shortened in place, for every user; the renderer's copy of the
    // positions is rebuilt from it.
    if (cache->RemoveRedundantFrames(kMDDOptimiseTolerance))
        cache->OnLoaded();
    if (!cache->SaveOptimised(file))
        ORV_WARNING(kFwdMDDResourceModule) << "unable to save optimised MDD file: " << file;
}

uint8_t FwdMDDResource::ExportChunks(FXBase::Resource* objectResource)
{
    if (!m_mddFile || !m_mddFile->m_object || m_mddFile->m_object->m_name.empty())
        return 0;
    if (!objectResource || std::strcmp(objectResource->GetTypeId(), FwdObjectResource::kTypeId) != 0)
        return 0;
    const auto* objects = dynamic_cast<const FwdObjectResource*>(objectResource);
    const OrvaneResource::Object* object = objects ? objects->GetObject() : nullptr;
    if (!object)
        return 0;
    const OrvaneResource::MDDFile* cache = m_mddFile->m_object;
    const std::string chunkPath = m_fileName + "chk";
    uint8_t saved = 0;
    for (const OrvaneResource::ObjectLayer* layer : object->GetLayers()) {
        if (!layer || static_cast<int64_t>(layer->GetPointCount()) != cache->m_pointCount)
            continue;
        auto* animation = new OrvaneResource::MDDChunkAnimation();
        cache->BuildChunkAnimation(*animation, *layer);
        if (animation->Save(chunkPath))
            saved = 1;
        animation->Release();
    }
    return saved;
}

} // namespace Orvane::FwdFX
