// Engine nodes of imported scenes: the loader handler makes a node of the source's kind
// (the first kind that fits, most derived first) and copies the source's data into it.
#include "../resource/LwoTestSupport.h"

#include "fwd/Bone.h"
#include "fwd/CameraNode.h"
#include "fwd/ClonerNode.h"
#include "fwd/FractureMoNode.h"
#include "fwd/LightNode.h"
#include "fwd/MDDNode.h"
#include "fwd/MoEffectorNodes.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/SplineNode.h"
#include "resource/MDDNode.h"
#include "resource/Object.h"
#include "resource/SplineDeformerNode.h"
#include "resource/SubMaterial.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace ObjectLoaderHandlerSceneNodeTests {

namespace Fwd = Orvane::Fwd;
namespace SG = Orvane::Scenegraph;
namespace Res = Orvane::OrvaneResource;

class RendererLayers : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

struct KindCase {
    const char* label;
    std::function<SG::Node*()> make;
    const std::type_info& expected;
};

TEST(ObjectLoaderHandlerSceneNode, MakesANodeOfTheSourcesKindWithItsNamesAndTransform)
{
    const std::vector<KindCase> cases = {
        {"instancer", [] { return new Fwd::ObjectInstancerNode(); }, typeid(Fwd::ObjectInstancerNode)},
        {"object", [] { return new Fwd::ObjectNode(); }, typeid(Fwd::ObjectNode)},
        {"light", [] { return new SG::LightNode(); }, typeid(Fwd::LightNode)},
        {"renderer light", [] { return new Fwd::LightNode(); }, typeid(Fwd::LightNode)},
        {"camera", [] { return new SG::CameraNode(); }, typeid(Fwd::CameraNode)},
        {"base camera", [] { return new SG::BaseCameraNode(); }, typeid(Fwd::CameraNode)},
        {"bone", [] { return new SG::Bone(); }, typeid(Fwd::Bone)},
        {"MDD", [] { return new Res::MDDNode(); }, typeid(Fwd::MDDNode)},
        {"cloner", [] { return new Fwd::ClonerNode(); }, typeid(Fwd::ClonerNode)},
        {"plain effector", [] { return new Fwd::PlainMoEffectorNode(); }, typeid(Fwd::PlainMoEffectorNode)},
        {"randomise effector", [] { return new Fwd::RandomiseMoEffectorNode(); }, typeid(Fwd::RandomiseMoEffectorNode)},
        {"sine effector", [] { return new Fwd::SineMoEffectorNode(); }, typeid(Fwd::SineMoEffectorNode)},
        {"target effector", [] { return new Fwd::TargetMoEffectorNode(); }, typeid(Fwd::TargetMoEffectorNode)},
        {"fracture", [] { return new SG::FractureMoNode(); }, typeid(SG::FractureMoNode)},
        {"spline deformer", [] { return new Res::SplineDeformerNode(); }, typeid(Res::SplineDeformerNode)},
        {"spline", [] { return new Fwd::SplineNode(); }, typeid(Fwd::SplineNode)},
        {"plain", [] { return new SG::Node(); }, typeid(SG::Node)},
    };
    for (const KindCase& c : cases) {
        std::unique_ptr<SG::Node> source(c.make());
        source->SetName("Thing");
        source->SetIdText("17");
        source->SetPivotPosition(1.0f, 2.0f, 3.0f);
        source->m_inheritanceMask = 7;
        SG::Node child;
        source->AddChild(&child);
        std::unique_ptr<SG::BaseNode> copy(Fwd::ObjectLoaderHandler::CreateSceneNode(source.get()));
        ASSERT_NE(copy, nullptr) << c.label;
        EXPECT_NE(copy.get(), source.get());
        EXPECT_EQ(typeid(*copy), c.expected) << c.label;
        EXPECT_TRUE(copy->IsKindOf(SG::Node::kTypeId));
        auto* node = static_cast<SG::Node*>(copy.get());
        EXPECT_EQ(node->GetName(), "Thing") << c.label;
        EXPECT_EQ(node->GetIdText(), "17") << c.label;
        EXPECT_FLOAT_EQ(node->m_pivotPosition.y, 2.0f) << c.label;
        EXPECT_EQ(node->m_inheritanceMask, 7) << c.label;
        EXPECT_EQ(node->GetNumChildren(), 0u) << c.label;
        source->RemoveAllChildren();
    }
}

TEST(ObjectLoaderHandlerSceneNode, NothingForSourcesThatAreNoTransformNodes)
{
    EXPECT_EQ(Fwd::ObjectLoaderHandler::CreateSceneNode(nullptr), nullptr);
    SG::BaseNode plain;
    EXPECT_EQ(Fwd::ObjectLoaderHandler::CreateSceneNode(&plain), nullptr);
}

TEST(ObjectLoaderHandlerSubMaterial, MakesAFreshRecordWithOneReference)
{
    auto* handler = new Fwd::ObjectLoaderHandler();
    Res::SubMaterial* first = handler->CreateSubMaterial();
    Res::SubMaterial* second = handler->CreateSubMaterial();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    handler->Release();
}

TEST(ObjectLoaderHandlerSceneNode, KindDataTravelsWithTheCopy)
{
    // An object keeps its mesh object and layer.
    Orvane::Test::LwoBuilder b;
    b.Tags({"Chrome"});
    b.Layer(0, "Hull").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    b.PolygonTags("SURF", {{0, 0}});
    const std::vector<uint8_t> bytes = b.Bytes();
    auto* mesh = new Res::Object();
    RendererLayers loader;
    ASSERT_TRUE(mesh->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
    Fwd::ObjectNode object;
    object.SetObject(mesh);
    mesh->Release();
    object.SetLayerIndex(1);
    std::unique_ptr<SG::BaseNode> objectCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&object));
    auto* copiedObject = static_cast<Fwd::ObjectNode*>(objectCopy.get());
    EXPECT_EQ(copiedObject->GetObject(), object.GetObject());
    ASSERT_NE(copiedObject->GetCurrentLayer(), nullptr);
    EXPECT_EQ(copiedObject->GetCurrentLayer()->m_name, "Hull");

    // A point cache keeps its file and blend; a spline deformer its splines.
    Res::MDDNode cache;
    cache.SetFilePath("D:\\Caches\\wave.mdd");
    cache.m_blendMode = Res::MDDNode::kBlendIntoDestination;
    std::unique_ptr<SG::BaseNode> cacheCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&cache));
    EXPECT_EQ(static_cast<Res::MDDNode*>(cacheCopy.get())->GetFilePath(), "D:\\Caches\\wave.mdd");
    EXPECT_EQ(static_cast<Res::MDDNode*>(cacheCopy.get())->m_blendMode, Res::MDDNode::kBlendIntoDestination);

    Fwd::SplineNode path;
    Res::SplineDeformerNode bend;
    bend.AddSplineEntry({&path, 0.25f, 0.75f, 1});
    std::unique_ptr<SG::BaseNode> bendCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&bend));
    auto* copiedBend = static_cast<Res::SplineDeformerNode*>(bendCopy.get());
    ASSERT_EQ(copiedBend->GetNumSplineEntries(), 1u);
    EXPECT_EQ(copiedBend->GetSplineEntry(0)->m_splineNode, &path);
    EXPECT_FLOAT_EQ(copiedBend->GetSplineEntry(0)->m_end, 0.75f);

    // Bones, lights and cameras keep their settings.
    SG::Bone bone;
    bone.m_weightMapName = "Arm";
    bone.m_restLength = 2.5f;
    std::unique_ptr<SG::BaseNode> boneCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&bone));
    EXPECT_EQ(static_cast<SG::Bone*>(boneCopy.get())->m_weightMapName, "Arm");
    EXPECT_FLOAT_EQ(static_cast<SG::Bone*>(boneCopy.get())->m_restLength, 2.5f);

    Fwd::LightNode light;
    light.m_lightType = Fwd::LightNode::kLightOmni;
    light.m_brightness.SetDefaultValue(3.0f);
    std::unique_ptr<SG::BaseNode> lightCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&light));
    EXPECT_EQ(static_cast<Fwd::LightNode*>(lightCopy.get())->m_lightType, Fwd::LightNode::kLightOmni);
    EXPECT_FLOAT_EQ(static_cast<Fwd::LightNode*>(lightCopy.get())->m_brightness.GetDefaultValue(), 3.0f);

    SG::CameraNode camera;
    camera.m_zoom.SetDefaultValue(5.0f);
    camera.m_orthographic = true;
    camera.m_priority.SetDefaultValue(2.5f);
    std::unique_ptr<SG::BaseNode> cameraCopy(Fwd::ObjectLoaderHandler::CreateSceneNode(&camera));
    ASSERT_NE(dynamic_cast<Fwd::CameraNode*>(cameraCopy.get()), nullptr) << "the renderer's camera";
    EXPECT_FLOAT_EQ(static_cast<SG::CameraNode*>(cameraCopy.get())->m_priority.GetDefaultValue(), 2.5f);
    EXPECT_FLOAT_EQ(static_cast<SG::CameraNode*>(cameraCopy.get())->m_zoom.GetDefaultValue(), 5.0f);
    EXPECT_TRUE(static_cast<SG::CameraNode*>(cameraCopy.get())->m_orthographic);
}

TEST(ObjectInstancerNode, NamedWithItsInstanceInputFirst)
{
    Fwd::ObjectInstancerNode instancer("Cup_InstanceArray", "20_InstanceArray");
    EXPECT_EQ(instancer.GetName(), "Cup_InstanceArray");
    EXPECT_EQ(instancer.GetIdText(), "20_InstanceArray");
    EXPECT_TRUE(instancer.IsKindOf(SG::Node::kTypeId));
    EXPECT_EQ(instancer.GetTypeId(), SG::Node::kTypeId * 2731u);
    Orvane::Core::NodeInput* buffer[16];
    SG::InputList inputs(buffer, 16);
    instancer.GetInputs(inputs);
    ASSERT_GE(inputs.GetStoredCount(), 1u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Instance Nodes");
    Fwd::ObjectNode object;
    SG::Node plain;
    EXPECT_TRUE(instancer.GetInstanceInput().AcceptsType(object.GetTypeId()));
    EXPECT_FALSE(instancer.GetInstanceInput().AcceptsType(plain.GetTypeId()));
}

} // namespace ObjectLoaderHandlerSceneNodeTests
