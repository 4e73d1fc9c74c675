#pragma once
// The video-export post effect on the framework side, as far as the frame read-back needs
// it: it owns its engine node (a Fwd::ExportVideoPostProcessNode), and for each export it
// asks the render device for a read-back handler, names its engine node as the handler's
// source node and deletes the handler when the export ends.
#include <cstdint>

namespace Orvane::Core {
class BaseRenderReadbackHandler;
}
namespace Orvane::Fwd {
class ExportVideoPostProcessNode;
}

namespace Orvane::FwdFX {

class FwdVideoExporterPostProcess {
public:
    FwdVideoExporterPostProcess();
    ~FwdVideoExporterPostProcess();
    FwdVideoExporterPostProcess(const FwdVideoExporterPostProcess&) = delete;
    FwdVideoExporterPostProcess& operator=(const FwdVideoExporterPostProcess&) = delete;

    // Ends a running export, then makes the handler of a new one; false when there is no
    // render device or it makes no handler.
    bool BeginExport();
    // Deletes the export's handler; nothing without one.
    void EndExport();

    Core::BaseRenderReadbackHandler* GetReadbackHandler() const { return m_handler; }
    Fwd::ExportVideoPostProcessNode* GetEngineNode() const { return m_engineNode; }

private:
    Fwd::ExportVideoPostProcessNode* m_engineNode = nullptr;
    Core::BaseRenderReadbackHandler* m_handler = nullptr;
};

} // namespace Orvane::FwdFX
