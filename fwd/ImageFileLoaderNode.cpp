#include "fwd/ImageFileLoaderNode.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Format.h"
#include "scenegraph/RSSFeedNode.h"
#include "scenegraph/RSSTextSelectorNode.h"

namespace Orvane::Fwd {

namespace ImageFileLoader {

// The target format a texture of this format is copied into.
uint32_t CopyFormat(uint32_t textureFormat)
{
    if (textureFormat == Gpu::FORMAT_R16G16B16A16_TYPELESS || textureFormat == Gpu::FORMAT_R16G16B16A16_FLOAT)
        return Gpu::FORMAT_R16G16B16A16_FLOAT;
    if (textureFormat == Gpu::FORMAT_R16G16_TYPELESS || textureFormat == Gpu::FORMAT_R16G16_FLOAT)
        return Gpu::FORMAT_R16G16_FLOAT;
    return Gpu::FORMAT_R8G8B8A8_UNORM;
}

} // namespace ImageFileLoader

void ImageFileProcessingJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->ProcessChain(context);
}

ImageFileLoaderNode::ImageFileLoaderNode()
{
    m_filenameSource.AddAcceptedType(Scenegraph::RSSFeedNode::kTypeId);
    m_filenameSource.AddAcceptedType(Scenegraph::RSSTextSelectorNode::kTypeId);
    m_job = new ImageFileProcessingJob(this);
}

ImageFileLoaderNode::~ImageFileLoaderNode()
{
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_texture)
        m_texture->Release();
    if (m_previousTexture)
        m_previousTexture->Release();
}

uint64_t ImageFileLoaderNode::GetTypeId() const { return kTypeId; }

uint32_t ImageFileLoaderNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_filenameSource);
    return VideoProcessingBaseNode::GetInputs(out);
}

uint32_t ImageFileLoaderNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    VideoProcessingBaseNode::GetEnvelopes(out);
    out.Add(&m_forceReload);
    return out.GetCount();
}

void ImageFileLoaderNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    // Loaders are traversed only by the renderer's scenes, with its context and manager.
    if (m_enabled)
        UpdateImage(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
}

bool ImageFileLoaderNode::IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    const bool active = VideoProcessingBaseNode::IsActive(context, renderManager);
    if (m_enabled)
        UpdateImage(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
    return active;
}

std::string ImageFileLoaderNode::GetRequestedName() const
{
    if (m_filenameSource.GetConnectionCount() > 0) {
        Core::BaseNode* node = m_filenameSource.GetNode(0);
        if (node && node->IsKindOf(Scenegraph::RSSFeedNode::kTypeId))
            return static_cast<Scenegraph::RSSFeedNode*>(node)->GetCurrentText();
        if (node && node->IsKindOf(Scenegraph::RSSTextSelectorNode::kTypeId))
            return static_cast<Scenegraph::RSSTextSelectorNode*>(node)->GetText();
    }
    return m_fileName;
}

D3D11::Texture* ImageFileLoaderNode::LoadTexture(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // Read from the file system: the mounted project archive is set aside for the load and
    // comes back however the load ends.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    if (!Core::FileExists(name))
        return nullptr;
    auto* texture = new D3D11::Texture();
    if (!texture->CreateFromFile(name)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

void ImageFileLoaderNode::UpdateImage(RenderContext& context, RenderManager& renderManager)
{
    const std::string name = GetRequestedName();
    const float force = m_forceReload.GetValue();
    const bool rising = m_lastForce < 0.5f && force > 0.5f;
    if (name != m_loadedName || !m_texture || rising) {
        ++m_loadCount;
        D3D11::Texture* loaded = LoadTexture(name);
        m_previousName = m_loadedName;
        if (m_previousTexture)
            m_previousTexture->Release();
        m_previousTexture = m_texture;
        m_loadedName = name;
        m_texture = loaded;
    }
    SetChainSource(this);
    ClearVisitFlags();
    if (m_texture) {
        renderManager.AddPreRenderJob(context, m_job);
        ClearChangeFlags();
    } else {
        OffscreenLayers::GiveBack(m_outputCopy);
    }
    m_lastForce = force;
}

void ImageFileLoaderNode::ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut, D3D11::RenderTarget*)
{
    if (!m_texture || !colourOut)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;
    const Gpu::Texture2DDesc& desc = m_texture->GetDesc();
    D3D11::RenderTarget* target = cache->LockRenderTarget(static_cast<int32_t>(desc.Width),
                                                          static_cast<int32_t>(desc.Height),
                                                          ImageFileLoader::CopyFormat(desc.Format), 1);
    if (!target)
        return;
    GetVisionUtils().CopyTarget(target, m_texture, context, false, false);
    *colourOut = target;
}

void ImageFileLoaderNode::ProcessChain(RenderContext& context)
{
    D3D11::RenderTarget* result = nullptr;
    D3D11::RenderTarget* depthResult = nullptr;
    ProcessFrame(context, &result, &depthResult, nullptr, nullptr);
    OffscreenLayers::GiveBack(result);
    OffscreenLayers::GiveBack(depthResult);
}

} // namespace Orvane::Fwd
