#include "fwdfx/FwdVideoExporterPostProcess.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/BaseRenderReadbackHandler.h"
#include "fwd/ExportVideoPostProcessNode.h"

namespace Orvane::FwdFX {

FwdVideoExporterPostProcess::FwdVideoExporterPostProcess()
    : m_engineNode(new Fwd::ExportVideoPostProcessNode())
{
}

FwdVideoExporterPostProcess::~FwdVideoExporterPostProcess()
{
    EndExport();
    delete m_engineNode;
}

bool FwdVideoExporterPostProcess::BeginExport()
{
    EndExport();
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    m_handler = device ? device->CreateReadbackHandler() : nullptr;
    if (!m_handler)
        return false;
    // The handler captures what the engine node renders for the export.
    m_handler->m_sourceNode = static_cast<Core::BaseNode*>(m_engineNode);
    return true;
}

void FwdVideoExporterPostProcess::EndExport()
{
    delete m_handler;
    m_handler = nullptr;
}

} // namespace Orvane::FwdFX
