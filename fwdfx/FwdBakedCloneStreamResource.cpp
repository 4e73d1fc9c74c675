#include "fwdfx/FwdBakedCloneStreamResource.h"

#include "Core/System/StringUtils.h"
#include "fwd/BakedCloneStream.h"

namespace Orvane::FwdFX {

FwdBakedCloneStreamResource::FwdBakedCloneStreamResource(FXBase::ResourceImporter* importer)
    : FXBase::Resource(importer)
{
}

FwdBakedCloneStreamResource::~FwdBakedCloneStreamResource() = default;

std::string FwdBakedCloneStreamResource::GetName() const { return Core::GetPathWithoutDrive(m_path); }

void FwdBakedCloneStreamResource::ApplyToNode(FXBase::Node* node)
{
    SetupNodeProperty(node, "Clone Cache", static_cast<int32_t>(GetId()));
}

bool FwdBakedCloneStreamResource::Load(const std::string& path)
{
    m_path = path;
    m_clones = std::make_unique<Fwd::BakedCloneStream>();
    if (m_clones->Read(path))
        return true;
    m_clones.reset();
    return false;
}

} // namespace Orvane::FwdFX
