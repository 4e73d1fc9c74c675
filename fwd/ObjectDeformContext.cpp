#include "fwd/ObjectDeformContext.h"

#include "resource/LineRenderSettings.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

void ObjectDeformContext::Init()
{
    m_objectPositionBuffer = nullptr;
    m_previousPositionBuffer = nullptr;
    m_sourcePositionBuffer = nullptr;
    m_indexedNormalBuffer = nullptr;
    m_vertexNormalBuffer = nullptr;
    m_indexedTangentBuffer = nullptr;
    m_vertexUVBuffer = nullptr;
    m_vertexColourBuffer = nullptr;
    m_indexColourBuffer = nullptr;
    m_bakeColourBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_vertexChunkIndexBuffer = nullptr;
    m_chunkCentreBuffer = nullptr;
    m_weightMapCountOffsetBuffer = nullptr;
    m_weightMapIndexValueBuffer = nullptr;
    m_wingedEdgeBuffer = nullptr;
    m_vertexEdgeOffsetCountBuffer = nullptr;
    m_vertexEdgeBuffer = nullptr;
    m_polygonOffsetCountBuffer = nullptr;
    m_polygonIndexBuffer = nullptr;
    m_polygonMaterialIndexBuffer = nullptr;
    m_polygonSmoothGroupBuffer = nullptr;
    m_boundsBuffer = nullptr;
    m_lineIndexBuffer = nullptr;
    m_lineCountBuffer = nullptr;
    m_vertexCountBuffer = nullptr;
    m_triangleCountBuffer = nullptr;
    m_edgeCountBuffer = nullptr;
    m_indexCountBuffer = nullptr;
    m_indexOffsetBuffer = nullptr;
    m_polygonCountBuffer = nullptr;
    for (uint32_t i = 0; i < 4; ++i) {
        m_indexedUVBuffers[i] = nullptr;
        m_polygonUVBuffers[i] = nullptr;
    }

    m_numMaterials = 1;
    m_materialSlotValue = 1;
    m_subdivisionLevel = 0;
    m_tessellation = 0;
    m_fertilizerTimes = 0;
    m_hasDeformers = 0;

    m_maxTessellationFactor = 1.0f;
    m_lineThickness = 0.01f;
    m_lineNormalDifference = 0.0f;
    m_lineNormalDifferenceFade = 1.0f;
    m_lineDepthBias = 0.005f;
    m_lineSilhouetteFade = 1000.0f;
    for (float& weight : m_lineWeights)
        weight = 1.0f;
    m_lineMode = 0;
    m_lineUsesVertexColours = 0;

    m_linesHaveIndexBuffer = 0;
    m_hasVertexNormals = 0;
    m_hasVertexUVs = 0;
    m_triangleCountOverride = -1;
    m_gpuDataReady = 0;
    m_useIndexCountBuffer = 0;

    m_materials.Clear();
}

void ObjectDeformContext::Assign(ObjectDeformContext& destination, const ObjectDeformContext& source)
{
    if (&destination == &source)
        return;
    destination.m_objectPositionBuffer = source.m_objectPositionBuffer;
    destination.m_previousPositionBuffer = source.m_previousPositionBuffer;
    destination.m_sourcePositionBuffer = source.m_sourcePositionBuffer;
    destination.m_indexedNormalBuffer = source.m_indexedNormalBuffer;
    destination.m_vertexNormalBuffer = source.m_vertexNormalBuffer;
    for (uint32_t i = 0; i < 4; ++i)
        destination.m_indexedUVBuffers[i] = source.m_indexedUVBuffers[i];
    destination.m_indexedTangentBuffer = source.m_indexedTangentBuffer;
    destination.m_vertexUVBuffer = source.m_vertexUVBuffer;
    destination.m_vertexColourBuffer = source.m_vertexColourBuffer;
    destination.m_indexColourBuffer = source.m_indexColourBuffer;
    destination.m_bakeColourBuffer = source.m_bakeColourBuffer;
    destination.m_indexBuffer = source.m_indexBuffer;
    destination.m_vertexChunkIndexBuffer = source.m_vertexChunkIndexBuffer;
    destination.m_chunkCentreBuffer = source.m_chunkCentreBuffer;
    destination.m_weightMapCountOffsetBuffer = source.m_weightMapCountOffsetBuffer;
    destination.m_weightMapIndexValueBuffer = source.m_weightMapIndexValueBuffer;
    destination.m_wingedEdgeBuffer = source.m_wingedEdgeBuffer;
    destination.m_vertexEdgeOffsetCountBuffer = source.m_vertexEdgeOffsetCountBuffer;
    destination.m_vertexEdgeBuffer = source.m_vertexEdgeBuffer;
    destination.m_polygonOffsetCountBuffer = source.m_polygonOffsetCountBuffer;
    destination.m_polygonIndexBuffer = source.m_polygonIndexBuffer;
    for (uint32_t i = 0; i < 4; ++i)
        destination.m_polygonUVBuffers[i] = source.m_polygonUVBuffers[i];
    destination.m_polygonMaterialIndexBuffer = source.m_polygonMaterialIndexBuffer;
    destination.m_polygonSmoothGroupBuffer = source.m_polygonSmoothGroupBuffer;
    destination.m_boundsBuffer = source.m_boundsBuffer;
    destination.m_lineIndexBuffer = source.m_lineIndexBuffer;
    destination.m_lineCountBuffer = source.m_lineCountBuffer;
    destination.m_vertexCountBuffer = source.m_vertexCountBuffer;
    destination.m_triangleCountBuffer = source.m_triangleCountBuffer;
    destination.m_edgeCountBuffer = source.m_edgeCountBuffer;
    destination.m_indexCountBuffer = source.m_indexCountBuffer;
    destination.m_indexOffsetBuffer = source.m_indexOffsetBuffer;
    destination.m_polygonCountBuffer = source.m_polygonCountBuffer;
    destination.m_numMaterials = source.m_numMaterials;
    destination.m_materialSlotValue = source.m_materialSlotValue;
    destination.m_subdivisionLevel = source.m_subdivisionLevel;
    destination.m_tessellation = source.m_tessellation;
    destination.m_fertilizerTimes = source.m_fertilizerTimes;
    destination.m_hasDeformers = source.m_hasDeformers;
    destination.m_maxTessellationFactor = source.m_maxTessellationFactor;
    destination.m_lineThickness = source.m_lineThickness;
    destination.m_lineNormalDifference = source.m_lineNormalDifference;
    destination.m_lineNormalDifferenceFade = source.m_lineNormalDifferenceFade;
    destination.m_lineDepthBias = source.m_lineDepthBias;
    destination.m_lineSilhouetteFade = source.m_lineSilhouetteFade;
    for (uint32_t i = 0; i < 4; ++i)
        destination.m_lineWeights[i] = source.m_lineWeights[i];
    destination.m_lineMode = source.m_lineMode;
    destination.m_lineUsesVertexColours = source.m_lineUsesVertexColours;
    destination.m_linesHaveIndexBuffer = source.m_linesHaveIndexBuffer;
    destination.m_hasVertexNormals = source.m_hasVertexNormals;
    destination.m_hasVertexUVs = source.m_hasVertexUVs;
    destination.m_triangleCountOverride = source.m_triangleCountOverride;
    destination.m_gpuDataReady = source.m_gpuDataReady;
    destination.m_useIndexCountBuffer = source.m_useIndexCountBuffer;
    destination.m_materials.Clear();
    for (uint32_t i = 0; i < source.m_materials.GetCount(); ++i)
        destination.m_materials.PushBack(source.m_materials.At(i));
}

float LineGroupParameters::GetLineWidth() const { return m_lines.m_thickLineWidth.GetValue(); }
float LineGroupParameters::GetLineDepthBias() const { return m_lines.m_depthBias.GetValue(); }
float LineGroupParameters::GetLineNormalDifferenceAngle() const { return m_lines.m_normalDifferenceAngle.GetValue(); }
float LineGroupParameters::GetLineNormalFadeSharpness() const { return m_lines.m_normalFadeSharpness.GetValue(); }
float LineGroupParameters::GetLineSilhouetteFadeSharpness() const { return m_lines.m_silhouetteFadeSharpness.GetValue(); }
int32_t LineGroupParameters::GetLineMode() const { return m_lines.m_blendMode; }
int32_t LineGroupParameters::GetLineUsesVertexColours() const { return m_lines.m_useVertexColours; }

float LineGroupParameters::GetLineWeight(uint32_t index) const
{
    const Scenegraph::Envelope* weights[4] = {&m_lines.m_unsharedWeight, &m_lines.m_silhouetteWeight,
                                              &m_lines.m_normalDifferenceWeight, &m_lines.m_otherWeight};
    return index < 4 ? weights[index]->GetValue() : 0.0f;
}

void ObjectDeformContext::SetLineParameters(const LineParameterSource& node)
{
    constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    m_lineThickness = node.GetLineWidth() * 0.01f;
    m_lineDepthBias = node.GetLineDepthBias();
    const float angle = std::max(node.GetLineNormalDifferenceAngle(), 0.0f);
    m_lineNormalDifference = static_cast<float>(std::cos(angle * kDegreesToRadians));
    m_lineNormalDifferenceFade = std::max(node.GetLineNormalFadeSharpness(), 0.0f);
    m_lineSilhouetteFade = std::max(node.GetLineSilhouetteFadeSharpness(), 0.0f);
    m_lineMode = node.GetLineMode();
    m_lineUsesVertexColours = node.GetLineUsesVertexColours();
    for (uint32_t i = 0; i < 4; ++i)
        m_lineWeights[i] = node.GetLineWeight(i);
}

} // namespace Orvane::Fwd
