// Object nodes as shadow casters through the deferred renderer's shadow-map stage: a cube
// drawn by the object uber-shader lands in the shadow map of a spot light aimed at it, and
// in the one face of a point light's six-face array that looks at it, at its distance from
// the light, while the face looking away stays empty; the spot's min/max depth chain holds
// the cube too, whatever blend state the casters' pass left bound.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"
#include "Core/Math/Matrix.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "scenegraph/LightRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ObjectShadowCastersGpuTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;

// A cube of half-size 0.4 around (0, 0, 0.5).
std::vector<uint8_t> CubeObject()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Paint"});
    b.Layer(0, "cube").Points({-0.4f, -0.4f, 0.1f, 0.4f, -0.4f, 0.1f, 0.4f, 0.4f, 0.1f, -0.4f, 0.4f, 0.1f,
                               -0.4f, -0.4f, 0.9f, 0.4f, -0.4f, 0.9f, 0.4f, 0.4f, 0.9f, -0.4f, 0.4f, 0.9f});
    b.Faces({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
    b.PolygonTags("SURF", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// The device depth of a light-space distance z under a projection of near n and far f.
float DeviceDepth(float z, float n, float f)
{
    return f / (f - n) * (1.0f - n / z);
}

class ObjectShadowCastersGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_manager->m_deferredShading = 1;
        m_context.m_renderManager = m_manager;
        m_node = std::make_unique<Fwd::ObjectNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        m_object = new Res::Object();
        const std::vector<uint8_t> bytes = CubeObject();
        const Res::ObjectLoadOptions options;
        m_handler->m_importSettings = &options;
        ASSERT_TRUE(m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler));
        m_handler->m_importSettings = nullptr;
        for (Res::Material& surface : m_object->GetSurfaces()) {
            surface.m_material.m_blendMode = 0;
            surface.m_material.m_emissiveness = 0.0f;
            surface.m_material.m_backfaceCullMode = 0;
            surface.m_effect = m_node->GetUberShader();
        }
        m_node->SetObject(m_object);
        m_node->SetLayerIndex(1);
        m_renderer = new Fwd::DeferredRenderer();

        // One frame's drawcalls of the cube.
        m_manager->BeginFrame();
        m_parent.AddChild(m_node.get());
        m_parent.BeginFrame(nullptr, &m_context, m_manager);
        m_parent.UpdateChildren(nullptr, &m_context, m_manager);
        m_parent.RemoveAllChildren();
        ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
        m_manager->PrepareDrawcalls(m_context);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        delete m_renderer;
        m_node.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        if (m_object)
            m_object->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    // A light at (-3, 0, 0.5), 3.4 from the cube's far side and 2.6 from its near one.
    Fwd::DeferredLightEntry Light(int32_t type)
    {
        Scenegraph::LightRecord record;
        record.m_type = type;
        record.m_castsShadows = 1;
        record.m_shadowMapType = 0;
        record.m_shadowMapSize = 128;
        record.m_attenuation = 20.0f;
        record.m_shadowFar = 20.0f;
        record.m_outerConeAngle = 0.6f;
        // Looking along +x: the light's z axis is world x.
        const Core::Matrix4 light(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, -3, 0, 0.5f, 1);
        record.m_lightMatrix = light;
        record.m_shadowProjection = Core::Matrix4::PerspectiveFov(1.2f, 1.0f, 0.01f, 20.0f);
        record.UpdateDerived();
        Fwd::DeferredLightEntry entry;
        entry.Assign(record, nullptr);
        return entry;
    }

    // The texels of one slice of a single-level depth texture, one float each.
    std::vector<float> ReadSlice(Gpu::Texture2D* texture, uint32_t slice)
    {
        Gpu::Texture2DDesc desc = texture->Desc();
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.MiscFlags = 0;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        std::vector<float> texels;
        Gpu::Texture2D* staging = nullptr;
        if (m_device->GetDevice()->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK)
            return texels;
        Gpu::Context* gpu = m_device->GetDeviceContext();
        gpu->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, slice, nullptr);
        Gpu::MappedSubresource mapped;
        if (gpu->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
            texels.resize(size_t(desc.Width) * desc.Height);
            for (uint32_t y = 0; y < desc.Height; ++y)
                std::memcpy(&texels[size_t(y) * desc.Width], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                            desc.Width * 4);
            gpu->Unmap(staging, 0);
        }
        staging->Release();
        return texels;
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::DeferredRenderer* m_renderer = nullptr;
    Scenegraph::Node m_parent;
    std::unique_ptr<Fwd::ObjectNode> m_node;
    Res::Object* m_object = nullptr;
};

TEST_F(ObjectShadowCastersGpuTest, ACubeLandsInTheFaceOfAPointLightThatLooksAtIt)
{
    Fwd::DeferredLightEntry entry = Light(Fwd::kLightTypePoint);
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    auto* array =
        static_cast<D3D11::TextureArray*>(entry.GetResource(Fwd::DeferredLightEntry::kPointShadowDepthArraySlot));
    ASSERT_NE(array, nullptr);
    const uint32_t size = array->GetWidth();
    ASSERT_EQ(size, 64u);
    // The faces are +x, -x, +y, -y, +z, -z: the cube's near side, 2.6 along +x, fills the
    // middle of face 0; the others see nothing (their middles point away from the cube).
    const float far = 2.0f * 20.0f + 10.0f;
    for (uint32_t face = 0; face < 6; ++face) {
        const std::vector<float> depth = ReadSlice(array->GetTexture2D(), face);
        ASSERT_EQ(depth.size(), size_t(size) * size) << face;
        const float middle = depth[(size / 2) * size + size / 2];
        if (face == 0)
            EXPECT_NEAR(middle, DeviceDepth(2.6f, 0.002f, far), 1e-5f);
        else
            EXPECT_EQ(middle, 1.0f) << face;
    }
    entry.ReleaseResources(Cache());
}

TEST_F(ObjectShadowCastersGpuTest, ACubeLandsInTheMapOfASpotLightAimedAtIt)
{
    Fwd::DeferredLightEntry entry = Light(Fwd::kLightTypeSpot);
    m_renderer->GenerateLightShadowMaps(entry, m_context, *m_manager);
    auto* depth = static_cast<D3D11::DepthStencil*>(entry.GetResource(Fwd::DeferredLightEntry::kShadowDepthMapSlot));
    ASSERT_NE(depth, nullptr);
    const uint32_t size = depth->GetWidth();
    const std::vector<float> texels = ReadSlice(depth->GetTexture()->GetTexture2D(), 0);
    ASSERT_EQ(texels.size(), size_t(size) * size);
    EXPECT_NEAR(texels[(size / 2) * size + size / 2], DeviceDepth(2.6f, 0.01f, 20.0f), 1e-5f);
    EXPECT_EQ(texels[0], 1.0f);
    // The min/max chain the tile culling reads (8 x 8, each texel over 16 x 16 depth
    // texels): the cube's depth at the middle, the cleared far depth at a corner. A chain
    // left at zero culls every tile as fully shadowed.
    auto* minMax = static_cast<D3D11::RenderTarget*>(entry.GetResource(Fwd::DeferredLightEntry::kMinMaxDepthMapSlot));
    ASSERT_NE(minMax, nullptr);
    const std::vector<float> extremes = ReadFloats(minMax->GetTexture()->GetTexture2D());
    const uint32_t chain = minMax->GetWidth();
    ASSERT_EQ(extremes.size(), size_t(chain) * chain * 2);
    const size_t middle = (size_t(chain / 2) * chain + chain / 2) * 2;
    EXPECT_NEAR(extremes[middle], DeviceDepth(2.6f, 0.01f, 20.0f), 1e-4f);
    EXPECT_EQ(extremes[0], 1.0f);
    EXPECT_EQ(extremes[1], 1.0f);
    entry.ReleaseResources(Cache());
}

} // namespace ObjectShadowCastersGpuTests
