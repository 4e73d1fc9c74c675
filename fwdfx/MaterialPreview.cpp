#include "fwdfx/MaterialPreview.h"

#include "Core/Math/Vector.h"
#include "Core/Renderer/Envelope.h"
#include "Core/Math/Keyframe.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "d3d11/DrawContext.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/CameraNode.h"
#include "fwd/LightNode.h"
#include "fwd/MaterialNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/Scene.h"

#include <cmath>

namespace Orvane::FwdFX {

namespace {

// The scene every preview renders, and how many previews hold it.
Fwd::Scene* g_sharedScene = nullptr;
uint32_t g_holders = 0;

constexpr double kSceneDuration = 500.0;

void SetEnvelope(Scenegraph::BaseNode& node, const char* name, float value)
{
    if (Core::Envelope* envelope = node.FindEnvelope(name))
        envelope->SetDefaultValue(value);
}

Scenegraph::BaseNode* AddToScene(Fwd::Scene& scene, Scenegraph::BaseNode* node)
{
    node->SetStartTime(0.0);
    node->SetEndTime(kSceneDuration);
    scene.GetRoot()->AddChild(node);
    return node;
}

Fwd::LightNode* MakeDirectionalLight()
{
    auto* light = new Fwd::LightNode();
    light->m_lightType = Scenegraph::LightNode::kLightDirectional;
    return light;
}

} // namespace

MaterialPreview::MaterialPreview(Fwd::MaterialNode* material)
    : m_material(material)
{
}

MaterialPreview::~MaterialPreview()
{
    Invalidate();
    ReleaseScene();
}

Fwd::Scene* MaterialPreview::GetSharedScene() { return g_sharedScene; }

uint32_t MaterialPreview::GetHolderCount() { return g_holders; }

Fwd::Scene* MaterialPreview::CreateScene()
{
    auto* scene = new Fwd::Scene(1);
    scene->GetRoot()->SetStartTime(0.0);
    scene->GetRoot()->SetEndTime(kSceneDuration);
    // A lit forward render cleared to transparent black, square.
    scene->m_deferredRendering = 0;
    scene->m_clearColour = 1;
    scene->m_lightingEnabled = 1;
    scene->m_postProcessingEnabled = 0;
    scene->m_outputPremultipliedAlpha = 0;
    for (float& channel : scene->m_backgroundColour)
        channel = 0.0f;
    scene->m_fixedAspect = 1;
    scene->m_aspectRatio = 1.0f;

    Scenegraph::BaseNode* camera = AddToScene(*scene, new Fwd::CameraNode());
    SetEnvelope(*camera, "Position Z", -3.5f);

    auto* sphere = new Fwd::Primitive3DNode();
    sphere->m_shape = Fwd::Primitive3DNode::kShapeSphere;
    sphere->m_subdivisionsX.SetDefaultValue(60.0f);
    sphere->m_subdivisionsY.SetDefaultValue(60.0f);
    AddToScene(*scene, sphere);

    Scenegraph::BaseNode* key = AddToScene(*scene, MakeDirectionalLight());
    SetEnvelope(*key, "Position X", -1.5f);
    SetEnvelope(*key, "Position Y", 0.5f);
    SetEnvelope(*key, "Position Z", -1.5f);
    SetEnvelope(*key, "Rotation Heading", 0.7853982f);
    SetEnvelope(*key, "Brightness", 0.8f);

    Scenegraph::BaseNode* fill = AddToScene(*scene, MakeDirectionalLight());
    SetEnvelope(*fill, "Position X", 4.0f);
    SetEnvelope(*fill, "Position Y", 2.5f);
    SetEnvelope(*fill, "Position Z", 4.0f);
    SetEnvelope(*fill, "Rotation Heading", 1.5707964f);
    SetEnvelope(*fill, "Scale X", 4.0f);
    SetEnvelope(*fill, "Scale Y", 2.0f);
    SetEnvelope(*fill, "Brightness", 1.4f);
    scene->PrepareNodes();
    return scene;
}

void MaterialPreview::AcquireScene()
{
    if (m_scene)
        return;
    if (!g_sharedScene)
        g_sharedScene = CreateScene();
    m_scene = g_sharedScene;
    ++g_holders;
}

void MaterialPreview::ReleaseScene()
{
    if (!m_scene)
        return;
    m_scene = nullptr;
    if (g_holders > 0 && --g_holders > 0)
        return;
    Fwd::Scene* scene = g_sharedScene;
    g_sharedScene = nullptr;
    if (!scene)
        return;
    Scenegraph::Node* root = scene->GetRoot();
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i)
        delete root->GetChild(i);
    root->RemoveAllChildren();
    scene->ClearRegisteredNodes();
    delete scene;
}

void MaterialPreview::Invalidate()
{
    if (!m_target)
        return;
    if (auto* device = D3D11::RenderDevice::GetD3D11Instance())
        if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
            cache->UnlockRenderTarget(m_target);
    m_target = nullptr;
}

void MaterialPreview::Render()
{
    Invalidate();
    AcquireScene();
    if (!m_scene || !m_material)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return;

    m_scene->ClearRegisteredNodes();
    // The preview sphere is never displaced.
    Core::Envelope* displacement = m_material->FindEnvelope("Displacement");
    Core::Keyframe* savedTrack = displacement ? displacement->GetKeyframe() : nullptr;
    const int32_t savedChannel = displacement ? displacement->GetChannel() : 0;
    const float savedDefault = displacement ? displacement->GetDefaultValue() : 0.0f;
    const uint32_t savedFlags = displacement ? displacement->m_flags : 0;
    if (savedTrack)
        savedTrack->AddRef(); // kept alive while the envelope lets go of it
    if (displacement)
        displacement->SetKeyframe(nullptr, 0.0f, savedChannel);

    Scenegraph::Node* root = m_scene->GetRoot();
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (!child || !child->IsKindOf(Fwd::Primitive3DNode::kTypeId))
            continue;
        auto& input = static_cast<Fwd::Primitive3DNode*>(child)->m_materialInput;
        input.DisconnectAll();
        input.Connect(m_material);
    }
    m_scene->AddRegisteredNode(m_material);

    D3D11::RenderTarget* target = cache->LockRenderTarget(kSize, kSize, kFormat, 1);
    if (target) {
        target->Clear(0);
        D3D11::RenderTarget* targets[1] = {target};
        if (device->PushRenderTargets(targets, 1, nullptr, false)) {
            Fwd::RenderContext context;
            context.Reset();
            context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
            context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
            context.m_time = 0.0;
            m_scene->RenderView(context, false);
            m_scene->ReleaseFrame(context);
            device->PopRenderTargets();
        }
    }
    m_target = target;

    if (displacement) {
        displacement->SetKeyframe(savedTrack, savedDefault, savedChannel);
        displacement->m_flags = savedFlags;
        displacement->Evaluate(0.0f);
    }
    if (savedTrack)
        savedTrack->Release();
    m_scene->ClearRegisteredNodes();
}

void MaterialPreview::FitRect(int32_t width, int32_t height, int32_t& left, int32_t& top, int32_t& right,
                              int32_t& bottom)
{
    if (width <= 0 || height <= 0 || bottom == top)
        return;
    const double a = static_cast<double>(width) / static_cast<double>(height);
    const double r = static_cast<double>(right - left) / static_cast<double>(bottom - top);
    if (a > r) {
        const int32_t e = (bottom - top - static_cast<int32_t>(std::trunc((right - left) / a))) / 2;
        top += e;
        bottom -= e;
    } else {
        const int32_t e = (right - left - static_cast<int32_t>(std::trunc((bottom - top) * a))) / 2;
        left += e;
        right -= e;
    }
}

void MaterialPreview::Draw(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!m_target)
        Render();
    if (!m_target)
        return;
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    auto* context = device ? dynamic_cast<D3D11::DrawContext*>(device->GetDrawContext()) : nullptr;
    if (!context)
        return;
    FitRect(static_cast<int32_t>(m_target->GetWidth()), static_cast<int32_t>(m_target->GetDesc().Height), left, top,
            right, bottom);
    context->RenderTexturedRect(Core::Vector2(static_cast<float>(left), static_cast<float>(top)),
                                Core::Vector2(static_cast<float>(right), static_cast<float>(bottom)),
                                m_target->GetTexture(), 0);
}

} // namespace Orvane::FwdFX
