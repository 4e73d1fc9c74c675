// Object node inputs: the accepted kinds, what each kind hands over (buffers before and
// after deformation, UV sets, counts, bounds, materials), the node-local time of geometry
// updates, the context left as it was, the cases that yield nothing, and the object
// layer's topology buffers behind a mesh object's record.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"

#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BlockGridGeometryNode.h"
#include "fwd/CombineGeometryNode.h"
#include "fwd/ExtrudedSplineGeometryNode.h"
#include "fwd/GeometryNetworkReceiverNode.h"
#include "fwd/GraphGeometryNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/KinectMeshNode.h"
#include "fwd/MeshingMeshGeneratorNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/ParticleGPUMeshWrapRenderNode.h"
#include "fwd/ParticleGPUTrailRenderNode.h"
#include "fwd/PhotonVisualiserNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/TextNode.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectNodeInputTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;
using Buffer = D3D11::StructuredBuffer;

// Makes the renderer's layers, which carry GPU data.
class LayerLoader : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

// Two unconnected quads in layer 1 ("Paint" and "Bare"), a triangle in layer 2.
std::vector<uint8_t> TwoQuadObject()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Paint", "Bare"});
    b.Layer(1, "quads").Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 4, 0, 2, 5, 0, 2, 5, 1, 2, 4, 1, 2});
    b.Faces({{0, 1, 2, 3}, {4, 5, 6, 7}});
    b.PolygonTags("SURF", {{0, 0}, {1, 1}});
    for (const char* name : {"Base", "Second", "Third", "Fourth"})
        b.Begin("VMAP").ID("TXUV").U2(2).S0(name).VX(2).F4(1.0f).F4(1.0f).End();
    b.Layer(2, "").Points({0, 0, 5, 1, 0, 5, 0, 1, 5});
    b.Faces({{0, 1, 2}});
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// Thirty-three triangles, each with a surface of its own.
std::vector<uint8_t> ManySurfaceObject()
{
    Orvane::Test::LwoBuilder b;
    std::vector<std::string> names;
    for (int i = 0; i < 33; ++i)
        names.push_back("S" + std::to_string(i));
    std::vector<const char*> tags;
    for (const std::string& name : names)
        tags.push_back(name.c_str());
    b.Begin("TAGS");
    for (const char* tag : tags)
        b.S0(tag);
    b.End();
    b.Layer(1, "many").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Begin("POLS").ID("FACE");
    for (int i = 0; i < 33; ++i)
        b.U2(3).VX(0).VX(1).VX(2);
    b.End();
    b.Begin("PTAG").ID("SURF");
    for (uint16_t i = 0; i < 33; ++i)
        b.VX(i).U2(i);
    b.End();
    return b.Bytes();
}

void Activate(Scenegraph::BaseNode& node)
{
    node.m_flags |= Core::BaseNode::kFlagActive;
    node.SetEndTime(100.0);
}

class ObjectInputTest : public Orvane::Test::FwdGpuTest {
public:
    void TearDown() override
    {
        for (Buffer* buffer : m_buffers)
            buffer->Release();
        m_buffers.clear();
        for (Res::Object* object : m_objects)
            object->Release();
        m_objects.clear();
        FwdGpuTest::TearDown();
    }

    Buffer* MakeBuffer(uint32_t count, uint32_t stride = 16)
    {
        auto* buffer = new Buffer();
        std::vector<uint8_t> zeros(static_cast<size_t>(count) * stride, 0);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, zeros.data()));
        m_buffers.push_back(buffer);
        return buffer;
    }

    Res::Object* LoadObject(const std::vector<uint8_t>& bytes)
    {
        auto* object = new Res::Object();
        m_objects.push_back(object);
        LayerLoader loader;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        return object;
    }

    // The uint words of a GPU buffer.
    static std::vector<uint32_t> Words(const Buffer* buffer)
    {
        if (!buffer)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    std::vector<Buffer*> m_buffers;
    std::vector<Res::Object*> m_objects;
};

// The bytes of a deform context's slots, counts, switches and line parameters.
std::vector<uint8_t> DeformBytes(const Fwd::ObjectDeformContext& deform)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(&deform.m_objectPositionBuffer);
    const auto* end = reinterpret_cast<const uint8_t*>(&deform.m_materials);
    return std::vector<uint8_t>(begin, end);
}

TEST(ObjectNodeInput, AcceptsTheFifteenKindsInOrder)
{
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    const uint64_t expected[] = {211, 1627, 2897, 1973, 1993, 1999, 2153, 3037, 2089, 2203, 2213, 1663, 2467, 2593, 2671};
    const auto& accepted = input.GetAcceptedTypes();
    ASSERT_EQ(accepted.GetCount(), std::size(expected));
    for (uint32_t i = 0; i < accepted.GetCount(); ++i)
        EXPECT_EQ(accepted.At(i), expected[i]) << i;
    EXPECT_TRUE(input.AcceptsType(Fwd::ObjectNode::kTypeId));
    EXPECT_TRUE(input.AcceptsType(Fwd::TextNode::kTypeId));
    EXPECT_TRUE(input.AcceptsType(Fwd::ParticleGPUMeshWrapRenderNode::kTypeId));
    EXPECT_FALSE(input.AcceptsType(Scenegraph::Node::kTypeId));
}

TEST_F(ObjectInputTest, AMeshObjectReportsItsDeformedAndItsOwnBuffersCountsBoundsAndTopology)
{
    Res::Object* object = LoadObject(TwoQuadObject());
    Fwd::ObjectNode node;
    Activate(node);
    node.SetObject(object);
    node.SetLayerIndex(2); // the layer numbered 1
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&node);
    Fwd::RenderContext context;

    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    auto* layer = node.GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer), nullptr);
    // Without deformers the effective and the own positions are the layer's.
    EXPECT_EQ(record.m_positionBuffer, layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
    EXPECT_EQ(record.m_ownPositionBuffer, layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
    EXPECT_EQ(record.m_vertexCount, 8u);
    EXPECT_EQ(record.m_polygonCount, 2u);
    EXPECT_EQ(record.m_triangleCount, 4u);
    EXPECT_EQ(record.m_edgeCount, 8u);
    const float bounds[6] = {0, 0, 0, 5, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(record.m_bounds[i], bounds[i]) << i;
    // One description for each material group, the colour of the first material.
    EXPECT_EQ(record.m_materialCount, 2u);
    EXPECT_FLOAT_EQ(record.m_materials[0].m_colour[0], 0.8f);
    EXPECT_FLOAT_EQ(record.m_colour[1], 0.4f);

    // The topology the layer made: counts first in four words, chunks and neighbours.
    EXPECT_EQ(Words(record.m_vertexCountBuffer), (std::vector<uint32_t>{8, 0, 0, 0}));
    EXPECT_EQ(Words(record.m_triangleCountBuffer), (std::vector<uint32_t>{4, 0, 0, 0}));
    EXPECT_EQ(Words(record.m_edgeCountBuffer), (std::vector<uint32_t>{8, 0, 0, 0}));
    EXPECT_EQ(Words(record.m_chunkIndexBuffer), (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1}));
    const std::vector<uint32_t> chunks = Words(record.m_chunkPositionBuffer);
    ASSERT_EQ(chunks.size(), 8u);
    float centre[8];
    std::memcpy(centre, chunks.data(), sizeof(centre));
    EXPECT_FLOAT_EQ(centre[0], 0.5f);
    EXPECT_FLOAT_EQ(centre[3], 1.0f);
    EXPECT_FLOAT_EQ(centre[4], 4.5f);
    EXPECT_FLOAT_EQ(centre[6], 2.0f);
    const std::vector<uint32_t> neighbours = Words(record.m_vertexNeighbourOffsetCountBuffer);
    ASSERT_EQ(neighbours.size(), 16u);
    EXPECT_EQ(neighbours[0], 0u);
    EXPECT_EQ(neighbours[1], 2u);
    EXPECT_EQ(Words(record.m_vertexNeighbourIndexBuffer).size(), 16u);
    EXPECT_EQ(Words(record.m_polygonMaterialIndexBuffer), (std::vector<uint32_t>{0, 1}));
    const std::vector<uint32_t> edges = Words(record.m_wingedEdgeBuffer);
    ASSERT_EQ(edges.size(), 32u);
    // Edge (0, 1) of the first quad: the vertex after it in the quad, no second polygon.
    EXPECT_EQ(edges[0], 0u);
    EXPECT_EQ(edges[1], 1u);
    EXPECT_EQ(edges[2], 2u);
    EXPECT_EQ(edges[3], 0xFFFFFFFFu);

    // A deformer's output is the effective buffer; the own buffer stays the layer's.
    Buffer* deformed = MakeBuffer(8);
    node.m_deformContext.m_objectPositionBuffer = deformed;
    record.Init();
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_positionBuffer, deformed);
    EXPECT_EQ(record.m_ownPositionBuffer, layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
    record.Init();
    ASSERT_TRUE(input.GetObjectRenderData(record, context, false, 0));
    EXPECT_EQ(record.m_positionBuffer, layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer));
}

TEST_F(ObjectInputTest, UVSetMappingFillsTheUVSlots)
{
    Res::Object* object = LoadObject(TwoQuadObject());
    Fwd::ObjectNode node;
    Activate(node);
    node.SetObject(object);
    node.SetLayerIndex(2); // the layer numbered 1
    node.m_uvSetMapping[0] = 2;
    node.m_uvSetMapping[1] = -1;
    node.m_uvSetMapping[2] = 0;
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&node);
    Fwd::RenderContext context;
    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    const Fwd::ObjectLayer* layer = node.GetCurrentLayer();
    const int32_t sets[4] = {2, -1, 0, 3};
    for (uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const auto set = static_cast<uint32_t>(sets[slot]);
        Buffer* uv = sets[slot] < 0 ? nullptr : layer->GetBuffer(Fwd::ObjectLayer::Buffer(Fwd::ObjectLayer::kCornerUVBuffer0 + set));
        Buffer* polygonUV =
            sets[slot] < 0 ? nullptr : layer->GetBuffer(Fwd::ObjectLayer::Buffer(Fwd::ObjectLayer::kPolygonUVBuffer0 + set));
        EXPECT_EQ(record.m_uvBuffers[slot], uv);
        EXPECT_EQ(record.m_polygonUVBuffers[slot], polygonUV);
        if (sets[slot] >= 0) {
            EXPECT_NE(uv, nullptr);
        }
    }
}

TEST_F(ObjectInputTest, MaterialDescriptionsStopAtThirtyTwo)
{
    Res::Object* object = LoadObject(ManySurfaceObject());
    ASSERT_EQ(object->GetSurfaces().size(), 33u);
    Fwd::ObjectNode node;
    Activate(node);
    node.SetObject(object);
    node.SetLayerIndex(2); // the layer numbered 1
    // The overlays of the 1st and 32nd material carry values of their own.
    node.GetMaterialOverlay(0)->m_settings.m_roughness = 0.25f;
    node.GetMaterialOverlay(31)->m_settings.m_roughness = 0.125f;
    node.GetMaterialOverlay(31)->m_overrideValues[2] = 3.0f;
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&node);
    Fwd::RenderContext context;
    auto record = std::make_unique<Fwd::ObjectRenderData>();
    ASSERT_TRUE(input.GetObjectRenderData(*record, context, true, 0));
    EXPECT_EQ(node.GetCurrentLayer()->GetMaterialGroupCount(), 33u);
    EXPECT_EQ(record->m_materialCount, 32u);
    // Each description is its group's overlay; the overrides are reset, the settings kept.
    EXPECT_EQ(record->m_materials[0].m_roughness, 0.25f);
    EXPECT_EQ(record->m_materials[31].m_roughness, 0.125f);
    EXPECT_EQ(record->m_materials[30].m_roughness, object->GetSurfaces()[30].m_material.m_roughness);
    EXPECT_EQ(node.GetMaterialOverlay(31)->m_overrideValues[2], 0.0f);
    EXPECT_EQ(node.GetMaterialOverlay(31)->m_settings.m_roughness, 0.125f);
}

TEST_F(ObjectInputTest, TheContextsDeformContextAndTimesAreKept)
{
    Res::Object* object = LoadObject(TwoQuadObject());
    Fwd::ObjectNode node;
    Activate(node);
    node.SetObject(object);
    node.SetLayerIndex(2); // the layer numbered 1
    Buffer* deformed = MakeBuffer(8);
    node.m_deformContext.m_objectPositionBuffer = deformed;
    node.m_deformContext.m_lineThickness = 0.75f;
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&node);

    Fwd::RenderContext context;
    Fwd::ObjectDeformContext& deform = context.m_objectDeformContext;
    Buffer* current = MakeBuffer(4);
    deform.m_objectPositionBuffer = current;
    deform.m_indexedUVBuffers[2] = current;
    deform.m_subdivisionLevel = 3;
    deform.m_lineWeights[1] = 0.5f;
    for (int i = 0; i < 70; ++i) // into the heap part of the material list
        deform.AddMaterial(reinterpret_cast<Res::Material*>(static_cast<uintptr_t>(0x1000 + i * 8)));
    context.m_time = 7.5;
    context.m_secondTime = 6.5;
    const std::vector<uint8_t> before = DeformBytes(deform);

    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_positionBuffer, deformed);
    EXPECT_EQ(DeformBytes(deform), before);
    ASSERT_EQ(deform.m_materials.GetCount(), 70u);
    for (uint32_t i = 0; i < 70; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(deform.m_materials.At(i)), 0x1000u + i * 8);
    EXPECT_EQ(context.m_time, 7.5);
    EXPECT_EQ(context.m_secondTime, 6.5);
    // A failed call leaves it the same.
    node.SetLayerIndex(5);
    EXPECT_FALSE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(DeformBytes(deform), before);
}

// A text node that records the times it generates its glyphs at.
class RecordingTextNode : public Fwd::TextNode {
public:
    void GenerateGeometry(Fwd::RenderContext& context) override
    {
        m_times.push_back(context.m_time);
        m_secondTimes.push_back(context.m_secondTime);
        TextNode::GenerateGeometry(context);
    }
    std::vector<double> m_times;
    std::vector<double> m_secondTimes;
};

TEST_F(ObjectInputTest, ATextNodeGeneratesItsGlyphsAtItsLocalTime)
{
    RecordingTextNode text;
    Activate(text);
    text.SetStartTime(2.0);
    auto* mesh = new Fwd::BaseGeometry();
    mesh->m_vertexCount = 12;
    mesh->m_primitiveCount = 4;
    text.m_glyphMesh = mesh;
    text.m_glyphPositionBuffer = MakeBuffer(12);
    text.m_glyphIndexBuffer = MakeBuffer(12, 4);
    text.m_cachedBounds = Core::BoundingBox(Core::Vector3(-1, -2, 0), Core::Vector3(3, 2, 0.5f));
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&text);

    Fwd::RenderContext context;
    context.m_globalTime = 5.0;
    context.m_time = 7.5;
    context.m_secondTime = 7.5;
    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    ASSERT_EQ(text.m_times.size(), 1u);
    EXPECT_EQ(text.m_times[0], 3.0);
    EXPECT_EQ(text.m_secondTimes[0], 3.0);
    EXPECT_EQ(context.m_time, 7.5);
    EXPECT_EQ(context.m_secondTime, 7.5);
    EXPECT_EQ(record.m_positionBuffer, text.m_glyphPositionBuffer);
    EXPECT_EQ(record.m_indexBuffer, text.m_glyphIndexBuffer);
    EXPECT_EQ(record.m_vertexCount, 12u);
    EXPECT_EQ(record.m_polygonCount, 4u);
    EXPECT_EQ(record.m_triangleCount, 4u);
    EXPECT_EQ(record.m_edgeCount, 0u);
    EXPECT_EQ(record.m_bounds[1], -2.0f);
    EXPECT_EQ(record.m_bounds[5], 0.5f);
    EXPECT_EQ(record.m_materialCount, 1u);

    // Before its start the local time is 0, not negative.
    context.m_globalTime = 0.5;
    text.SetStartTime(0.75);
    text.AddTimeBar(-5.0, 5.0);
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(text.m_times.back(), 0.0);
    mesh->Release();
}

TEST_F(ObjectInputTest, APrimitiveGivesOneDescriptionOfItsMaterial)
{
    Fwd::Primitive3DNode primitive;
    Activate(primitive);
    primitive.m_geometry.m_positionBuffer = MakeBuffer(6);
    primitive.m_geometry.m_polygonBuffer = MakeBuffer(2, 8);
    primitive.m_geometry.m_indexBuffer = MakeBuffer(12, 4);
    primitive.m_geometry.m_edgeBuffer = MakeBuffer(5);
    // The primitive gives back its position and index buffers when it goes.
    primitive.m_geometry.m_positionBuffer->AddRef();
    primitive.m_geometry.m_indexBuffer->AddRef();
    primitive.m_defaultMaterial.m_colour[0] = 0.25f;
    Res::MaterialNode material;
    Activate(material);
    material.m_settings.m_colour[0] = 0.2f;
    material.m_settings.m_colour[3] = 0.5f;
    material.m_settings.m_roughness = 0.33f;
    material.m_settings.m_alphaMode = 2;
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&primitive);
    Fwd::RenderContext context;

    // Without a material the node's own; no bounds record: the unit box.
    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_materialCount, 1u);
    EXPECT_EQ(record.m_materials[0].m_colour[0], 0.25f);
    EXPECT_EQ(record.m_vertexCount, 6u);
    EXPECT_EQ(record.m_polygonCount, 2u);
    EXPECT_EQ(record.m_triangleCount, 4u);
    EXPECT_EQ(record.m_edgeCount, 5u);
    EXPECT_EQ(record.m_bounds[0], -1.0f);
    EXPECT_EQ(record.m_bounds[5], 1.0f);

    primitive.m_materialInput.Connect(&material);
    primitive.m_geometry.m_hasBounds = 1;
    primitive.m_geometry.m_boundsMax[2] = 9.0f;
    record.Init();
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_materialCount, 1u);
    const Res::MaterialSettings& got = record.m_materials[0];
    EXPECT_EQ(std::memcmp(got.m_colour, material.m_settings.m_colour, sizeof(got.m_colour)), 0);
    EXPECT_EQ(got.m_roughness, 0.33f);
    EXPECT_EQ(got.m_alphaMode, 2);
    EXPECT_EQ(record.m_colour[3], 0.5f);
    EXPECT_EQ(record.m_bounds[5], 9.0f);

    // The material's texture sources are resolved: its colour texture is the first texture.
    auto* texture = new D3D11::Texture();
    Fwd::ImagePlaneNode plane;
    Activate(plane);
    plane.m_texture = texture;
    Fwd::ImageNodeInput colourInput("Colour Texture", 1000);
    colourInput.Connect(&plane);
    material.m_settings.m_textures[Res::MaterialSettings::kColourTexture].m_input = &colourInput;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_firstTexture, texture);
    EXPECT_EQ(record.m_materials[0].m_textures[0].m_texture, texture);

    // An inactive material falls back to the node's own.
    material.m_flags &= ~Core::BaseNode::kFlagActive;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_materials[0].m_colour[0], 0.25f);
    EXPECT_EQ(record.m_firstTexture, nullptr);
    plane.m_texture = nullptr;
    texture->Release();
}

TEST_F(ObjectInputTest, InactiveDisabledAndUnpickedNodesGiveNothing)
{
    Fwd::Primitive3DNode primitive;
    Activate(primitive);
    primitive.m_geometry.m_positionBuffer = MakeBuffer(3);
    primitive.m_geometry.m_positionBuffer->AddRef(); // the primitive gives it back when it goes
    Scenegraph::SelectInputNode selector;
    Activate(selector);
    selector.GetInputsInput().Connect(&primitive);
    Fwd::ParticleGPUMeshWrapRenderNode wrap;
    Activate(wrap);
    Fwd::Primitive3DNode empty;
    Activate(empty);
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&primitive);
    input.Connect(&selector);
    input.Connect(&wrap);
    input.Connect(&empty);
    Fwd::RenderContext context;
    context.m_globalTime = 1.0;
    Fwd::ObjectRenderData record;

    EXPECT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_TRUE(input.GetObjectRenderData(record, context, true, 1)); // the selector picks it
    EXPECT_FALSE(input.GetObjectRenderData(record, context, true, 2)); // mesh wrap
    EXPECT_FALSE(input.GetObjectRenderData(record, context, true, 3)); // no geometry
    EXPECT_FALSE(input.GetObjectRenderData(record, context, true, 4)); // no connection

    struct Case {
        const char* m_name;
        void (*m_apply)(Fwd::Primitive3DNode&, Scenegraph::SelectInputNode&);
        uint32_t m_index;
    };
    const Case cases[] = {
        {"active bit clear", [](Fwd::Primitive3DNode& p, Scenegraph::SelectInputNode&) { p.m_flags = 0; }, 0},
        {"outside its time", [](Fwd::Primitive3DNode& p, Scenegraph::SelectInputNode&) { p.SetStartTime(2.0); }, 0},
        {"disabled", [](Fwd::Primitive3DNode& p, Scenegraph::SelectInputNode&) { p.m_enabled = 0; }, 0},
        {"disabled behind a selector",
         [](Fwd::Primitive3DNode& p, Scenegraph::SelectInputNode&) { p.m_enabled = 0; }, 1},
        {"selector picks nothing",
         [](Fwd::Primitive3DNode&, Scenegraph::SelectInputNode& s) { s.GetIndexEnvelope().m_value = 1.0f; }, 1},
        {"selector inactive",
         [](Fwd::Primitive3DNode&, Scenegraph::SelectInputNode& s) { s.m_flags = 0; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        Activate(primitive);
        primitive.SetStartTime(0.0);
        primitive.m_enabled = 1;
        Activate(selector);
        selector.GetIndexEnvelope().m_value = 0.0f;
        ASSERT_TRUE(input.GetObjectRenderData(record, context, true, c.m_index));
        c.m_apply(primitive, selector);
        EXPECT_FALSE(input.GetObjectRenderData(record, context, true, c.m_index));
    }

    // A mesh object without a layer gives nothing.
    Fwd::ObjectNode object;
    Activate(object);
    Fwd::ObjectNodeInput objects("Object Nodes", 1000);
    objects.Connect(&object);
    EXPECT_FALSE(objects.GetObjectRenderData(record, context, true, 0));
}

// A graph geometry node that records the time of its updates.
class RecordingGraphNode : public Fwd::GraphGeometryNode {
public:
    void UpdateGeometry(Fwd::RenderContext& context) override { m_time = context.m_time; }
    double m_time = -1.0;
};

class RecordingSplineNode : public Fwd::ExtrudedSplineGeometryNode {
public:
    void UpdateGeometry(Fwd::RenderContext& context) override { m_time = context.m_time; }
    double m_time = -1.0;
};

TEST_F(ObjectInputTest, CountsAndBoundsFollowTheKind)
{
    const Core::BoundingBox cached(Core::Vector3(-3, -3, -3), Core::Vector3(3, 4, 5));
    Buffer* positions = MakeBuffer(10);
    Buffer* polygons = MakeBuffer(4, 8);
    Buffer* indices = MakeBuffer(9, 4);
    Buffer* edges = MakeBuffer(7);
    Buffer* normals = MakeBuffer(9);
    const auto fill = [&](Fwd::GeneratedMeshBuffers& mesh) {
        mesh.m_positionBuffer = positions;
        mesh.m_polygonBuffer = polygons;
        mesh.m_indexBuffer = indices;
        mesh.m_edgeBuffer = edges;
        mesh.m_normalBuffer = normals;
        mesh.m_vertexCount = 21;
        mesh.m_polygonCount = 22;
        mesh.m_primitiveCount = 23;
        mesh.m_edgeCount = 24;
        mesh.m_hasBounds = 1;
        mesh.m_boundsMin[0] = -7.0f;
        mesh.m_boundsMax[0] = 7.0f;
    };

    Fwd::KinectMeshNode kinect;
    fill(kinect.m_geometry);
    Fwd::ParticleGPUTrailRenderNode trail;
    fill(trail.m_geometry);
    Fwd::BlockGridGeometryNode grid;
    fill(grid.m_geometry);
    Fwd::BlockGridGeometryNode gridWithoutBounds;
    fill(gridWithoutBounds.m_geometry);
    gridWithoutBounds.m_geometry.m_hasBounds = 0;
    Fwd::MeshingMeshGeneratorNode meshing;
    fill(meshing.m_geometry);
    Fwd::CombineGeometryNode combine;
    fill(combine.m_geometry);
    Fwd::GeometryNetworkReceiverNode receiver;
    fill(receiver.m_geometry);
    RecordingGraphNode graph;
    fill(graph.m_geometry);
    RecordingSplineNode spline;
    fill(spline.m_geometry);
    spline.m_secondVertexBuffer = positions;
    Fwd::PhotonVisualiserNode photons;
    photons.m_pointBuffer = positions;
    photons.m_colourBuffer = normals;

    struct Case {
        const char* m_name;
        Scenegraph::Node* m_node;
        uint32_t m_counts[4];
        float m_minX;
        float m_maxY;
        bool m_normals;
        float m_blue; // of the colour: the context's material, the node's own or the initial
    };
    const Case cases[] = {
        {"kinect", &kinect, {10, 3, 3, 0}, -3.0f, 4.0f, true, 0.125f},
        {"trail", &trail, {10, 9, 9, 0}, -3.0f, 4.0f, false, 0.125f},
        {"block grid", &grid, {10, 4, 4, 7}, -7.0f, 0.0f, true, 0.125f},
        {"block grid without bounds", &gridWithoutBounds, {10, 4, 4, 7}, -1.0f, 1.0f, true, 0.125f},
        {"meshing", &meshing, {21, 23, 23, 0}, -3.0f, 4.0f, true, 0.125f},
        {"combine", &combine, {21, 22, 3, 24}, -7.0f, 0.0f, true, 1.0f},
        {"network receiver", &receiver, {10, 4, 3, 0}, -7.0f, 0.0f, true, 1.0f},
        {"graph", &graph, {10, 4, 4, 7}, -7.0f, 0.0f, false, 0.125f},
        {"extruded spline", &spline, {21, 22, 22, 24}, -7.0f, 0.0f, false, 0.125f},
        {"photons", &photons, {10, 0, 0, 0}, 0.0f, 0.0f, false, 1.0f},
    };
    Fwd::RenderContext context;
    context.m_globalTime = 4.0;
    context.m_time = 9.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        context.m_material.m_colour[2] = 0.125f;
        Activate(*c.m_node);
        c.m_node->SetStartTime(1.5);
        c.m_node->m_cachedBounds = cached;
        Fwd::ObjectNodeInput input("Object Nodes", 1000);
        input.Connect(c.m_node);
        Fwd::ObjectRenderData record;
        ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
        EXPECT_EQ(record.m_vertexCount, c.m_counts[0]);
        EXPECT_EQ(record.m_polygonCount, c.m_counts[1]);
        EXPECT_EQ(record.m_triangleCount, c.m_counts[2]);
        EXPECT_EQ(record.m_edgeCount, c.m_counts[3]);
        EXPECT_EQ(record.m_bounds[0], c.m_minX);
        EXPECT_EQ(record.m_bounds[4], c.m_maxY);
        EXPECT_EQ(record.m_positionBuffer, positions);
        EXPECT_EQ(record.m_ownPositionBuffer, positions);
        EXPECT_EQ(record.m_normalBuffer != nullptr, c.m_normals);
        EXPECT_EQ(record.m_materialCount, 1u);
        EXPECT_EQ(record.m_colour[2], c.m_blue);
        EXPECT_EQ(context.m_time, 9.0);
    }
    EXPECT_EQ(graph.m_time, 2.5);
    EXPECT_EQ(spline.m_time, 2.5);
    Fwd::ObjectNodeInput input("Object Nodes", 1000);
    input.Connect(&photons);
    Fwd::ObjectRenderData record;
    ASSERT_TRUE(input.GetObjectRenderData(record, context, true, 0));
    EXPECT_EQ(record.m_vertexColourBuffer, normals);
    spline.m_secondVertexBuffer = nullptr;
    input.DisconnectAll();
    input.Connect(&spline);
    EXPECT_FALSE(input.GetObjectRenderData(record, context, true, 0));
}

} // namespace ObjectNodeInputTests
