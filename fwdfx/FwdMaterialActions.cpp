#include "fwdfx/FwdMaterialActions.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "fwdfx/FwdMaterialOptimiser.h"
#include "resource/MaterialNode.h"

namespace Orvane::FwdFX {

namespace {

OrvaneResource::MaterialNode* EngineMaterial(FXBase::Node* node)
{
    Scenegraph::BaseNode* engine = node ? node->GetEngineNode() : nullptr;
    if (!engine || !engine->IsKindOf(OrvaneResource::MaterialNode::kTypeId))
        return nullptr;
    return static_cast<OrvaneResource::MaterialNode*>(engine);
}

} // namespace

void AppendMaterialCacheActions(std::vector<FXBase::NodeAction>& list)
{
    for (const char* label : {"Cache Material", "Cache All Materials", "Cache Selected Materials"}) {
        FXBase::NodeAction action;
        action.m_label = label;
        action.m_fileType = ".dds";
        action.m_kind = 1;
        action.m_enabled = true;
        action.m_flagB = false;
        action.m_flagC = true;
        list.push_back(action);
    }
}

bool ExecuteMaterialCacheAction(FXBase::Node* node, const std::string& label)
{
    if (!node)
        return false;
    if (label == "Cache Material") {
        FwdMaterialOptimiser::TextureCacheList list;
        if (OrvaneResource::MaterialNode* engine = EngineMaterial(node))
            FwdMaterialOptimiser::CacheMaterial(list, node, engine, true);
        return true;
    }
    if (label == "Cache All Materials") {
        if (FXBase::Layer* layer = node->GetLayer()) {
            // One list for every material: a source feeding several is written once.
            FwdMaterialOptimiser::TextureCacheList list;
            FwdMaterialOptimiser::CacheAllMaterials(list, layer, 0, 0);
        }
        return true;
    }
    if (label == "Cache Selected Materials") {
        FXBase::Layer* layer = node->GetLayer();
        const FXBase::Document* document = FXBase::Document::GetCurrent();
        if (!layer || !document)
            return true;
        std::vector<FXBase::Node*> nodes;
        layer->CollectAllNodes(nodes);
        for (FXBase::Node* candidate : nodes) {
            OrvaneResource::MaterialNode* engine = EngineMaterial(candidate);
            if (!engine || !document->IsNodeSelected(candidate))
                continue;
            // Each material its own list: a shared source is written again for each.
            FwdMaterialOptimiser::TextureCacheList list;
            FwdMaterialOptimiser::CacheMaterial(list, candidate, engine, false);
        }
        return true;
    }
    return false;
}

} // namespace Orvane::FwdFX
