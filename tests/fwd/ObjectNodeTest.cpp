// The object node: when it submits and draws (dissolve, switches, take-over), the report of
// a filled position slot, a cube drawn through the deferred pass and the forward draw, the
// bone records and the skin pass bending a two-bone bar, material children and node
// textures, the gizmo box and pick test, clones, and the loader's placeholder node kinds.
#include "../resource/LwoTestSupport.h"
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "Core/Math/Half.h"
#include "Core/Math/Intersection.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/CloneHelpers.h"
#include "fwd/ClonerNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/MoEffectorNodes.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "scenegraph/Bone.h"
#include "scenegraph/InputSelectorModifierNode.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ObjectNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;

constexpr uint32_t kSize = 64;
constexpr float kColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Every envelope of the node at its default value, as a first evaluation leaves it.
void EvaluateDefaults(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeFrame frame(node);
    for (uint32_t i = 0; i < frame.GetCount(); ++i)
        frame[i]->m_value = frame[i]->m_defaultValue;
}

// A cube of half-size 0.4 between depths 0.1 and 0.9, one surface.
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

// A bar along x from -0.8 to 0.8, 0.2 high, at depth 0.5, in two quads meeting at x = 0.
std::vector<uint8_t> BarObject()
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Paint"});
    b.Layer(0, "bar").Points({-0.8f, -0.1f, 0.5f, 0.0f, -0.1f, 0.5f, 0.8f, -0.1f, 0.5f,
                              -0.8f, 0.1f, 0.5f,  0.0f, 0.1f, 0.5f,  0.8f, 0.1f, 0.5f});
    b.Faces({{0, 1, 4, 3}, {1, 2, 5, 4}});
    b.PolygonTags("SURF", {{0, 0}, {1, 0}});
    b.Begin("SURF").S0("Paint").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

class ObjectNodeTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_handler = Fwd::ObjectLoaderHandler::Acquire();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_manager->BeginFrame();
        m_node = std::make_unique<Fwd::ObjectNode>();
        m_node->m_flags |= Core::BaseNode::kFlagActive;
        m_node->SetEndTime(100.0);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_node.reset();
        // The frame's end gives the queued cleanup jobs their last reference back.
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

    // Loads the object into the node (layer 1) with one opaque, unculled surface drawn by
    // the node's uber-shader.
    Fwd::ObjectLayer* Load(const std::vector<uint8_t>& bytes)
    {
        auto* object = new Res::Object();
        m_objects.push_back(object);
        // Converted with the default import options.
        const Res::ObjectLoadOptions options;
        m_handler->m_importSettings = &options;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), m_handler));
        m_handler->m_importSettings = nullptr;
        // As loaded: the node's material overlays start from the loaded settings.
        for (Res::Material& surface : object->GetSurfaces()) {
            for (Res::MaterialSettings* settings : {&surface.m_material, &surface.m_loadedMaterial}) {
                std::memcpy(settings->m_colour, kColour, sizeof kColour);
                settings->m_blendMode = 0;
                settings->m_emissiveness = 0.0f;
                settings->m_backfaceCullMode = 0;
            }
            surface.m_effect = m_node->GetUberShader();
        }
        m_node->SetObject(object);
        m_node->SetLayerIndex(1);
        EvaluateDefaults(*m_node);
        return m_node->GetCurrentLayer();
    }

    void Submit() { m_node->Submit(m_context, *m_manager); }

    std::vector<D3D11::RenderTarget*> GBuffer()
    {
        std::vector<D3D11::RenderTarget*> targets;
        for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
            auto* target = new D3D11::RenderTarget();
            EXPECT_TRUE(target->Create(kSize, kSize, Fwd::kGBufferFormats[t], 1));
            target->Clear(0);
            m_targets.push_back(target);
            targets.push_back(target);
        }
        return targets;
    }

    void Bind(const std::vector<D3D11::RenderTarget*>& targets)
    {
        ASSERT_TRUE(m_device->SetRenderTargets(targets.data(), static_cast<uint32_t>(targets.size()), nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
    }

    // Whether the G-buffer holds a surface at the pixel, and its albedo.
    bool HasSurface(D3D11::RenderTarget* normals, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadBack(normals->GetTexture()->GetTexture2D());
        const size_t pixel = static_cast<size_t>(y) * kSize + x;
        float n[4];
        for (int c = 0; c < 4; ++c) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[pixel * 8 + c * 2], 2);
            n[c] = Core::HalfToFloat(half);
        }
        return Fwd::GBufferHasSurface(n);
    }
    std::vector<float> Albedo(D3D11::RenderTarget* colour, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t> bytes = ReadBack(colour->GetTexture()->GetTexture2D());
        const size_t pixel = static_cast<size_t>(y) * kSize + x;
        return {bytes[pixel * 4] / 255.0f, bytes[pixel * 4 + 1] / 255.0f, bytes[pixel * 4 + 2] / 255.0f};
    }

    template <typename Record>
    static std::vector<Record> Records(const D3D11::StructuredBuffer* buffer)
    {
        if (!buffer)
            return {};
        const std::vector<uint8_t> bytes = ReadBuffer(*buffer);
        std::vector<Record> records(bytes.size() / sizeof(Record));
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
        return records;
    }

    Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::ObjectNode> m_node;
    std::vector<Res::Object*> m_objects;
    std::vector<D3D11::RenderTarget*> m_targets;
};

// ---- submission ---------------------------------------------------------------------------------

TEST_F(ObjectNodeTest, DissolveSwitchesAndTakeOverDecideWhetherTheLayerIsRecorded)
{
    Load(CubeObject());
    struct Case {
        const char* label;
        float dissolve;
        uint8_t processInactive;
        bool enabled;
        bool takenOver;
        uint8_t drawing;
        bool records;
    };
    const Case cases[] = {
        {"dissolve 0.99 hides", 0.99f, 0, true, false, 1, false},
        {"dissolve 0.98 draws", 0.98f, 0, true, false, 1, true},
        {"processing inactive nodes draws at any dissolve", 1.0f, 1, true, false, 1, true},
        {"disabled", 0.0f, 0, false, false, 1, false},
        {"taken over by a combining node", 0.0f, 0, true, true, 1, false},
        {"drawing switch off", 0.0f, 0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_manager->BeginFrame();
        m_node->BeginFrame(nullptr, &m_context, m_manager);
        m_node->m_objectDissolve.m_value = c.dissolve;
        m_manager->m_renderInactiveNodes = c.processInactive;
        m_node->m_enabled = c.enabled ? 1 : 0;
        m_node->m_drawTakenOver = c.takenOver;
        m_node->m_submitEnabled = c.drawing;
        const int32_t counter = m_context.m_drawCounter;
        Submit();
        EXPECT_EQ(m_manager->GetMeshDrawcallCount() > 0, c.records);
        EXPECT_EQ(m_context.m_drawCounter, counter + (c.records ? 1 : 0));
        // Whatever happened, the context's deform record is left empty.
        EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);
    }
    // The take-over lasts one frame.
    m_node->m_drawTakenOver = true;
    m_node->BeginFrame(nullptr, &m_context, m_manager);
    EXPECT_FALSE(m_node->m_drawTakenOver);
}

TEST_F(ObjectNodeTest, AFilledPositionSlotIsReportedAndTheDrawGoesOn)
{
    Fwd::ObjectLayer* layer = Load(CubeObject());
    ASSERT_NE(layer, nullptr);
    Orvane::Test::LogCapture log;
    m_context.m_objectDeformContext.m_objectPositionBuffer = layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer);
    Submit();
    const std::vector<Orvane::Test::LogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].expression, "pContext->m_objectDeformContext.m_objectPositionBuffer == 0");
    EXPECT_NE(records[0].file.find("ObjectNode"), std::string::npos);
    EXPECT_GT(m_manager->GetMeshDrawcallCount(), 0u);

    log.Clear();
    m_context.m_objectDeformContext.m_objectPositionBuffer = layer->GetBuffer(Fwd::ObjectLayer::kPositionBuffer);
    m_node->Draw(m_context, 1);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].expression, "pContext->m_objectDeformContext.m_objectPositionBuffer == 0");
}

TEST_F(ObjectNodeTest, MaterialsWithoutAnEffectDrawWithTheNodesUberShader)
{
    // As a loaded project has them: nothing hands the layer's materials an effect but the node.
    Fwd::ObjectLayer* layer = Load(CubeObject());
    ASSERT_NE(layer, nullptr);
    for (Res::Material* material : layer->m_materials)
        material->m_effect = nullptr;
    // The scene's traversal prepares the node's materials for the frame, then submits.
    m_node->UpdateAnimatedObjects(m_context);
    Submit();
    EXPECT_GT(m_manager->GetMeshDrawcallCount(), 0u);
    for (const Res::Material* material : layer->m_materials)
        EXPECT_EQ(material->m_effect, m_node->GetBuiltInUberShader());
}

TEST_F(ObjectNodeTest, AMaterialNodeOnAnOverlayGivesTheDrawnColour)
{
    Fwd::ObjectLayer* layer = Load(CubeObject());
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(m_node->GetMaterialOverlayCount(), 0u);
    Res::MaterialNode material;
    material.m_flags |= Core::BaseNode::kFlagActive;
    material.SetEndTime(100.0);
    const float green[3] = {0.125f, 0.875f, 0.25f};
    for (int c = 0; c < 3; ++c) {
        Scenegraph::Envelope& channel = material.m_properties.m_diffuseColour.m_channels[c];
        channel.m_defaultValue = channel.m_value = green[c];
    }
    for (const auto scalar : {Res::ObjectMaterialProperties::kBrightness, Res::ObjectMaterialProperties::kAlpha}) {
        Scenegraph::Envelope& envelope = material.m_properties.m_scalars[scalar];
        envelope.m_defaultValue = envelope.m_value = 1.0f;
    }
    m_context.m_time = 1.0;
    m_context.m_globalTime = 1.0;

    // Drawn with the loaded colour, then with the connected material node's.
    for (const float* expected : {kColour, green}) {
        if (expected == green)
            m_node->GetMaterialOverlay(0)->m_materialInput.Connect(&material);
        m_manager->BeginFrame();
        m_node->UpdateAnimatedObjects(m_context);
        Submit();
        ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
        m_manager->PrepareDrawcalls(m_context);
        const std::vector<D3D11::RenderTarget*> targets = GBuffer();
        Bind(targets);
        EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, -5), 0u);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        const std::vector<float> albedo = Albedo(targets[Fwd::kGBufferColour], kSize / 2, kSize / 2);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(albedo[c], expected[c], 1.0f / 255.0f) << c;
    }
    m_node->GetMaterialOverlay(0)->m_materialInput.DisconnectAll();
}

TEST_F(ObjectNodeTest, SubmitKeepsTheDrawIndexAndCameraMatrixForTheForwardDraw)
{
    Load(CubeObject());
    m_context.m_drawCounter = 7;
    m_context.m_extraMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
    m_context.m_time = 2.5;
    Submit();
    EXPECT_EQ(m_node->m_drawIndex, 7);
    EXPECT_EQ(m_node->m_cameraMatrix, m_context.m_extraMatrix);
    EXPECT_EQ(m_node->m_lastSubmitTime, 2.5);
    EXPECT_EQ(m_context.m_drawCounter, 8);
    // The object parameters are reset after the submission.
    EXPECT_EQ(m_context.m_drawState.m_growTime, 0.0f);

    m_context.m_drawCounter = 30;
    m_context.m_extraMatrix = Core::Matrix4();
    m_node->Draw(m_context, 1);
    EXPECT_EQ(m_context.m_drawCounter, 7);
    EXPECT_EQ(m_context.m_extraMatrix, m_node->m_cameraMatrix);
}

TEST_F(ObjectNodeTest, ACubeRendersThroughTheDeferredPassAndTheForwardDraw)
{
    Load(CubeObject());
    Submit();
    ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
    m_manager->PrepareDrawcalls(m_context);
    const std::vector<D3D11::RenderTarget*> deferred = GBuffer();
    Bind(deferred);
    EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, -5), 0u);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);

    const std::vector<D3D11::RenderTarget*> forward = GBuffer();
    Bind(forward);
    m_node->Draw(m_context, -5);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);

    for (const auto* targets : {&deferred, &forward}) {
        SCOPED_TRACE(targets == &deferred ? "deferred" : "forward");
        EXPECT_TRUE(HasSurface((*targets)[Fwd::kGBufferNormal], kSize / 2, kSize / 2));
        const std::vector<float> albedo = Albedo((*targets)[Fwd::kGBufferColour], kSize / 2, kSize / 2);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(albedo[c], kColour[c], 1.0f / 255.0f) << c;
        // The cube covers x and y within 0.4: the corner pixels keep their clear.
        EXPECT_FALSE(HasSurface((*targets)[Fwd::kGBufferNormal], 2, 2));
    }
    // The forward draw leaves the context's deform record empty.
    EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);
}

TEST_F(ObjectNodeTest, AnInvisibleNodeRecordsItsDrawcallsHidden)
{
    Load(CubeObject());
    m_node->m_visible.m_value = 0.0f;
    Submit();
    ASSERT_GT(m_manager->GetMeshDrawcallCount(), 0u);
    EXPECT_EQ(m_manager->GetMeshDrawcallAt(0)->m_visible, 0);
    EXPECT_EQ(m_context.m_visibleSwitch, 1);
}

// ---- bones --------------------------------------------------------------------------------------

TEST_F(ObjectNodeTest, BoneRecordsAreWrittenOnlyForTheListsThatNeedThem)
{
    static_assert(sizeof(Fwd::ObjectNode::FalloffBoneRecord) == 192);
    Fwd::ObjectLayer* layer = Load(CubeObject());
    layer->m_weightMapNames = {"Arm", "Leg", "Arm"};
    Scenegraph::Bone named, unnamed;
    named.m_weightMapName = "Arm";
    named.m_falloffType = 3;
    named.m_boneStrength = 2.0f;
    named.m_restLength = 3.0f;
    named.m_scaleBoneStrength = 1;
    named.m_restPosition[0] = 5.0f;

    // One bone without bindings: one falloff record, no skin buffers, no skin pass.
    m_node->m_bones = {&named};
    Submit();
    using Record = Fwd::ObjectNode::FalloffBoneRecord;
    std::vector<Record> records = Records<Record>(m_node->GetFalloffBoneBuffer());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(m_node->GetSkinTransformBuffer(), nullptr);
    EXPECT_EQ(m_node->m_savedDeformContext.m_hasDeformers, 0);
    // Two layer weight maps of the bone's name: the later index.
    EXPECT_EQ(records[0].m_weightMapIndex, 2.0f);
    EXPECT_EQ(records[0].m_falloffPower, 4.0f);
    EXPECT_EQ(records[0].m_strength, 6.0f);
    EXPECT_EQ(records[0].m_restLength, 3.0f);
    EXPECT_EQ(records[0].m_restLengthAgain, 3.0f);
    EXPECT_EQ(records[0].m_restPosition[0], 5.0f);
    EXPECT_EQ(records[0].m_restPosition[3], 1.0f);
    // The inverse rest matrix's translation sits in the fourth value of its first column.
    EXPECT_EQ(records[0].m_inverseRest[3], -5.0f);
    EXPECT_EQ(records[0].m_restAxis[2], 1.0f);

    // A bone without a weight-map name gets -1; a new count makes a new buffer.
    m_node->m_bones = {&named, &unnamed};
    Submit();
    records = Records<Record>(m_node->GetFalloffBoneBuffer());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].m_weightMapIndex, -1.0f);
    EXPECT_EQ(records[1].m_falloffPower, 1.0f);

    // One binding without bones: no buffers at all.
    Fwd::ObjectNode other;
    other.SetObject(m_node->GetObject());
    Res::BoneRecord layerBinding;
    other.m_skinBindings.push_back({Core::Matrix4(), &layerBinding, &named});
    other.UpdateBoneBuffers();
    EXPECT_EQ(other.GetSkinTransformBuffer(), nullptr);
    EXPECT_EQ(other.GetSkinPositionBuffer(), nullptr);
    EXPECT_EQ(other.GetFalloffBoneBuffer(), nullptr);
}

TEST_F(ObjectNodeTest, SkinRecordsMarkInactiveBindingsInTheirLastValue)
{
    Load(CubeObject());
    Scenegraph::Bone mapOnly, plain, inactive;
    mapOnly.m_weightMapOnly = 1;
    mapOnly.m_world.SetTranslation(0.0f, 2.0f, 0.0f);
    plain.m_weightMapOnly = 0;
    inactive.m_weightMapOnly = 1;
    inactive.m_active = 0;
    Res::BoneRecord layerBinding;
    layerBinding.m_extra[0] = 1.0f;
    layerBinding.m_extra[1] = 2.0f;
    layerBinding.m_extra[2] = 3.0f;
    Core::Matrix4 bind;
    bind.SetTranslation(1.0f, 0.0f, 0.0f);
    m_node->m_world.SetTranslation(0.0f, 0.0f, 4.0f);
    m_node->m_skinBindings = {{bind, &layerBinding, &mapOnly},
                              {bind, &layerBinding, &plain},
                              {bind, &layerBinding, &inactive},
                              {bind, &layerBinding, nullptr},
                              {bind, nullptr, &mapOnly}};
    m_node->UpdateBoneBuffers();
    using Transform = Fwd::ObjectNode::SkinTransformRecord;
    using Position = Fwd::ObjectNode::SkinPositionRecord;
    const std::vector<Transform> transforms = Records<Transform>(m_node->GetSkinTransformBuffer());
    const std::vector<Position> positions = Records<Position>(m_node->GetSkinPositionBuffer());
    ASSERT_EQ(transforms.size(), 5u);
    ASSERT_EQ(positions.size(), 5u);
    // bind x bone world x inverse node world, in columns: translation (1, 2, -4).
    EXPECT_EQ(transforms[0].m_matrix[3], 1.0f);
    EXPECT_EQ(transforms[0].m_matrix[7], 2.0f);
    EXPECT_EQ(transforms[0].m_matrix[11], -4.0f);
    EXPECT_EQ(transforms[0].m_matrix[15], 1.0f);
    EXPECT_EQ(transforms[1].m_matrix[15], 0.0f); // "BoneWeightMapOnly" 0
    EXPECT_EQ(transforms[2].m_matrix[15], 0.0f); // "BoneActive" 0
    EXPECT_EQ(transforms[3].m_matrix[15], 0.0f); // no bone
    // Without a layer binding record: the identity with value 15 = 0, position all zero.
    EXPECT_EQ(transforms[4].m_matrix[0], 1.0f);
    EXPECT_EQ(transforms[4].m_matrix[3], 0.0f);
    EXPECT_EQ(transforms[4].m_matrix[15], 0.0f);
    const float expected[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(positions[0].m_position[k], expected[k]) << k;
        EXPECT_EQ(positions[4].m_position[k], 0.0f) << k;
    }
}

TEST_F(ObjectNodeTest, ATwoBoneSkinnedBarBends)
{
    Fwd::ObjectLayer* layer = Load(BarObject());
    ASSERT_NE(layer, nullptr);
    // The left half follows binding 0, the right half binding 1, the joint both.
    for (Res::ObjectVertex& vertex : layer->m_vertices) {
        const float x = vertex.m_position[0];
        vertex.m_boneIndices[0] = 0;
        vertex.m_boneIndices[1] = 1;
        vertex.m_boneWeights[0] = x < -0.01f ? 1.0f : (x > 0.01f ? 0.0f : 0.5f);
        vertex.m_boneWeights[1] = 1.0f - vertex.m_boneWeights[0];
    }
    layer->BuildVertexBuffers();
    Scenegraph::Bone upper, lower;
    upper.m_weightMapOnly = 1;
    lower.m_weightMapOnly = 1;
    const float quarterTurn = 1.5707964f;
    lower.m_world = Core::Matrix4::RotationZ(quarterTurn);
    Res::BoneRecord bindings[2];
    m_node->m_skinBindings = {{Core::Matrix4(), &bindings[0], &upper}, {Core::Matrix4(), &bindings[1], &lower}};

    const auto pixelOf = [](const Core::Vector3& p) {
        return std::pair<uint32_t, uint32_t>{static_cast<uint32_t>((p.x + 1.0f) * 0.5f * kSize),
                                             static_cast<uint32_t>((1.0f - p.y) * 0.5f * kSize)};
    };
    const Core::Vector3 tip(0.6f, 0.0f, 0.5f);
    const auto [restX, restY] = pixelOf(tip);
    const auto [bentX, bentY] = pixelOf(Core::TransformPoint(tip, lower.m_world));
    const auto [leftX, leftY] = pixelOf(Core::Vector3(-0.6f, 0.0f, 0.5f));

    Submit();
    EXPECT_EQ(m_node->m_savedDeformContext.m_hasDeformers, 1);
    m_manager->PrepareDrawcalls(m_context);
    const std::vector<D3D11::RenderTarget*> targets = GBuffer();
    Bind(targets);
    EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, -5), 0u);
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    D3D11::RenderTarget* normals = targets[Fwd::kGBufferNormal];
    EXPECT_TRUE(HasSurface(normals, leftX, leftY)) << "the left half stays";
    EXPECT_FALSE(HasSurface(normals, restX, restY)) << "the right half has left its rest place";
    EXPECT_TRUE(HasSurface(normals, bentX, bentY)) << "the right half turned a quarter";
}

// ---- materials and textures ---------------------------------------------------------------------

// An image plane showing a texture of the test's own (never dereferenced).
class TexturedPlane : public Fwd::ImagePlaneNode {
public:
    explicit TexturedPlane(uintptr_t n) : m_fake(reinterpret_cast<Core::BaseTexture*>(n * 64)) {}
    Core::BaseTexture* GetTexture() const override { return m_fake; }
    Core::BaseTexture* m_fake;
};

TEST_F(ObjectNodeTest, SelectInputNodesLeadToTheInputTheirValueNames)
{
    TexturedPlane first(1), second(2), third(3);
    Scenegraph::SelectInputNode select;
    Scenegraph::InputSelectorModifierNode selector;
    for (TexturedPlane* plane : {&first, &second, &third}) {
        select.GetInputsInput().Connect(plane);
        selector.GetInputsInput().Connect(plane);
    }
    struct Case {
        float value;
        TexturedPlane* expected;
    };
    for (const Case& c : {Case{1.9995f, &third}, Case{0.0f, &first}, Case{0.9985f, &first}, Case{1.0f, &second}}) {
        SCOPED_TRACE(c.value);
        select.GetIndexEnvelope().m_value = c.value;
        Core::BaseTexture* texture = nullptr;
        EXPECT_TRUE(m_node->GetNodeTexture(&m_context, &select, texture));
        EXPECT_EQ(texture, c.expected->m_fake);
        selector.GetIndexEnvelope().m_value = c.value;
        EXPECT_EQ(selector.GetSelectedInput(), c.expected);
    }
    // Out of range, or a disabled selection: nothing, and the out value is left alone.
    Core::BaseTexture* const untouched = reinterpret_cast<Core::BaseTexture*>(uintptr_t{4096});
    Core::BaseTexture* texture = untouched;
    select.GetIndexEnvelope().m_value = 3.0f;
    EXPECT_FALSE(m_node->GetNodeTexture(&m_context, &select, texture));
    select.GetIndexEnvelope().m_value = 1.0f;
    second.m_enabled = 0;
    EXPECT_FALSE(m_node->GetNodeTexture(&m_context, &select, texture));
    EXPECT_EQ(texture, untouched);
    selector.GetIndexEnvelope().m_value = -2.0f;
    EXPECT_EQ(selector.GetSelectedInput(), nullptr);
}

TEST_F(ObjectNodeTest, MaterialChildrenApplyThroughSelectorsWhenEnabledAndActive)
{
    Res::MaterialNode material;
    material.m_flags |= Core::BaseNode::kFlagActive;
    material.SetEndTime(100.0);
    material.m_settings.m_colour[0] = 0.125f;
    Res::MaterialSettings settings;
    EXPECT_TRUE(m_node->ApplyMaterialNode(&material, settings, &m_context));
    EXPECT_EQ(settings.m_colour[0], 0.125f);

    Scenegraph::InputSelectorModifierNode selector;
    selector.GetInputsInput().Connect(&material);
    Res::MaterialSettings selected;
    EXPECT_TRUE(m_node->ApplyMaterialNode(&selector, selected, &m_context));
    EXPECT_EQ(selected.m_colour[0], 0.125f);

    material.m_enabled = 0;
    EXPECT_FALSE(m_node->ApplyMaterialNode(&material, settings, &m_context));
    material.m_enabled = 1;
    m_context.m_globalTime = 200.0;
    EXPECT_FALSE(m_node->ApplyMaterialNode(&material, settings, &m_context));
    Scenegraph::Bone notAMaterial;
    EXPECT_FALSE(m_node->ApplyMaterialNode(&notAMaterial, settings, &m_context));
}

// ---- editor -------------------------------------------------------------------------------------

TEST_F(ObjectNodeTest, PickRaysHitTheLayerBoxWithinTheTolerance)
{
    EXPECT_EQ(m_node->HitTest(m_context, Core::Ray{{0, 0, -5}, {0, 0, 1}}, nullptr), 0) << "no layer";
    Load(CubeObject());
    m_node->m_world.SetTranslation(2.0f, 0.0f, 0.0f);
    struct Case {
        const char* label;
        Core::Ray ray;
        int32_t hit;
        float distance;
    };
    // The box spans x 1.6 .. 2.4, y -0.4 .. 0.4, z 0.1 .. 0.9 in world space.
    const Case cases[] = {
        {"straight at the box", {{2.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}}, 1, 5.1f},
        {"just outside, within the tolerance", {{2.41f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}}, 1, 5.1f},
        {"beside the box", {{2.6f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}}, 0, 0.0f},
        {"away from the box", {{2.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -1.0f}}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        float distance = -1.0f;
        EXPECT_EQ(m_node->HitTest(m_context, c.ray, &distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
    }
}

TEST_F(ObjectNodeTest, TheGizmoBoxDrawsWithAndWithoutALayer)
{
    m_node->DrawGizmo(m_context);
    Load(CubeObject());
    m_node->m_deformed = true; // the stored deformed bounds (zero) are used as they are
    m_node->DrawGizmo(m_context);
    m_node->m_deformed = false;
    m_node->DrawGizmo(m_context);
    ASSERT_NE(m_node->GetBoxDrawer(), nullptr);
    EXPECT_NE(m_node->GetBoxDrawer()->m_boxLines, nullptr);
}

// ---- lifetime -----------------------------------------------------------------------------------

TEST_F(ObjectNodeTest, ClonesComeFromTheHeapWithTheObjectAndSettings)
{
    Load(CubeObject());
    m_node->m_castsShadows = 0;
    m_node->m_subdivisionLevels = 2;
    std::unique_ptr<Core::BaseNode> clone(m_node->CreateClone());
    auto* copy = dynamic_cast<Fwd::ObjectNode*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetObject(), m_node->GetObject());
    EXPECT_EQ(copy->GetCurrentLayer(), m_node->GetCurrentLayer());
    EXPECT_EQ(copy->m_castsShadows, 0);
    EXPECT_EQ(copy->m_subdivisionLevels, 2);
}

TEST_F(ObjectNodeTest, TheDeformAndSubdivisionEffectsAreSharedAndTheLastReleaseFreesThem)
{
    Fwd::BaseShader* deform = m_node->m_builtInDeformerShader;
    ASSERT_NE(deform, nullptr);
    ASSERT_NE(m_node->GetSubdivisionShader(), nullptr);
    {
        Fwd::ObjectNode second;
        EXPECT_EQ(second.m_builtInDeformerShader, deform);
        EXPECT_EQ(second.GetSubdivisionShader(), m_node->GetSubdivisionShader());
        EXPECT_NE(deform->GetTechniqueByName("ApplySkinDeformer"), nullptr);
    }
    m_node.reset();
    Fwd::BaseShader* again = Fwd::ObjectNode::AcquireDeformShader();
    ASSERT_NE(again, nullptr);
    Fwd::ObjectNode::ReleaseDeformShader(again);
    EXPECT_EQ(again, nullptr);
    m_node = std::make_unique<Fwd::ObjectNode>();
}

TEST_F(ObjectNodeTest, InactiveNodesResetTheirRigidBodyShape)
{
    m_node->m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    m_node->m_rigidBodyShape.m_built = true;
    EXPECT_FALSE(m_node->OnInactive());
    EXPECT_FALSE(m_node->m_rigidBodyShape.m_built);
    EXPECT_EQ(m_node->m_rigidBodyShape.m_transform, m_node->m_world);
    m_node->m_rigidBodyShape.m_transform = Core::Matrix4();
    m_node->BeginFrame(nullptr, &m_context, m_manager);
    EXPECT_EQ(m_node->m_rigidBodyShape.m_previousTransform, Core::Matrix4());
}

TEST_F(ObjectNodeTest, TheSolverStepsTheShapeWithTheNodesMatrices)
{
    m_node->m_world.SetTranslation(1.0f, 0.0f, 0.0f);
    m_node->m_previousWorld.SetTranslation(0.5f, 0.0f, 0.0f);
    m_node->StepRigidBodyShape(m_context, nullptr);
    EXPECT_EQ(m_node->m_rigidBodyShape.m_shapeNode, m_node.get());
    EXPECT_EQ(m_node->m_rigidBodyShape.m_stepCount, 1u);
    EXPECT_EQ(m_node->m_rigidBodyShape.m_transform, m_node->m_world);
    EXPECT_EQ(m_node->m_rigidBodyShape.m_previousTransform, m_node->m_previousWorld);
}

// ---- loader placeholders ------------------------------------------------------------------------

TEST(ObjectNodePlaceholders, LoaderNodeKindsCarryTheirPrimes)
{
    struct Case {
        std::unique_ptr<Scenegraph::BaseNode> node;
        uint64_t prime;
        bool effector;
    };
    Case cases[] = {
        {std::make_unique<Fwd::ObjectInstancerNode>(), 2731, false},
        {std::make_unique<Fwd::ClonerNode>(), 1447, false},
        {std::make_unique<Fwd::PlainMoEffectorNode>(), 1759, true},
        {std::make_unique<Fwd::TargetMoEffectorNode>(), 1901, true},
        {std::make_unique<Fwd::RandomiseMoEffectorNode>(), 1777, true},
        {std::make_unique<Fwd::SineMoEffectorNode>(), 1889, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prime);
        EXPECT_EQ(c.node->GetTypeId() % c.prime, 0u);
        EXPECT_TRUE(c.node->IsKindOf(Scenegraph::Node::kTypeId));
        EXPECT_EQ(c.node->IsKindOf(Scenegraph::BaseMoEffectorNode::kTypeId), c.effector);
    }
    Scenegraph::InputSelectorModifierNode selector;
    EXPECT_TRUE(selector.IsKindOf(Scenegraph::BaseModifierNode::kTypeId));
    EXPECT_EQ(selector.GetSelectedInput(), nullptr);
}

TEST_F(ObjectNodeTest, CloneDrawArgumentsNeedACountBuffer)
{
    Fwd::CloneHelpers helpers;
    EXPECT_EQ(helpers.GetCloneDrawArguments(nullptr), nullptr);
    auto* count = new D3D11::StructuredBuffer();
    const uint32_t words[4] = {5, 0, 0, 0};
    ASSERT_TRUE(count->Create(4, 4, false, true, words));
    D3D11::DrawIndirectArgumentBuffer* arguments = helpers.GetCloneDrawArguments(count);
    EXPECT_NE(arguments, nullptr);
    EXPECT_EQ(helpers.GetCloneDrawArguments(count), arguments);
    EXPECT_EQ(Fwd::CloneHelpers::kMaxCloneInstances, 0x100000u);
    count->Release();
}

} // namespace ObjectNodeTests
