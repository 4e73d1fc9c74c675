// The video-export post effect gets its read-back handler from the render device, naming its
// engine node as the handler's source, and deletes it when the export ends.
#include "Core/Renderer/BaseNode.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/RenderDevice.h"
#include "fwd/RenderReadbackHandler.h"
#include "fwdfx/FwdVideoExporterPostProcess.h"

#include <gtest/gtest.h>

using namespace Orvane;

TEST(FwdVideoExporterPostProcess, EachExportGetsAHandlerFromTheDeviceCarryingTheEngineNode)
{
    FwdFX::FwdVideoExporterPostProcess exporter;
    EXPECT_FALSE(exporter.BeginExport()); // no render device
    EXPECT_EQ(exporter.GetReadbackHandler(), nullptr);

    Fwd::RenderDevice device;
    ASSERT_TRUE(exporter.BeginExport());
    Core::BaseRenderReadbackHandler* first = exporter.GetReadbackHandler();
    ASSERT_NE(dynamic_cast<Fwd::RenderReadbackHandler*>(first), nullptr);
    ASSERT_NE(exporter.GetEngineNode(), nullptr);
    EXPECT_EQ(first->m_sourceNode, static_cast<Core::BaseNode*>(exporter.GetEngineNode()));
    EXPECT_TRUE(exporter.GetEngineNode()->IsKindOf(Fwd::ExportVideoPostProcessNode::kTypeId));

    ASSERT_TRUE(exporter.BeginExport()); // the first export's handler is deleted (the sanitizer sees a leak)
    EXPECT_NE(exporter.GetReadbackHandler(), nullptr);
    exporter.EndExport();
    EXPECT_EQ(exporter.GetReadbackHandler(), nullptr);
}
