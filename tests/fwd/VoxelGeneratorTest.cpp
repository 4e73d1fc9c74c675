// The voxel generator and voxel geometry node, and the object pass that marks voxel volumes: the square grid and its quadtree levels, the
// groups of eight slices and the slice headers, the voxels and cells of flat squares at
// their slices and running offsets (walked down from each header), a depth that is not a
// multiple of eight, and the node's rebuild rule and give-back on disconnection.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "fwd/VoxelGenerator.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VoxelGeneratorTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;

class LayerLoader : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
    Res::Mesh* CreateMesh() override { return new Fwd::Mesh(); }
    Res::MeshGeometry* CreateMeshGeometry() override { return new Fwd::MeshGeometry(); }
};

// Techniques selected and draws or dispatches made by the generator's effect.
class WorkCounter : public Fwd::ShaderTestHook {
public:
    WorkCounter() { Fwd::BaseShader::SetTestHook(this); }
    ~WorkCounter() override { Fwd::BaseShader::SetTestHook(nullptr); }
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDraw || event.m_kind == Fwd::ShaderEvent::kDispatch)
            ++m_work;
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            ++m_selected[std::string(event.m_key)];
    }
    int m_work = 0;
    std::map<std::string, int> m_selected;
};

// Squares of side 2 around the origin, one at each of the given depths, each as one quad.
std::vector<uint8_t> SquaresObject(const std::vector<float>& depths)
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Skin"});
    b.Layer(1, "squares");
    b.Begin("PNTS");
    for (float z : depths)
        for (float v : {-1.0f, -1.0f, z, 1.0f, -1.0f, z, 1.0f, 1.0f, z, -1.0f, 1.0f, z})
            b.F4(v);
    b.End();
    b.Begin("POLS").ID("FACE");
    for (uint32_t i = 0; i < depths.size(); ++i) {
        b.U2(4);
        for (uint32_t k = 0; k < 4; ++k)
            b.VX(i * 4 + k);
    }
    b.End();
    b.Begin("PTAG").ID("SURF");
    for (uint32_t i = 0; i < depths.size(); ++i)
        b.VX(i).U2(0);
    b.End();
    b.Begin("SURF").S0("Skin").S0("");
    b.Sub("COLR").F4s({0.8f, 0.8f, 0.8f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

class VoxelGeneratorTest : public Orvane::Test::FwdGpuTest {
public:
    void TearDown() override
    {
        for (Res::Object* object : m_objects)
            object->Release();
        m_objects.clear();
        FwdGpuTest::TearDown();
    }

    Res::Object* LoadObject(const std::vector<uint8_t>& bytes)
    {
        auto* object = new Res::Object();
        m_objects.push_back(object);
        LayerLoader loader;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        return object;
    }

    Fwd::ObjectLayer* LoadLayer(const std::vector<uint8_t>& bytes)
    {
        Res::Object* object = LoadObject(bytes);
        return object->GetLayers().empty() ? nullptr : dynamic_cast<Fwd::ObjectLayer*>(object->GetLayers()[0]);
    }

    template <typename T>
    std::vector<T> Elements(const D3D11::StructuredBuffer* buffer)
    {
        if (!buffer)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

    int LockedBuffers() const
    {
        int locked = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kStructuredBuffers))
            locked += entry->IsLocked() ? 1 : 0;
        return locked;
    }

    // Walks slice k's quadtree from its header: the voxel addresses reached, each checked to
    // hold a voxel of slice k at the cell that the path leads to.
    std::vector<uint32_t> WalkSlice(const std::vector<Fwd::VoxelCell>& cells,
                                    const std::vector<Fwd::VoxelGeneratorVoxel>& voxels, uint32_t k,
                                    uint32_t levels)
    {
        std::vector<uint32_t> reached;
        struct Item {
            uint32_t address, level, x, y;
        };
        std::vector<Item> stack{{k, levels - 1, 0, 0}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            if (item.level == 0) {
                EXPECT_LT(item.address, voxels.size());
                if (item.address >= voxels.size())
                    continue;
                uint32_t p[3];
                Fwd::UnpackVoxelPosition(voxels[item.address].m_position, p);
                EXPECT_EQ(p[0], item.x);
                EXPECT_EQ(p[1], item.y);
                EXPECT_EQ(p[2], k);
                reached.push_back(item.address);
                continue;
            }
            EXPECT_LT(item.address, cells.size());
            if (item.address >= cells.size())
                continue;
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t child = cells[item.address].m_children[c];
                if (child != Fwd::kVoxelNoAddress)
                    stack.push_back({child, item.level - 1, item.x * 2 + (c & 1), item.y * 2 + (c >> 1)});
            }
        }
        return reached;
    }

    std::vector<Res::Object*> m_objects;
};

TEST(VoxelGeneratorLevels, HalvingsOfTheWidth)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{1, 1}, {2, 2}, {32, 6}, {64, 7}, {100, 7}, {128, 8}, {256, 9}};
    for (const auto& [width, levels] : cases)
        EXPECT_EQ(Fwd::VoxelGenerator::LevelCount(width), levels) << width;
}

TEST_F(VoxelGeneratorTest, TheGridIsSquareAndEightSlicesAreDrawnAtOnce)
{
    Fwd::ObjectLayer* layer = LoadLayer(SquaresObject({0.0f, 1.0f}));
    ASSERT_NE(layer, nullptr);
    Fwd::RenderContext context;
    {
        Fwd::VoxelGenerator generator;
        ASSERT_NE(generator.m_shader, nullptr);
        generator.Generate(context, layer, 128, 64, 8, 0.001f);
        EXPECT_EQ(generator.m_width, 128u);
        EXPECT_EQ(generator.m_height, 128u);
        EXPECT_EQ(generator.m_levelCount, 8u);
        EXPECT_EQ(generator.m_voxelTotal, 2u * 128u * 128u);
    }
    {
        Fwd::VoxelGenerator generator;
        WorkCounter counter;
        generator.Generate(context, layer, 32, 32, 128, 0.001f);
        EXPECT_EQ(counter.m_selected["RenderGeometry"], 16) << "one part a group";
        EXPECT_EQ(counter.m_selected["CompactCellsInLevel0"], 128);
        ASSERT_NE(generator.m_sliceHeaderBuffer, nullptr);
        EXPECT_EQ(generator.m_sliceHeaderBuffer->GetElementCount(), 128u);
        ASSERT_NE(generator.m_cellAddressBuffer, nullptr);
        // 32: levels of 16, 8, 4 and 2 cells a side below the root, for each of two slices.
        EXPECT_EQ(generator.m_cellTotal, 128u + 2u * 340u);
        EXPECT_EQ(generator.m_cellAddressBuffer->GetElementCount(), generator.m_cellTotal);
        const auto cells = Elements<Fwd::VoxelCell>(generator.m_cellAddressBuffer);
        const auto headers = Elements<Fwd::VoxelCell>(generator.m_sliceHeaderBuffer);
        ASSERT_EQ(cells.size(), generator.m_cellTotal);
        for (uint32_t k = 0; k < 128; ++k)
            for (uint32_t c = 0; c < 4; ++c)
                EXPECT_EQ(cells[k].m_children[c], headers[k].m_children[c]) << k;
    }
}

// Squares at the two ends of the box fill the first and last slices; every other slice is
// empty, and the quadtrees lead to exactly the voxels at the running offsets.
TEST_F(VoxelGeneratorTest, SquaresFillTheirSlicesAtTheRunningOffsets)
{
    Fwd::ObjectLayer* layer = LoadLayer(SquaresObject({0.0f, 1.0f}));
    ASSERT_NE(layer, nullptr);
    Fwd::RenderContext context;
    // 32 deep, and 20, whose last group stops at slice 19.
    for (uint32_t depth : {32u, 20u}) {
        Fwd::VoxelGenerator generator;
        generator.Generate(context, layer, 32, 32, depth, 0.001f);
        const uint32_t n = 32 * 32;
        ASSERT_EQ(generator.m_voxelTotal, 2 * n) << depth;
        ASSERT_NE(generator.m_voxelBuffer, nullptr);
        ASSERT_EQ(generator.m_voxelBuffer->GetElementCount(), 2 * n);
        const auto voxels = Elements<Fwd::VoxelGeneratorVoxel>(generator.m_voxelBuffer);
        const auto cells = Elements<Fwd::VoxelCell>(generator.m_cellAddressBuffer);
        ASSERT_EQ(voxels.size(), 2 * n);
        ASSERT_EQ(cells.size(), depth + 2 * 340u);

        for (uint32_t k = 0; k < depth; ++k) {
            const std::vector<uint32_t> reached = WalkSlice(cells, voxels, k, generator.m_levelCount);
            if (k != 0 && k != depth - 1) {
                EXPECT_TRUE(reached.empty()) << depth << " slice " << k;
                continue;
            }
            // Slice 0's voxels come first, the last slice's after them; each cell once.
            const uint32_t first = k == 0 ? 0 : n;
            std::set<uint32_t> distinct(reached.begin(), reached.end());
            EXPECT_EQ(reached.size(), n) << depth << " slice " << k;
            EXPECT_EQ(distinct.size(), n);
            EXPECT_EQ(*distinct.begin(), first);
            EXPECT_EQ(*distinct.rbegin(), first + n - 1);
            // The root's cells are the slice's own, after the headers and the earlier slice's.
            const uint32_t cellFirst = depth + (k == 0 ? 0 : 340u);
            for (uint32_t c = 0; c < 4; ++c) {
                EXPECT_GE(cells[k].m_children[c], cellFirst);
                EXPECT_LT(cells[k].m_children[c], cellFirst + 340u);
            }
        }
    }
}

TEST_F(VoxelGeneratorTest, TheNodeRebuildsOnlyOnChangeAndGivesBackOnDisconnection)
{
    Res::Object* object = LoadObject(SquaresObject({0.0f, 1.0f}));
    Fwd::ObjectNode source;
    source.SetObject(object);
    auto* layer = dynamic_cast<Fwd::ObjectLayer*>(object->GetLayers()[0]);
    source.SetLayerOverride(layer);
    Fwd::VoxelGeometryNode node;
    node.m_gridWidth = 32;
    node.m_gridDepth = 32;
    node.GetObjectInput().Connect(&source);
    auto* manager = new Fwd::RenderManager();
    Fwd::RenderContext context;
    context.m_renderManager = manager;

    node.Submit(context, *manager);
    ASSERT_NE(node.GetGenerator(), nullptr);
    EXPECT_EQ(node.GetGenerator()->m_voxelTotal, 2u * 32u * 32u);
    EXPECT_EQ(node.m_lastLayer, layer);
    const Fwd::VoxelGenerator* built = node.GetGenerator();
    EXPECT_EQ(LockedBuffers(), 3) << "voxels, cells and slice headers";
    {
        WorkCounter counter;
        Cache()->PushAllocTally();
        node.Submit(context, *manager);
        EXPECT_EQ(Cache()->PopAllocTally(), 0u) << "nothing borrowed";
        EXPECT_EQ(counter.m_work, 0);
        EXPECT_EQ(node.GetGenerator(), built);
    }
    {
        WorkCounter counter;
        node.m_gridWidth = 16;
        node.Submit(context, *manager);
        EXPECT_GT(counter.m_work, 0);
        ASSERT_NE(node.GetGenerator(), nullptr);
        EXPECT_EQ(node.GetGenerator()->m_width, 16u);
        EXPECT_EQ(LockedBuffers(), 3);
    }
    node.GetObjectInput().DisconnectAll();
    node.Submit(context, *manager);
    EXPECT_EQ(node.GetGenerator(), nullptr);
    EXPECT_EQ(node.m_lastLayer, nullptr);
    EXPECT_EQ(LockedBuffers(), 0);
    manager->Release();
}

// The generator's effect without one of its techniques: no rasterising leaves no voxel; no
// last compaction level builds no slice; no copy pass leaves the joined buffers borrowed
// and cleared, the slice headers copied in.
TEST_F(VoxelGeneratorTest, MissingTechniquesLeaveTheResultEmptyOrUnfilled)
{
    Fwd::ObjectLayer* layer = LoadLayer(SquaresObject({0.0f, 1.0f}));
    ASSERT_NE(layer, nullptr);
    const char* text = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Fwd::FindBuiltInEffectSource("VoxelGeneratorShader", &text, &size));
    struct Case {
        const char* technique;
        uint32_t voxels;
        bool joined;
    };
    const Case cases[] = {{"RenderGeometry", 0, false}, {"CompactCellsInLevelLast", 0, false},
                          {"CopyIndexBuffers", 2 * 16 * 16, true}};
    for (const Case& c : cases) {
        std::string source(text, size);
        const std::string name = std::string("technique11 ") + c.technique;
        const size_t at = source.find(name + "\r\n");
        const size_t atSpace = source.find(name + " ");
        const size_t found = at != std::string::npos ? at : atSpace;
        ASSERT_NE(found, std::string::npos) << c.technique;
        source.insert(found + name.size(), "Off");
        auto* substitute = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateEffectFromSource("VoxelGeneratorTestShader", source.data(), source.size(), *substitute));

        Fwd::RenderContext context;
        Fwd::VoxelGenerator generator;
        Fwd::BaseShader* shared = generator.m_shader;
        generator.m_shader = substitute;
        generator.Generate(context, layer, 16, 16, 8, 0.001f);
        EXPECT_EQ(generator.m_voxelTotal, c.voxels) << c.technique;
        EXPECT_NE(generator.m_sliceHeaderBuffer, nullptr) << c.technique;
        EXPECT_EQ(generator.m_voxelBuffer != nullptr, c.joined) << c.technique;
        EXPECT_EQ(generator.m_cellAddressBuffer != nullptr, c.joined) << c.technique;
        if (c.joined && generator.m_cellAddressBuffer) {
            const auto cells = Elements<Fwd::VoxelCell>(generator.m_cellAddressBuffer);
            const auto headers = Elements<Fwd::VoxelCell>(generator.m_sliceHeaderBuffer);
            ASSERT_EQ(cells.size(), generator.m_cellTotal);
            for (uint32_t i = 0; i < cells.size(); ++i)
                for (uint32_t k = 0; k < 4; ++k)
                    EXPECT_EQ(cells[i].m_children[k], i < 8 ? headers[i].m_children[k] : Fwd::kVoxelNoAddress) << i;
            EXPECT_NE(headers[0].m_children[0], Fwd::kVoxelNoAddress);
        }
        generator.m_shader = shared;
        substitute->Release();
    }
}

// The uber-shader's voxel pass: a square facing +z and one facing +x, in the grid box, mark
// their cells in both volumes (the faces seen in the voxel volume) and nothing else.
TEST_F(VoxelGeneratorTest, TheObjectVoxelPassMarksTheCellsOfEachTriangleOnItsDominantAxis)
{
    constexpr uint32_t n = 32;
    uint32_t length = 0;
    const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
    auto* uber = new Fwd::Shader(source, length);
    uber->SetUseCache(1);
    Fwd::ShaderVariantKey key;
    Fwd::ShaderVariant* variant = uber->FindOrCreateVariant(key);
    ASSERT_NE(variant, nullptr);
    ASSERT_NE(variant->m_effect, nullptr);
    Fwd::BaseShader& effect = *variant->m_effect;

    D3D11::VolumeTexture* colour =
        Cache()->LockVolumeTexture(n, n, n, Orvane::Gpu::FORMAT_R32_UINT, Orvane::Gpu::FORMAT_R32_UINT, 1, true);
    D3D11::VolumeTexture* voxels =
        Cache()->LockVolumeTexture(n, n, n, Orvane::Gpu::FORMAT_R32_UINT, Orvane::Gpu::FORMAT_R32_UINT, 1, true);
    ASSERT_TRUE(colour && voxels);
    colour->ClearUAV(0);
    voxels->ClearUAV(0);

    // Six corners of a square: z = 0 spanning x, y of -0.5..0.5, or x = 0.25 spanning y, z.
    std::vector<D3D11::StructuredBuffer*> buffers;
    auto buffer = [&](uint32_t count, uint32_t stride, const void* data) {
        auto* b = new D3D11::StructuredBuffer();
        EXPECT_TRUE(b->Create(count, stride, false, false, data));
        buffers.push_back(b);
        return b;
    };
    auto square = [&](bool facingX) {
        const float corners[6][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
        std::vector<float> p, normals, uvs(12, 0.0f);
        for (const auto& c : corners) {
            if (facingX)
                p.insert(p.end(), {0.25f, c[0], c[1], 1.0f});
            else
                p.insert(p.end(), {c[0], c[1], 0.0f, 1.0f});
            normals.insert(normals.end(), {facingX ? 1.0f : 0.0f, 0.0f, facingX ? 0.0f : 1.0f, 0.0f});
        }
        return std::array<D3D11::StructuredBuffer*, 3>{buffer(6, 16, p.data()), buffer(6, 16, normals.data()),
                                                      buffer(6, 8, uvs.data())};
    };

    // The grid box -1..1 is the view; z -1..1 goes to depth 0..1.
    Core::Matrix4 projection;
    projection.m[2][2] = 0.5f;
    projection.m[3][2] = 0.5f;
    const Core::Matrix4 identity;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_device->PushRenderTargets(nullptr, 0, nullptr, false);
    Orvane::Gpu::Context* gpu = m_device->GetDeviceContext();
    Orvane::Gpu::Viewport viewports[3];
    Orvane::Gpu::Rect scissors[3];
    for (uint32_t i = 0; i < 3; ++i) {
        viewports[i] = Orvane::Gpu::Viewport{0.0f, 0.0f, float(n), float(n), 0.0f, 1.0f};
        scissors[i] = Orvane::Gpu::Rect{0, 0, int32_t(n), int32_t(n)};
    }
    gpu->RSSetViewports(3, viewports);
    gpu->RSSetScissorRects(3, scissors);
    for (bool facingX : {false, true}) {
        const auto b = square(facingX);
        effect.GetParameterBySemantic("WORLD")->SetMatrix(identity);
        effect.GetParameterBySemantic("PREVIOUSWORLD")->SetMatrix(identity);
        effect.GetParameterBySemantic("VIEWPROJECTION")->SetMatrix(projection);
        effect.GetParameterBySemantic("PREVIOUSVIEWPROJECTION")->SetMatrix(projection);
        effect.GetParameterBySemantic("MATERIALCOLOUR")->SetRawValue(white, 16);
        effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(b[0]);
        effect.GetParameterBySemantic("OBJECTNORMALBUFFER")->SetStructuredBuffer(b[1]);
        effect.GetParameterBySemantic("OBJECTUVBUFFER")->SetStructuredBuffer(b[2]);
        ASSERT_NE(effect.GetParameterBySemantic("RWVOXELTARGETBUFFER"), nullptr);
        effect.GetParameterBySemantic("RWVOXELTARGETBUFFER")->SetUnorderedAccessView(colour->GetUAV());
        effect.GetParameterBySemantic("RWVOXELNORMALTARGETBUFFER")->SetUnorderedAccessView(voxels->GetUAV());
        effect.GetParameterBySemantic("VOXELTARGETRESOLUTION")->SetVector3(Core::Vector3(n, n, n));
        D3D11::ShaderTechnique* technique = effect.GetTechniqueByName("RenderVoxelConeGeometry");
        ASSERT_NE(technique, nullptr);
        ASSERT_TRUE(effect.SelectTechnique(technique));
        ASSERT_TRUE(effect.ApplyPass(0));
        gpu->IASetPrimitiveTopology(Orvane::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        gpu->Draw(6, 0);
        effect.EndPass();
    }
    gpu->OMSetRenderTargetsAndUnorderedAccessViews(Orvane::Gpu::KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL, nullptr,
                                                   nullptr, 0, 0, nullptr, nullptr);
    m_device->PopRenderTargets();

    const std::vector<uint8_t> colourBytes = ReadBack(colour->GetTexture3D());
    const std::vector<uint8_t> voxelBytes = ReadBack(voxels->GetTexture3D());
    ASSERT_EQ(voxelBytes.size(), n * n * n * 4u);
    ASSERT_EQ(colourBytes.size(), voxelBytes.size());
    auto word = [](const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y, uint32_t z) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + ((z * 32 + y) * 32 + x) * 4, 4);
        return v;
    };
    uint32_t marked = 0;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const bool inside = y >= 8 && y < 24;
                const bool flat = inside && z == 16 && x >= 8 && x < 24;
                const bool upright = inside && x == 20 && z >= 8 && z < 24;
                const uint32_t expected = (flat || upright ? Fwd::kRenderedVoxelOccupied : 0u) |
                                          (flat ? 32u : 0u) | (upright ? 2u : 0u);
                const uint32_t v = word(voxelBytes, x, y, z);
                ASSERT_EQ(v, expected) << x << " " << y << " " << z;
                ASSERT_EQ(word(colourBytes, x, y, z), expected ? Fwd::PackRenderedVoxelColour(1, 1, 1) : 0u)
                    << x << " " << y << " " << z;
                marked += v != 0;
            }
    EXPECT_EQ(marked, 16u * 16u * 2u - 16u);

    for (D3D11::StructuredBuffer* b : buffers)
        b->Release();
    Cache()->UnlockVolumeTexture(colour);
    Cache()->UnlockVolumeTexture(voxels);
    uber->Release();
    m_device->GetDeviceContext()->ClearState();
}

} // namespace VoxelGeneratorTests
