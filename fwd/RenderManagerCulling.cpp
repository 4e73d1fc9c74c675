// Instance frustum culling of instanced drawcalls (see RenderManager.h).
#include "fwd/RenderManager.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "scenegraph/BaseCameraNode.h"

#include <cmath>

namespace Orvane::Fwd {

namespace RenderManagerCulling {

constexpr uint32_t kInstancesPerGroup = 64;
constexpr uint32_t kMaxInstances = 1048576;

// One float, or a vector of three or four.
void SetFloats(BaseShader& effect, const char* semantic, const float* values, uint32_t count)
{
    D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic);
    if (!param)
        return;
    if (count == 1)
        param->SetFloat(values[0]);
    else
        param->SetFloat4(values[0], values[1], values[2], count > 3 ? values[3] : 0.0f);
}

void SetBuffer(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer);
}

void SetOutput(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : nullptr);
}

} // namespace RenderManagerCulling

int32_t RenderManager::FrustumCullInstances(CloneInstanceData& destination, RenderContext& context,
                                            const CloneInstanceData& source, const float boundsMin[3],
                                            const float boundsMax[3], const Core::Matrix4& world,
                                            const Core::Matrix4& cloneTransform,
                                            const Core::Matrix4& cullingTransform0,
                                            const Core::Matrix4& cullingTransform1,
                                            const RenderLayerTargetList& targets)
{
    namespace C = RenderManagerCulling;
    using Slot = CloneInstanceData::Slot;
    BaseShader* effect = m_cloneCullingShader;
    D3D11::StructuredBuffer* sourceTransforms = source.GetBuffer(CloneInstanceData::kTransforms);
    if (!effect)
        return 0;
    D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
    if (timer)
        timer->Begin("FrustumCullInstances", nullptr);

    C::SetFloats(*effect, "BOUNDSMIN", boundsMin, 3);
    C::SetFloats(*effect, "BOUNDSMAX", boundsMax, 3);
    C::SetBuffer(*effect, "SRCCLONETRANSFORMBUFFER", sourceTransforms);
    C::SetBuffer(*effect, "SRCCLONEPREVIOUSTRANSFORMBUFFER", source.GetBuffer(CloneInstanceData::kPreviousTransforms));
    C::SetBuffer(*effect, "SRCCLONEINVTRANSPOSETRANSFORMBUFFER",
                 source.GetBuffer(CloneInstanceData::kInverseTransposeTransforms));
    C::SetBuffer(*effect, "SRCCLONECOLOURBUFFER", source.GetBuffer(CloneInstanceData::kColours));
    C::SetBuffer(*effect, "SRCCLONEUVBUFFER", source.GetBuffer(CloneInstanceData::kUVs));
    C::SetBuffer(*effect, "SRCCLONECOUNTBUFFER", source.GetBuffer(CloneInstanceData::kCounts));
    effect->SetBySemantic("OBJECTWORLD", world);
    effect->SetBySemantic("CLONETRANSFORM", cloneTransform);
    effect->SetBySemantic("CULLINGTRANSFORM0", cullingTransform0);
    effect->SetBySemantic("CULLINGTRANSFORM1", cullingTransform1);

    // Layer culling only splits an element between layers: a single target entry never
    // culls by layer.
    int32_t useBounds = 0;
    int32_t useClipPlane = 0;
    int32_t layerDirection = 1;
    if (targets.GetCount() >= 2 && context.m_currentRenderLayer) {
        for (uint32_t i = 0; i < targets.GetCount(); ++i) {
            const RenderLayerTarget& entry = targets.At(i);
            if (entry.m_flags == 0)
                continue;
            if (entry.m_layer != context.m_currentRenderLayer && entry.m_mode == 1)
                continue;
            if (entry.m_flags & RenderLayerTarget::kBoundsSet) {
                C::SetFloats(*effect, "RENDERLAYERCULLBOUNDSMIN", entry.m_boundsMin, 3);
                C::SetFloats(*effect, "RENDERLAYERCULLBOUNDSMAX", entry.m_boundsMax, 3);
                useBounds = 1;
            }
            if (entry.m_flags & RenderLayerTarget::kClipPlaneB) {
                const float behind = -1.0f;
                C::SetFloats(*effect, "RENDERLAYERCULLCLIPPLANE", entry.m_clipPlane, 4);
                C::SetFloats(*effect, "RENDERLAYERCULLCLIPPLANEDIR", &behind, 1);
                useClipPlane = 1;
            }
            if (entry.m_flags & RenderLayerTarget::kClipPlaneA) {
                const float inFront = 1.0f;
                C::SetFloats(*effect, "RENDERLAYERCULLCLIPPLANE", entry.m_clipPlane, 4);
                C::SetFloats(*effect, "RENDERLAYERCULLCLIPPLANEDIR", &inFront, 1);
                useClipPlane = 1;
            }
            layerDirection = entry.m_layer == context.m_currentRenderLayer ? 1 : 0;
        }
    }
    effect->SetBySemantic("USERENDERLAYERCULLBOUNDS", useBounds);
    effect->SetBySemantic("USERENDERLAYERCULLCLIPPLANE", useClipPlane);
    effect->SetBySemantic("RENDERLAYERCULLDIR", layerDirection);
    const auto* camera = dynamic_cast<const Scenegraph::BaseCameraNode*>(context.m_cameraNode);
    const float inflate = camera ? std::fabs(camera->m_cullingInflation) : 0.0f;
    C::SetFloats(*effect, "CULLINGINFLATE", &inflate, 1);

    const bool colours = source.GetBuffer(CloneInstanceData::kColours) != nullptr;
    const bool previous = source.GetBuffer(CloneInstanceData::kPreviousTransforms) != nullptr;
    destination.AllocateBuffers(sourceTransforms ? sourceTransforms->GetElementCount() : 0, colours, previous);
    if (D3D11::StructuredBuffer* transforms = destination.GetBuffer(CloneInstanceData::kTransforms))
        transforms->ResetCounter();
    effect->SetBySemantic("USECLONECOLOURS", int32_t(colours && destination.GetBuffer(CloneInstanceData::kColours)));
    effect->SetBySemantic("USECLONEPREVIOUSTRANSFORMS",
                          int32_t(previous && destination.GetBuffer(CloneInstanceData::kPreviousTransforms)));
    const struct {
        const char* semantic;
        Slot slot;
    } outputs[] = {
        {"RWCLONETRANSFORMBUFFER0", CloneInstanceData::kTransforms},
        {"RWCLONEINVTRANSPOSETRANSFORMBUFFER0", CloneInstanceData::kInverseTransposeTransforms},
        {"RWCLONECOLOURBUFFER0", CloneInstanceData::kColours},
        {"RWCLONEUVBUFFER0", CloneInstanceData::kUVs},
        {"RWCLONEPREVIOUSTRANSFORMBUFFER0", CloneInstanceData::kPreviousTransforms},
    };
    for (const auto& output : outputs)
        C::SetOutput(*effect, output.semantic, destination.GetBuffer(output.slot));

    D3D11::DrawIndirectArgumentBuffer* arguments = GetArgumentBuffer(2);
    if (m_drawCallGenerator && arguments && destination.GetBuffer(CloneInstanceData::kTransforms)) {
        m_drawCallGenerator->GenerateDispatch(arguments, source.GetBuffer(CloneInstanceData::kCounts), 0,
                                              C::kInstancesPerGroup, C::kMaxInstances);
        effect->SelectTechnique(effect->GetTechniqueByName("CullClonesSingleFrustum"));
        effect->DispatchComputeIndirect(context, *arguments);
        destination.GetBuffer(CloneInstanceData::kTransforms)
            ->CopyCounterTo(destination.GetBuffer(CloneInstanceData::kCounts));
    }
    if (timer)
        timer->End();
    return 1;
}

} // namespace Orvane::Fwd
