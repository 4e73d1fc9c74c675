// Frames of a layer with deferred rendering on, rendered offscreen through the main render
// layer (G-buffer, tiles, lighting, composition, output copy) and read back from the output
// target: the background alone, and a lit box.
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Property/Property.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/LightNode.h"
#include "fwd/ObjectRenderRecord.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Scene.h"
#include "fwd/Shader.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace DeferredFrameGpuTests {

namespace Core = Orvane::Core;
namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

constexpr uint32_t kSize = 128;

// A box of edge 2 about the node's origin, drawn each frame through the render manager's mesh
// drawcall with the object uber-shader: 36 corners read by vertex id (positions, per-corner
// normals and UVs), front faces wound clockwise as seen from outside.
class BoxNode : public Scenegraph::Node {
public:
    BoxNode(Fwd::Shader* shader, const float colour[3])
    {
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> uvs;
        const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const auto& n : axes) {
            // u x v = -n keeps the corners clockwise from outside.
            const float v[3] = {0.0f, n[1] != 0.0f ? 0.0f : 1.0f, n[1] != 0.0f ? 1.0f : 0.0f};
            const float u[3] = {n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
            const float su[4] = {-1, 1, -1, 1};
            const float sv[4] = {1, 1, -1, -1};
            float corner[4][3];
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c)
                    corner[k][c] = n[c] + su[k] * u[c] + sv[k] * v[c];
            for (int k : {0, 1, 2, 1, 3, 2}) {
                positions.insert(positions.end(), {corner[k][0], corner[k][1], corner[k][2], 1.0f});
                normals.insert(normals.end(), {n[0], n[1], n[2], 0.0f});
                uvs.insert(uvs.end(), {su[k] * 0.5f + 0.5f, 0.5f - sv[k] * 0.5f});
            }
        }
        for (uint32_t i = 0; i < 3; ++i)
            m_buffers[i] = new D3D11::StructuredBuffer();
        m_buffers[0]->Create(36, 16, false, false, positions.data());
        m_buffers[1]->Create(36, 16, false, false, normals.data());
        m_buffers[2]->Create(36, 8, false, false, uvs.data());
        m_mesh->m_vertexCount = 36;
        m_mesh->m_primitiveCount = 12;
        m_geometry.m_mesh = m_mesh;
        m_geometry.m_uberShader = shader;
        m_material.m_colour[3] = 1.0f;
        std::memcpy(m_material.m_colour, colour, sizeof(float) * 3);
        m_material.m_emissiveness = 0.0f;
        m_material.m_metallicness = 0.0f;
        m_geometry.m_material = m_material;
        m_object.m_geometry[0] = &m_geometry;
        for (int c = 0; c < 3; ++c) {
            m_object.m_boundsMin[c] = -1.0f;
            m_object.m_boundsMax[c] = 1.0f;
        }
        SetEndTime(1000.0);
    }
    ~BoxNode() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        m_mesh->Release();
    }

    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override
    {
        auto& c = static_cast<Fwd::RenderContext&>(context);
        Fwd::ObjectDeformContext& deform = c.m_objectDeformContext;
        Fwd::ObjectDeformContext saved;
        Fwd::ObjectDeformContext::Assign(saved, deform);
        deform.m_objectPositionBuffer = m_buffers[0];
        deform.m_indexedNormalBuffer = m_buffers[1];
        deform.m_indexedUVBuffers[0] = m_buffers[2];
        c.m_world = m_world;
        c.m_material = m_material;
        EXPECT_NE(static_cast<Fwd::RenderManager&>(renderManager).AddMeshDrawcall(c, m_object), nullptr);
        Fwd::ObjectDeformContext::Assign(deform, saved);
    }

private:
    D3D11::StructuredBuffer* m_buffers[3] = {};
    Fwd::BaseGeometry* m_mesh = new Fwd::BaseGeometry();
    Orvane::OrvaneResource::MaterialDescription m_material;
    Fwd::ObjectGeometryDescription m_geometry;
    Fwd::ObjectRenderRecord m_object;
};

// The renderer's light as the framework leaves it for these frames: placed and aimed by its
// transform (it shines along its local +z), white, diffuse only, no shadows.
class TestLightNode : public Fwd::LightNode {
public:
    TestLightNode()
    {
        SetEndTime(1000.0);
        m_applySpecular = false;
    }
};

// The techniques the frame's effects select, in order.
struct TechniqueLog : Fwd::ShaderTestHook {
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique && event.m_found)
            names.emplace_back(event.m_key);
    }
    bool Has(const char* name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    std::vector<std::string> names;
};

// The pixels of a 2D texture, row 0 at the top.
std::vector<uint8_t> ReadPixels(Gpu::Device* device, Gpu::Context* context, Gpu::Texture2D* texture)
{
    Gpu::Texture2DDesc desc = texture->Desc();
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    std::vector<uint8_t> pixels;
    if (device->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
        return pixels;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    Gpu::MappedSubresource mapped;
    if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width * 4],
                        static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch,
                        static_cast<size_t>(desc.Width) * 4);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

// A layer whose root node renders deferred, lighting in gamma space, over a dark blue
// background, with a camera at (0, 0, -5) looking along +z; rendered into a 128 x 128 target.
class DeferredFrameGpu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Gpu::CreateDevice(0, &m_gpu, &m_gpuContext), Gpu::S_OK);
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->AdoptHostDevice(m_gpu, m_gpuContext));
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));

        m_layer = new FXBase::Layer();
        m_root = static_cast<FwdFX::FwdNodeHierarchy*>(FwdFX::FwdNodeCatalogue(5, 45));
        m_root->GenerateGuid();
        m_layer->AddNode(m_root);
        m_root->Release();
        for (const auto& [name, value] : {std::pair{"Deferred Rendering", "1"}, std::pair{"Linear-Space Lighting", "0"},
                                          std::pair{"Background Colour", "0,0,0.25,1"},
                                          // As the player sets it: the scene's own camera.
                                          std::pair{"Current Camera", "-1"}}) {
            FXBase::Property* property = m_root->FindProperty("Attributes", name);
            ASSERT_NE(property, nullptr) << name;
            property->SetValueString(value);
            property->Evaluate(0.0f, true);
        }
        // The layer's scene node gives the scene root its time range in a project.
        m_root->GetFwdScene().GetRoot()->SetEndTime(1000.0);
        m_camera.SetEndTime(1000.0);
        m_camera.GetTransformEnvelope(Scenegraph::Node::kPositionZ)->SetDefaultValue(-5.0f);
        // A 45 degree perspective at a square aspect, near 0.1, far 100, looking along +z.
        m_camera.m_useFieldOfView = true;
        m_camera.m_lockAspectRatio = true;
        m_camera.m_fieldOfView.SetDefaultValue(45.0f);
        m_camera.m_aspectRatio.SetDefaultValue(1.0f);
        m_camera.GetNearClipEnvelope()->SetDefaultValue(0.1f);
        m_camera.GetFarClipEnvelope()->SetDefaultValue(100.0f);
        Add(&m_camera);
    }

    void TearDown() override
    {
        for (Scenegraph::BaseNode* node : m_added)
            m_root->GetFwdScene().GetRoot()->RemoveChild(node);
        // The context lets go of the last draw's buffers before their owners release them.
        if (m_gpuContext)
            m_gpuContext->ClearState();
        if (m_layer)
            m_layer->Release();
        m_layer = nullptr;
        m_box.reset();
        if (m_shader)
            m_shader->Release();
        if (m_target)
            m_target->Release();
        if (m_gpuContext)
            m_gpuContext->ClearState();
        if (m_device)
            m_device->DestroyRenderTargetCache();
        m_device.reset();
        if (m_gpuContext)
            m_gpuContext->Release();
        if (m_gpu)
            m_gpu->Release();
    }

    void Add(Scenegraph::BaseNode* node)
    {
        m_root->GetFwdScene().GetRoot()->AddChild(node);
        m_added.push_back(node);
    }

    // The box of material colour (0.8, 0.4, 0.2) at the origin.
    void AddBox()
    {
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        ASSERT_NE(source, nullptr);
        m_shader = new Fwd::Shader(source, length);
        m_shader->SetUseCache(1);
        const float colour[3] = {0.8f, 0.4f, 0.2f};
        m_box = std::make_unique<BoxNode>(m_shader, colour);
        Add(m_box.get());
    }

    // Renders two frames (the first fills what the second reuses) into a target cleared to
    // magenta, with no assertion logged, and reads the target back.
    std::vector<uint8_t> Render()
    {
        m_target->Clear(0xFFFF00FFu);
        D3D11::RenderTarget* targets[1] = {m_target};
        FXBase::ProcessContext process;
        Orvane::Test::LogCapture capture;
        m_techniques.names.clear();
        Fwd::BaseShader::SetTestHook(&m_techniques);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
            m_root->Process(process);
            // The root's first frames rebuild the scene from the layer's node graph, which
            // does not hold the test's engine nodes: they go back under the scene root.
            for (Scenegraph::BaseNode* node : m_added)
                m_root->GetFwdScene().GetRoot()->AddChild(node);
            m_root->PostProcess(process);
            m_device->PopRenderTargets();
        }
        Fwd::BaseShader::SetTestHook(nullptr);
        for (const Orvane::Test::LogRecord& record : capture.Records())
            EXPECT_LT(record.level, 2) << record.file << "(" << record.line << "): " << record.expression << " "
                                       << record.text;
        return ReadPixels(m_gpu, m_gpuContext, m_target->GetTexture()->GetTexture2D());
    }

    static void ExpectPixel(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y, int r, int g, int b,
                            int tolerance)
    {
        SCOPED_TRACE(::testing::Message() << "pixel (" << x << ", " << y << ")");
        ASSERT_EQ(pixels.size(), size_t{kSize} * kSize * 4);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
        EXPECT_NEAR(p[0], r, tolerance);
        EXPECT_NEAR(p[1], g, tolerance);
        EXPECT_NEAR(p[2], b, tolerance);
    }

    Gpu::Device* m_gpu = nullptr;
    Gpu::Context* m_gpuContext = nullptr;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    D3D11::RenderTarget* m_target = nullptr;
    FXBase::Layer* m_layer = nullptr;
    FwdFX::FwdNodeHierarchy* m_root = nullptr;
    Scenegraph::CameraNode m_camera;
    Fwd::Shader* m_shader = nullptr;
    std::unique_ptr<BoxNode> m_box;
    TestLightNode m_light;
    std::vector<Scenegraph::BaseNode*> m_added;
    TechniqueLog m_techniques;
};

// With nothing drawn every pixel is the background colour, opaque: the main layer takes a
// depth buffer of its own for the G-buffer and the Alpha pass (no "depthStencil" assertion),
// and its plain copy to the output keeps the colour the premultiplied output would have
// blackened with the G-buffer's alpha of 0.
TEST_F(DeferredFrameGpu, AnEmptyFrameShowsTheBackground)
{
    const std::vector<uint8_t> pixels = Render();
    for (uint32_t y : {0u, kSize / 2, kSize - 1})
        for (uint32_t x : {0u, kSize / 2, kSize - 1}) {
            ExpectPixel(pixels, x, y, 0, 0, 64, 0);
            EXPECT_EQ(pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3], 255);
        }
}

// The box's face towards the camera, lit by one light: Lambert x albedo (0.8, 0.4, 0.2) x
// light, no specular, no ambient, in gamma space as the layer lights it; the background
// around it stays (0, 0, 64).
TEST_F(DeferredFrameGpu, TheFirstLitDeferredFrame)
{
    AddBox();
    TestLightNode& light = m_light;
    Add(&light);
    struct Case {
        const char* name;
        int32_t type;
        float position[3];
        float heading; // radians
        bool inverseSquare;
        float brightness;
        int rgb[3];
        const char* lightingTechnique;
    };
    const Case cases[] = {
        {"directional along +z", Fwd::LightNode::kLightDirectional, {0, 0, -10}, 0.0f, false, 1.0f, {204, 102, 51},
         "EvaluateUnshadowedDirectionalLights"},
        // N.L = cos 60 degrees = 0.5.
        {"directional turned 60 degrees about y", Fwd::LightNode::kLightDirectional, {0, 0, -10},
         60.0f * 3.14159265f / 180.0f, false, 1.0f, {102, 51, 26}, "EvaluateUnshadowedDirectionalLights"},
        // 1 / d^2 of the distance 2 from (0, 0, -3) to the face.
        {"inverse-square point at (0, 0, -3)", Fwd::LightNode::kLightOmni, {0, 0, -3}, 0.0f, true, 1.0f, {51, 26, 13},
         "GenerateLighting"},
        // Its "Brightness" scales the light it gives.
        {"inverse-square point at brightness 2", Fwd::LightNode::kLightOmni, {0, 0, -3}, 0.0f, true, 2.0f,
         {102, 51, 26}, "GenerateLighting"},
        {"inverse-square point at brightness 0.5", Fwd::LightNode::kLightOmni, {0, 0, -3}, 0.0f, true, 0.5f,
         {26, 13, 6}, "GenerateLighting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light.m_lightType = c.type;
        light.m_falloffMode = c.inverseSquare ? 1 : 0;
        light.m_brightness.SetDefaultValue(c.brightness);
        for (uint32_t axis = 0; axis < 3; ++axis)
            light.GetTransformEnvelope(Scenegraph::Node::kPositionX + axis)->SetDefaultValue(c.position[axis]);
        light.GetTransformEnvelope(Scenegraph::Node::kRotationHeading)->SetDefaultValue(c.heading);
        const std::vector<uint8_t> pixels = Render();
        // The frame's road: the box into the G-buffer, the tile list, the light, the lit
        // tiles composed, the copy to the output.
        for (const char* technique : {"DeferredGBufferPass", "GenerateTileMSAAList1Sample", c.lightingTechnique,
                                      "CompositeLightingNoMSAA", "CopyToScreen"})
            EXPECT_TRUE(m_techniques.Has(technique)) << technique;
        ExpectPixel(pixels, kSize / 2, kSize / 2, c.rgb[0], c.rgb[1], c.rgb[2], 2);
        ExpectPixel(pixels, 2, 2, 0, 0, 64, 0);
        ExpectPixel(pixels, kSize - 3, kSize / 2, 0, 0, 64, 0);
    }
}

// An area light with Visible Surface on draws its plane (2 x 2 about the light, here facing
// the camera's way) as an emissive surface in its colour x brightness; around it the
// background stays.
TEST_F(DeferredFrameGpu, AnAreaLightsVisibleSurfaceShowsItsColourTimesBrightness)
{
    TestLightNode& light = m_light;
    light.m_lightType = Fwd::LightNode::kLightArea;
    light.m_visibleSurface = true;
    light.m_colourR.SetDefaultValue(1.0f);
    light.m_colourG.SetDefaultValue(0.5f);
    light.m_colourB.SetDefaultValue(0.25f);
    light.m_brightness.SetDefaultValue(0.8f);
    Add(&light);
    const std::vector<uint8_t> pixels = Render();
    EXPECT_TRUE(m_techniques.Has("DeferredGBufferPass"));
    ExpectPixel(pixels, kSize / 2, kSize / 2, 204, 102, 51, 3);
    ExpectPixel(pixels, 2, 2, 0, 0, 64, 0);
}

// With picking on, the frame's picking pass stores the box node under the box's pixels: a
// pick there finds the node and the point of its front face (z = -1) under the pointer, read
// from the layer's depth; over the background it finds nothing and leaves the point as it
// was. The pointers sit on pixel centres, where the pick reads.
TEST_F(DeferredFrameGpu, APickOverTheBoxFindsItsNodeAndTheFrontFacePoint)
{
    AddBox();
    m_light.m_lightType = Fwd::LightNode::kLightDirectional;
    m_light.GetTransformEnvelope(Scenegraph::Node::kPositionZ)->SetDefaultValue(-10.0f);
    Add(&m_light);
    Fwd::Scene& scene = m_root->GetFwdScene();
    scene.m_picking = 1;
    const std::vector<uint8_t> pixels = Render();
    EXPECT_TRUE(m_techniques.Has("PickingMain"));
    ExpectPixel(pixels, kSize / 2, kSize / 2, 204, 102, 51, 2);
    // The layer's own nodes are registered when its graph is built; the test's box is not
    // one of them, so it is registered as a layer node's engine node would be.
    scene.AddRegisteredNode(m_box.get());

    // The camera at (0, 0, -5) sees the face 4 units away; a 45 degree view spans
    // 4 tan 22.5 degrees either side of the centre.
    const float halfSpan = 4.0f * std::tan(22.5f * 3.14159265f / 180.0f);
    const float pixel = 2.0f / kSize;
    const float pointers[][2] = {{0.5f * pixel, -0.5f * pixel},
                                 {-0.5f * pixel, 0.5f * pixel},
                                 {20.5f * pixel, 10.5f * pixel},
                                 {-30.5f * pixel, -25.5f * pixel}};
    for (const auto& pointer : pointers) {
        SCOPED_TRACE(::testing::Message() << "pointer " << pointer[0] << ", " << pointer[1]);
        Fwd::Scene::PickResult pick;
        ASSERT_TRUE(scene.Pick(pick, Core::Vector2(pointer[0], pointer[1])));
        EXPECT_EQ(pick.m_node, m_box.get());
        EXPECT_EQ(pick.m_objectValue, reinterpret_cast<uintptr_t>(static_cast<Scenegraph::BaseNode*>(m_box.get())));
        EXPECT_NEAR(pick.m_position.x, pointer[0] * halfSpan, 1e-3f);
        EXPECT_NEAR(pick.m_position.y, pointer[1] * halfSpan, 1e-3f);
        EXPECT_NEAR(pick.m_position.z, -1.0f, 1e-3f);
        EXPECT_LT(pick.m_value, 1.0f);

        // The scene-graph pick answers the same node and point.
        Scenegraph::BaseNode* node = nullptr;
        Core::Vector3 point(9.0f, 9.0f, 9.0f);
        EXPECT_TRUE(scene.PickAtPoint(node, Core::Vector2(pointer[0], pointer[1]), point));
        EXPECT_EQ(node, m_box.get());
        EXPECT_NEAR(point.x, pick.m_position.x, 1e-6f);
        EXPECT_NEAR(point.y, pick.m_position.y, 1e-6f);
        EXPECT_NEAR(point.z, pick.m_position.z, 1e-6f);
    }

    // Over the background: nothing picked, the point kept.
    for (const Core::Vector2& background : {Core::Vector2(0.9f, 0.9f), Core::Vector2(-0.95f, 0.2f)}) {
        SCOPED_TRACE(::testing::Message() << "background " << background.x << ", " << background.y);
        Fwd::Scene::PickResult pick;
        EXPECT_FALSE(scene.Pick(pick, background));
        EXPECT_EQ(pick.m_node, nullptr);
        EXPECT_EQ(pick.m_objectValue, 0u);
        Scenegraph::BaseNode* node = m_box.get();
        Core::Vector3 point(9.0f, 8.0f, 7.0f);
        EXPECT_FALSE(scene.PickAtPoint(node, background, point));
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(point.x, 9.0f);
        EXPECT_EQ(point.y, 8.0f);
        EXPECT_EQ(point.z, 7.0f);
    }
}

} // namespace DeferredFrameGpuTests
