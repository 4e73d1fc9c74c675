#include "scenegraph/LWSSceneRootNode.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/StringUtils.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Orvane::Scenegraph {

LWSSceneRootNode::LWSSceneRootNode()
{
    SetTimeProvider(true);
    m_timeController.CreateKeyframe();
    Core::Keyframe* keyframe = m_timeController.GetKeyframe();
    const float times[2] = {0.0f, 100.0f};
    for (float time : times) {
        Core::KeyframeKey* key = keyframe->NewKey();
        key->m_interp = Core::kInterpLinear;
        key->m_values[0] = time;
        key->SetTime(time);
        keyframe->AddKey(key, true);
    }
    keyframe->SortKeys();
}

LWSSceneRootNode::~LWSSceneRootNode() = default;

uint32_t LWSSceneRootNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_visible);
    out.Add(&m_timeController);
    return out.GetCount();
}

uint32_t LWSSceneRootNode::GetInputs(InputList& out)
{
    for (const std::unique_ptr<MaterialInput>& entry : m_materialInputs)
        out.Add(&entry->m_input);
    return Node::GetInputs(out);
}

LWSSceneRootNode::MaterialInput::MaterialInput(const std::string& name)
    : m_name(name)
    , m_input(m_name.c_str(), 1000)
{
    m_input.AddAcceptedType(NodeTypePrime("OrvaneResource::MaterialNode"));
}

void LWSSceneRootNode::AddMaterialInput(const std::string& name, OrvaneResource::Material* material)
{
    if (!material)
        return;
    MaterialInput* entry = FindMaterialInput(name);
    if (!entry) {
        m_materialInputs.push_back(std::make_unique<MaterialInput>(name));
        entry = m_materialInputs.back().get();
    }
    if (std::find(entry->m_materials.begin(), entry->m_materials.end(), material) == entry->m_materials.end())
        entry->m_materials.push_back(material);
}

void LWSSceneRootNode::SortMaterialInputs()
{
    std::stable_sort(m_materialInputs.begin(), m_materialInputs.end(),
                     [](const std::unique_ptr<MaterialInput>& a, const std::unique_ptr<MaterialInput>& b) {
                         return Core::StrICmp(a->m_name, b->m_name) < 0;
                     });
}

LWSSceneRootNode::MaterialInput* LWSSceneRootNode::FindMaterialInput(const std::string& name) const
{
    for (const std::unique_ptr<MaterialInput>& entry : m_materialInputs)
        if (entry->m_name == name)
            return entry.get();
    return nullptr;
}

Core::BaseNode* LWSSceneRootNode::GetMaterialSource(const OrvaneResource::Material* material) const
{
    if (!material)
        return nullptr;
    for (const std::unique_ptr<MaterialInput>& entry : m_materialInputs) {
        const auto& materials = entry->m_materials;
        if (std::find(materials.begin(), materials.end(), material) == materials.end())
            continue;
        if (entry->m_input.GetConnectionCount() > 0)
            return entry->m_input.GetNode(0);
    }
    return nullptr;
}

void LWSSceneRootNode::PassTimeToChildren(RenderContext& context, double, double)
{
    context.m_timeSourceTime = m_timeController.GetValue();
}

} // namespace Orvane::Scenegraph
