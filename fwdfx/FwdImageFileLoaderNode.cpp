#include "fwdfx/FwdImageFileLoaderNode.h"

#include <cstdio>
#include <vector>

namespace Orvane::FwdFX {

FwdImageFileLoaderNode::FwdImageFileLoaderNode()
{
    SetColour(kClassColour);
    SetShape(5);
    SetName("Image File Loader");
    AddPropertyString("Attributes", "Filename", "", &m_fileName);
    AddPropertyFloat("Attributes", "Force Reload", "0", &m_forceReload);
}

FwdImageFileLoaderNode::~FwdImageFileLoaderNode() = default;

void FwdImageFileLoaderNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    Fwd::ImageFileLoaderNode* loader = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ImageFileLoaderNode::kTypeId))
        loader = static_cast<Fwd::ImageFileLoaderNode*>(target);
    BindEnvelope("Attributes", "Force Reload", 0, &loader->GetForceReloadEnvelope());
    loader->m_fileName = m_fileName;
}

bool FwdImageFileLoaderNode::GetErrorText(std::string& out)
{
    if (m_engineNode.GetTexture())
        return false;
    const std::string& name = m_engineNode.m_fileName;
    std::vector<char> text(name.size() + 64);
    std::snprintf(text.data(), text.size(), "The image - %s - could not be loaded.", name.c_str());
    out = text.data();
    return true;
}

} // namespace Orvane::FwdFX
