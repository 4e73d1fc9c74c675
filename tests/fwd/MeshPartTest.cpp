// Mesh parts through the object uber-shader into 64 x 64 targets: parts of one index list
// recorded by Submit and drawn as their own ranges (plainly and from GPU counts), the
// override and missing materials, the triangle-capture dispatch, and the uber-shader's
// vertex fetch (index list, per-vertex or per-corner normals and colours, flat shading).
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Resource.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <memory>
#include <vector>

namespace MeshPartTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace OrvaneResource = Orvane::OrvaneResource;

constexpr uint32_t kSize = 64;
constexpr uint32_t kFormatRGBA32F = 2;

uint32_t Packed(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16) | 0xFF000000u; }

class MeshPartTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        ASSERT_NE(source, nullptr);
        m_shader = new Fwd::Shader(source, length);
        m_shader->SetUseCache(1);
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
        m_context.m_material.m_blendMode = 0;
        m_context.m_material.m_emissiveness = 0.0f;
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_parts.clear();
        m_manager->Release();
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        m_handler->Release();
        m_shader->Release();
        m_device->ClearRenderTargetCache();
        FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    std::unique_ptr<OrvaneResource::Material> NewMaterial(float r, float g, float b, bool uberShader = true)
    {
        auto material = std::make_unique<OrvaneResource::Material>();
        material->m_material.m_colour[0] = r;
        material->m_material.m_colour[1] = g;
        material->m_material.m_colour[2] = b;
        material->m_material.m_colour[3] = 1.0f;
        material->m_material.m_blendMode = 0;
        material->m_material.m_emissiveness = 0.0f;
        material->m_effect = uberShader ? m_shader : nullptr;
        return material;
    }

    Fwd::Mesh* NewPart(OrvaneResource::Material* material, uint32_t firstTriangle, uint32_t triangles, uint32_t index)
    {
        m_parts.push_back(std::make_unique<Fwd::Mesh>());
        Fwd::Mesh* part = m_parts.back().get();
        Fwd::MeshGeometry* geometry = m_handler->CreateMeshGeometry();
        geometry->m_numTriangles = triangles;
        geometry->m_firstTriangle = firstTriangle;
        geometry->m_bufferIndex = index;
        geometry->CreateGPUData();
        part->m_meshGeometry = geometry;
        part->m_material = material;
        part->m_partIndex = index;
        for (int axis = 0; axis < 3; ++axis) {
            part->m_boundsMin[axis] = -1.0f;
            part->m_boundsMax[axis] = 1.0f;
        }
        return part;
    }

    // A quad of four vertices (top left, top right, bottom left, bottom right) at depth 0.5,
    // two clockwise triangles, (0, 1, 2) over the top-left half and (1, 3, 2) over the
    // bottom-right half, preceded in the index list by a degenerate triangle.
    void QuadWithIndexList()
    {
        const float positions[4][4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, -1, 0.5f, 1}};
        const uint32_t indices[9] = {0, 0, 0, 0, 1, 2, 1, 3, 2};
        std::vector<float> normals(9 * 4, 0.0f), uvs(9 * 2, 0.0f);
        for (int i = 0; i < 9; ++i)
            normals[i * 4 + 2] = -1.0f;
        Fwd::ObjectDeformContext& deform = m_deform;
        deform.m_objectPositionBuffer = Buffer(4, 16, positions);
        deform.m_indexedNormalBuffer = Buffer(9, 16, normals.data());
        deform.m_indexedUVBuffers[0] = Buffer(9, 8, uvs.data());
        deform.m_indexBuffer = Buffer(9, 4, indices);
    }

    D3D11::RenderTarget* Target()
    {
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kSize, kSize, kFormatRGBA32F, 1));
        target->Clear(0);
        m_targets.push_back(target);
        return target;
    }

    // Draws the frame's drawcalls of the colour pass into a new target.
    D3D11::RenderTarget* DrawColourPass()
    {
        D3D11::RenderTarget* target = Target();
        m_manager->PrepareDrawcalls(m_context);
        EXPECT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        m_manager->RenderDrawcallsForRenderPass(m_context, 0);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        return target;
    }

    std::vector<float> Texel(D3D11::RenderTarget* target, uint32_t x, uint32_t y)
    {
        const std::vector<float> floats = ReadFloats(target->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        if (floats.size() < at + 4)
            return {0, 0, 0, 0};
        return {floats.begin() + at, floats.begin() + at + 3};
    }

    Fwd::Shader* m_shader = nullptr;
    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    // Drawing empties the context's deform context: each submission starts from this one.
    Fwd::MeshRenderElement* Submit(Fwd::Mesh* part)
    {
        Fwd::ObjectDeformContext::Assign(m_context.m_objectDeformContext, m_deform);
        return part->Submit(*m_manager, m_context);
    }

    Fwd::RenderContext m_context;
    Fwd::ObjectDeformContext m_deform;
    std::vector<std::unique_ptr<Fwd::Mesh>> m_parts;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<D3D11::RenderTarget*> m_targets;
};

// Pixels well inside the top-left and the bottom-right triangle.
constexpr uint32_t kTopLeft[2] = {8, 8};
constexpr uint32_t kBottomRight[2] = {56, 56};

using Colour = std::vector<float>;

TEST_F(MeshPartTest, PartsOfOneIndexListDrawTheirOwnRangesWithTheirMaterials)
{
    QuadWithIndexList();
    const auto red = NewMaterial(1, 0, 0);
    const auto green = NewMaterial(0, 1, 0);
    Fwd::Mesh* first = NewPart(red.get(), 1, 1, 0);
    Fwd::Mesh* second = NewPart(green.get(), 2, 1, 1);
    Fwd::MeshRenderElement* a = Submit(first);
    Fwd::MeshRenderElement* b = Submit(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->m_meshPart, first);
    EXPECT_EQ(a->m_indexCountBuffer, nullptr);
    EXPECT_EQ(a->m_triangleCount, 1u);
    D3D11::RenderTarget* target = DrawColourPass();
    EXPECT_EQ(Texel(target, kTopLeft[0], kTopLeft[1]), (Colour{1, 0, 0}));
    EXPECT_EQ(Texel(target, kBottomRight[0], kBottomRight[1]), (Colour{0, 1, 0}));
    // The second part's triangles follow the first's in the scene's triangle list.
    EXPECT_EQ(b->m_sceneTriangleOffset, 1u);

    // A whole object drawn next with the same variant reads the index list from its start:
    // nothing of the last part's range stays on the effect.
    m_manager->BeginFrame();
    auto* whole = new Fwd::BaseGeometry();
    whole->m_vertexCount = 9;
    whole->m_primitiveCount = 3;
    Fwd::ObjectGeometryDescription description;
    description.m_mesh = whole;
    description.m_uberShader = m_shader;
    Fwd::ObjectRenderRecord object;
    object.m_geometry[0] = &description;
    for (int axis = 0; axis < 3; ++axis) {
        object.m_boundsMin[axis] = -1.0f;
        object.m_boundsMax[axis] = 1.0f;
    }
    Fwd::ObjectDeformContext::Assign(m_context.m_objectDeformContext, m_deform);
    m_context.m_material = red->m_material;
    ASSERT_NE(m_manager->AddMeshDrawcall(m_context, object), nullptr);
    target = DrawColourPass();
    EXPECT_EQ(Texel(target, kTopLeft[0], kTopLeft[1]), (Colour{1, 0, 0}));
    EXPECT_EQ(Texel(target, kBottomRight[0], kBottomRight[1]), (Colour{1, 0, 0}));
    whole->Release();

    // An override material replaces both parts' own; the parts keep it until their next
    // submission.
    m_manager->BeginFrame();
    const auto blue = NewMaterial(0, 0, 1, false);
    m_context.m_overrideMaterial = blue.get();
    Submit(first);
    Submit(second);
    EXPECT_EQ(first->m_overrideMaterial, blue.get());
    target = DrawColourPass();
    EXPECT_EQ(Texel(target, kTopLeft[0], kTopLeft[1]), (Colour{0, 0, 1}));
    EXPECT_EQ(Texel(target, kBottomRight[0], kBottomRight[1]), (Colour{0, 0, 1}));
    m_context.m_overrideMaterial = nullptr;

    // A part whose own material has no uber-shader, or that has no material, records nothing.
    m_manager->BeginFrame();
    Fwd::Mesh* plain = NewPart(blue.get(), 1, 1, 2);
    Fwd::Mesh* bare = NewPart(nullptr, 1, 1, 3);
    EXPECT_EQ(Submit(plain), nullptr);
    EXPECT_EQ(Submit(bare), nullptr);
    EXPECT_EQ(m_manager->GetMeshDrawcallCount(), 0u);
    // CopyMaterialDescription without a material leaves the context's material alone.
    m_context.m_material.m_colour[0] = 0.25f;
    bare->CopyMaterialDescription(m_context);
    EXPECT_EQ(m_context.m_material.m_colour[0], 0.25f);
}

// A topology regenerated on the GPU: each part's corner count and first corner come from
// the deform context's per-part buffers, the uber-shader reading the first corner through
// bit 31 of "VERTEXINDEX0".
TEST_F(MeshPartTest, PartsDrawTheCountsAndOffsetsHeldOnTheGpu)
{
    QuadWithIndexList();
    Fwd::ObjectDeformContext& deform = m_deform;
    const uint32_t counts[2] = {0, 3};  // part 0 draws nothing
    const uint32_t offsets[2] = {3, 6}; // part 1 draws the bottom-right triangle
    deform.m_indexCountBuffer = Buffer(2, 4, counts);
    deform.m_indexOffsetBuffer = Buffer(2, 4, offsets);
    const auto red = NewMaterial(1, 0, 0);
    const auto green = NewMaterial(0, 1, 0);
    // The CPU ranges say the opposite of the GPU counts.
    Fwd::Mesh* first = NewPart(red.get(), 1, 1, 0);
    Fwd::Mesh* second = NewPart(green.get(), 1, 1, 1);

    // Without the switch the counts are not taken.
    EXPECT_EQ(Submit(first)->m_indexCountBuffer, nullptr);
    m_manager->BeginFrame();
    deform.m_useIndexCountBuffer = 1;
    EXPECT_EQ(Submit(first)->m_indexCountBuffer, deform.m_indexCountBuffer);
    Submit(second);
    D3D11::RenderTarget* target = DrawColourPass();
    EXPECT_EQ(Texel(target, kTopLeft[0], kTopLeft[1]), (Colour{0, 0, 0}));
    EXPECT_EQ(Texel(target, kBottomRight[0], kBottomRight[1]), (Colour{0, 1, 0}));
}

TEST_F(MeshPartTest, TheCapturePassDispatchesOverThePartWithTheLayersPositions)
{
    auto layer = std::make_unique<Fwd::ObjectLayer>();
    const float points[3][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
    for (const auto& point : points) {
        Orvane::OrvaneResource::ObjectVertex vertex;
        std::copy(point, point + 3, vertex.m_position);
        layer->m_vertices.push_back(vertex);
    }
    layer->m_numVertices = 3;
    const uint32_t polygon = layer->m_polygons.AddPolygon(3, -1);
    for (uint32_t k = 0; k < 3; ++k)
        layer->m_polygons.GetIndices(polygon)[k] = k;
    const auto red = NewMaterial(1, 0, 0);
    Fwd::Mesh* part = NewPart(red.get(), 0, 65, 0);
    part->m_layer = layer.get();
    EXPECT_EQ(part->GetLayer(), layer.get());

    const char* const kCount = R"(
uint Triangles : NUMTRIANGLES;
StructuredBuffer<float4> Positions : OBJECTPOSITIONBUFFER;
RWStructuredBuffer<uint> Out;
[numthreads(64, 1, 1)] void CountCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < Triangles && Positions[2].y == -1.0)
        InterlockedAdd(Out[0], 1);
}
technique11 Count { pass P0 { SetComputeShader(CompileShader(cs_5_0, CountCS())); } }
)";
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(effect->CreateFromSource("count.fx", kCount, std::strlen(kCount), nullptr, nullptr, 0))
        << effect->GetErrorText();
    const uint32_t zero[1] = {0};
    auto* out = new D3D11::StructuredBuffer();
    ASSERT_TRUE(out->Create(1, 4, false, true, zero));
    effect->GetParameterByName("Out")->SetUnorderedAccessView(out->GetUAV());
    ASSERT_TRUE(effect->SelectTechnique(effect->GetTechniqueByName("Count")));

    m_context.m_sceneTriangleIndexOffset = 10;
    part->DrawForPass(m_context, *effect, Fwd::Mesh::kTriangleCapturePass, nullptr);
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
    EXPECT_NE(layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer), nullptr);
    EXPECT_EQ(m_context.m_sceneTriangleIndexOffset, 75u);
    std::vector<uint8_t> bytes = ReadBuffer(*out);
    uint32_t counted = 0;
    std::memcpy(&counted, bytes.data(), 4);
    EXPECT_EQ(counted, 65u);

    // A position slot already filled is left as it is.
    const std::vector<float> zeros(12, 0.0f);
    D3D11::StructuredBuffer* own = Buffer(3, 16, zeros.data());
    m_context.m_objectDeformContext.m_objectPositionBuffer = own;
    part->DispatchTriangles(*effect, m_context);
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, own);

    m_device->GetDeviceContext()->ClearState();
    out->Release();
    effect->Release();
}

// The vertex fetch of the uber-shader, one case a row: what the quad's two triangles show
// near the bottom-right vertex and in the top-left triangle.
TEST_F(MeshPartTest, UberShaderVertexFetch)
{
    QuadWithIndexList();
    Fwd::ObjectDeformContext& deform = m_deform;
    // Per vertex: red, red, red, green. Per corner (after the degenerate triangle): blue for
    // the top-left triangle, then green, red, red for (1, 3, 2).
    const uint32_t vertexColours[4] = {Packed(255, 0, 0), Packed(255, 0, 0), Packed(255, 0, 0), Packed(0, 255, 0)};
    const uint32_t cornerColours[9] = {0, 0, 0, Packed(0, 0, 255), Packed(0, 0, 255), Packed(0, 0, 255),
                                       Packed(0, 255, 0), Packed(255, 0, 0), Packed(255, 0, 0)};
    D3D11::StructuredBuffer* perVertex = Buffer(4, 4, vertexColours);
    D3D11::StructuredBuffer* perCorner = Buffer(9, 4, cornerColours);
    const auto white = NewMaterial(1, 1, 1);

    struct Case {
        const char* m_name;
        bool m_perCorner;
        int32_t m_flat;
        Colour m_topLeft;
        Colour m_nearBottomRight; // rounded to 0 or 1
    };
    const Case cases[] = {
        {"per-vertex colours, interpolated", false, 0, {1, 0, 0}, {0, 1, 0}},
        {"per-vertex colours, flat: the first corner's vertex", false, 1, {1, 0, 0}, {1, 0, 0}},
        {"per-corner colours, interpolated", true, 0, {0, 0, 1}, {1, 0, 0}},
        {"per-corner colours, flat: the first corner", true, 1, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        m_manager->BeginFrame();
        m_parts.clear();
        deform.m_vertexColourBuffer = perVertex;
        deform.m_indexColourBuffer = c.m_perCorner ? perCorner : nullptr;
        white->m_material.m_flatShadeColours = c.m_flat;
        Fwd::Mesh* part = NewPart(white.get(), 1, 2, 0);
        ASSERT_NE(Submit(part), nullptr);
        D3D11::RenderTarget* target = DrawColourPass();
        EXPECT_EQ(Texel(target, kTopLeft[0], kTopLeft[1]), c.m_topLeft);
        Colour near = Texel(target, 60, 60);
        for (float& v : near)
            v = v > 0.75f ? 1.0f : (v < 0.25f ? 0.0f : 0.5f);
        EXPECT_EQ(near, c.m_nearBottomRight);
    }
}

// Normals: one per triangle corner at the corner's place in the index list, or with
// per-vertex normals at the vertex; shown through the viewport's normal shading.
TEST_F(MeshPartTest, UberShaderReadsNormalsPerCornerOrPerVertex)
{
    QuadWithIndexList();
    Fwd::ObjectDeformContext& deform = m_deform;
    // Entries 0 to 2 face the camera; 3 onwards face +x. Per corner the bottom-right
    // triangle reads 6, 7, 8; per vertex it reads 1, 3, 2.
    std::vector<float> normals(9 * 4, 0.0f);
    for (int i = 0; i < 9; ++i)
        normals[i * 4 + (i < 3 ? 2 : 0)] = i < 3 ? -1.0f : 1.0f;
    deform.m_indexedNormalBuffer = Buffer(9, 16, normals.data());
    m_manager->m_viewportShadingMode = 1;
    const auto white = NewMaterial(1, 1, 1);
    for (int32_t perVertex : {0, 1}) {
        SCOPED_TRACE(perVertex ? "per vertex" : "per corner");
        m_manager->BeginFrame();
        m_manager->m_viewportShadingMode = 1;
        m_parts.clear();
        deform.m_hasVertexNormals = perVertex;
        Fwd::Mesh* part = NewPart(white.get(), 2, 1, 0);
        ASSERT_NE(Submit(part), nullptr);
        D3D11::RenderTarget* target = DrawColourPass();
        // Near vertex 1 (top right), inside the bottom-right triangle.
        const Colour texel = Texel(target, 60, 10);
        EXPECT_NEAR(texel[1], 0.5f, 1e-3f); // drawn, no y component
        if (perVertex)
            EXPECT_LT(texel[0], 0.75f); // mostly vertex 1's normal, towards the camera
        else
            EXPECT_NEAR(texel[0], 1.0f, 1e-3f); // +x everywhere
    }
}

} // namespace MeshPartTests
