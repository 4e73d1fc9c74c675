// The parent-to-vertex node in GPU mode drawing its child: a small cube below the node is
// drawn, instanced by the transform the compute pass made, at the chosen vertex of a parent
// mesh connected as the node's source.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/ParentToVertexNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ParentToVertexNodeGpuTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;

constexpr uint32_t kSize = 64;

std::vector<uint8_t> Lwo(std::initializer_list<float> points, std::initializer_list<std::initializer_list<uint32_t>> faces)
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Paint"});
    b.Layer(0, "mesh").Points(points);
    b.Faces(faces);
    // Every face on surface 0.
    b.Begin("PTAG").ID("SURF");
    for (uint32_t face = 0; face < faces.size(); ++face)
        b.VX(face).U2(0);
    b.End();
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// The parent: one quad at depth 0.5 with corners at x, y = +-0.5 (vertex 2 at (0.5, 0.5)).
std::vector<uint8_t> ParentObject()
{
    return Lwo({-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f}, {{0, 3, 2, 1}});
}

// The child: a cube of half-size 0.1 around the origin.
std::vector<uint8_t> ChildCube()
{
    const float h = 0.1f;
    return Lwo({-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h, -h, -h, h, h, -h, h, h, h, h, -h, h, h},
               {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
}

class ParentToVertexNodeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_parent = Node(ParentObject());
        m_child = Node(ChildCube());
        m_node = std::make_unique<Fwd::ParentToVertexNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
        m_node->m_applyTransformsOnGPU = 1;
        m_node->m_lowLatency = 1;
        m_node->GetSourceInput().Connect(m_parent.get());
        m_node->AddChild(m_child.get());
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        // The queues let go of the node's job before the node goes.
        m_manager->BeginFrame();
        m_node->RemoveAllChildren();
        m_node.reset();
        m_child.reset();
        m_parent.reset();
        m_manager->BeginFrame();
        m_manager->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        for (Res::Object* object : m_objects)
            object->Release();
        m_handler->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    std::unique_ptr<Fwd::ObjectNode> Node(const std::vector<uint8_t>& bytes)
    {
        auto node = std::make_unique<Fwd::ObjectNode>();
        node->m_flags |= Core::BaseNode::kFlagActive;
        node->SetEndTime(100.0);
        auto* object = new Res::Object();
        m_objects.push_back(object);
        // Converted with the default import options.
        const Res::ObjectLoadOptions options;
        m_handler->m_importSettings = &options;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler));
        m_handler->m_importSettings = nullptr;
        for (Res::Material& surface : object->GetSurfaces()) {
            surface.m_material.m_blendMode = 0;
            surface.m_material.m_emissiveness = 0.0f;
            surface.m_material.m_backfaceCullMode = 0;
            surface.m_effect = node->GetUberShader();
        }
        node->SetObject(object);
        node->SetLayerIndex(1);
        return node;
    }

    // One frame with the vertex index: the node updates its child, and the G-buffer pass
    // draws what was recorded. Answers the columns and rows of the middle of the surface.
    std::pair<float, float> DrawnCentre(float vertexIndex)
    {
        m_node->GetVertexIndexEnvelope().SetDefaultValue(vertexIndex);
        m_manager->BeginFrame();
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->Update(nullptr, &m_context, m_manager);
        EXPECT_GT(m_manager->GetMeshDrawcallCount(), 0u);
        m_manager->PrepareDrawcalls(m_context);
        std::vector<D3D11::RenderTarget*> targets;
        for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
            auto* target = new D3D11::RenderTarget();
            EXPECT_TRUE(target->Create(kSize, kSize, Fwd::kGBufferFormats[t], 1));
            target->Clear(0);
            m_targets.push_back(target);
            targets.push_back(target);
        }
        EXPECT_TRUE(
            m_device->SetRenderTargets(targets.data(), static_cast<uint32_t>(targets.size()), nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, -5), 0u);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);

        const std::vector<uint8_t> bytes = ReadBack(targets[Fwd::kGBufferNormal]->GetTexture()->GetTexture2D());
        float sumX = 0.0f, sumY = 0.0f, count = 0.0f;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const size_t pixel = static_cast<size_t>(y) * kSize + x;
                float n[4];
                for (int c = 0; c < 4; ++c) {
                    uint16_t half = 0;
                    std::memcpy(&half, &bytes[pixel * 8 + c * 2], 2);
                    n[c] = Core::HalfToFloat(half);
                }
                if (Fwd::GBufferHasSurface(n)) {
                    sumX += static_cast<float>(x) + 0.5f;
                    sumY += static_cast<float>(y) + 0.5f;
                    count += 1.0f;
                }
            }
        // The cube is 0.2 wide: about 6 x 6 pixels.
        EXPECT_NEAR(count, 40.0f, 15.0f);
        if (count == 0.0f)
            return {-1.0f, -1.0f};
        return {sumX / count, sumY / count};
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::ObjectNode> m_parent;
    std::unique_ptr<Fwd::ObjectNode> m_child;
    std::unique_ptr<Fwd::ParentToVertexNode> m_node;
    std::vector<Res::Object*> m_objects;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(ParentToVertexNodeGpuTest, AChildCubeIsDrawnAtTheParentsVertex)
{
    // Vertex 2 at (0.5, 0.5): right of the middle and up, pixel (48, 16).
    const std::pair<float, float> upRight = DrawnCentre(2.0f);
    EXPECT_NEAR(upRight.first, 48.0f, 1.5f);
    EXPECT_NEAR(upRight.second, 16.0f, 1.5f);
    EXPECT_EQ(m_node->GetVertexActiveEnvelope().GetValue(), 1.0f);
    // Vertex 0 at (-0.5, -0.5): pixel (16, 48).
    const std::pair<float, float> downLeft = DrawnCentre(0.0f);
    EXPECT_NEAR(downLeft.first, 16.0f, 1.5f);
    EXPECT_NEAR(downLeft.second, 48.0f, 1.5f);
}

} // namespace ParentToVertexNodeGpuTests
