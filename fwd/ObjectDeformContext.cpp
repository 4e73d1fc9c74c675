#include "fwd/ObjectDeformContext.h"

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
