#include "fwd/ObjectLoaderHandler.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <atomic>

namespace Orvane::Fwd {

ObjectLoaderHandler* ObjectLoaderHandler::s_current = nullptr;

ObjectLoaderHandler::ObjectLoaderHandler() { s_current = this; }

ObjectLoaderHandler::~ObjectLoaderHandler()
{
    if (m_defaultTexture) {
        m_defaultTexture->Release();
        m_defaultTexture = nullptr;
    }
    if (s_current == this)
        s_current = nullptr;
}

ObjectLoaderHandler* ObjectLoaderHandler::Acquire()
{
    if (s_current) {
        s_current->AddRef();
        return s_current;
    }
    return new ObjectLoaderHandler();
}

ObjectLoaderHandler* ObjectLoaderHandler::GetCurrent() { return s_current; }

D3D11::Texture* ObjectLoaderHandler::GetDefaultTexture()
{
    if (!m_defaultTexture) {
        if (!D3D11::RenderDevice::GetD3D11Instance())
            return nullptr;
        Gpu::Texture2DDesc desc;
        desc.Width = 1;
        desc.Height = 1;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.SampleDesc.Quality = 0;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        const uint32_t white = 0xFFFFFFFFu;
        auto* texture = new D3D11::Texture();
        if (!texture->CreateFromDesc(desc, &white, 4, 0)) {
            // Reported by the texture.
            texture->Release();
            return nullptr;
        }
        texture->SetName(kDefaultTextureName);
        m_defaultTexture = texture;
    }
    m_defaultTexture->AddRef();
    return m_defaultTexture;
}

OrvaneResource::ObjectLayer* ObjectLoaderHandler::CreateLayer() { return new ObjectLayer(); }

MeshGeometry* ObjectLoaderHandler::CreateMeshGeometry()
{
    static std::atomic<uint32_t> s_nextUniqueId{1};
    auto* geometry = new MeshGeometry();
    geometry->m_uniqueId = s_nextUniqueId.fetch_add(1);
    return geometry;
}

} // namespace Orvane::Fwd
