#include "platform/gpu/DrawObserver.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineImpl.h"

namespace Orvane::Gpu {

namespace {
DrawObserver g_observer = nullptr;
void* g_user = nullptr;
} // namespace

void SetDrawObserver(DrawObserver observer, void* user)
{
    g_observer = observer;
    g_user = observer ? user : nullptr;
}

void NotifyDraw(Context& context, uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex)
{
    if (!g_observer)
        return;
    const PipelineState& pipeline = context.Pipeline();
    DrawRecord record;
    record.vertexCount = vertexCount;
    record.instanceCount = instanceCount;
    record.startVertex = startVertex;
    record.topology = pipeline.topology;
    record.vertexBuffer = pipeline.vertexBuffers[0].buffer;
    record.vertexStride = pipeline.vertexBuffers[0].stride;
    g_observer(record, g_user);
}

} // namespace Orvane::Gpu
