#pragma once
// The record through which a mesh-producing node tells the renderer which GPU buffers hold
// the mesh it is drawing now (the render context's m_objectDeformContext; geometry nodes
// keep their own). An empty slot means the mesh's own buffer for consumers that can fall
// back, and absent data for the others. Slots never own their buffers: whoever borrowed a
// buffer from the render-target cache gives it back.
//
// The record also carries topology counts and switches, the edge-line parameters, and a
// list of the materials of the mesh's parts (64 entries inside the record, then an owned
// heap array that Init keeps for the next fill).

#include "Core/Renderer/InlineList.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}
namespace Orvane::OrvaneResource {
class LineRenderSettings;
class Material;
}

namespace Orvane::Fwd {

// What the edge-line parameters are read from: the current envelope values and settings of
// a line-rendering node (each node family names its own envelopes).
class LineParameterSource {
public:
    virtual ~LineParameterSource() = default;

    virtual float GetLineWidth() const = 0;                  // thickness in hundredths
    virtual float GetLineDepthBias() const = 0;
    virtual float GetLineNormalDifferenceAngle() const = 0;  // degrees
    virtual float GetLineNormalFadeSharpness() const = 0;
    virtual float GetLineSilhouetteFadeSharpness() const = 0;
    virtual int32_t GetLineMode() const = 0;
    virtual int32_t GetLineUsesVertexColours() const = 0;
    // Unshared, silhouette, normal-difference and other lines; index 0 to 3.
    virtual float GetLineWeight(uint32_t index) const = 0;
};

// The values of a node's line-settings group, as every node drawing edge lines with such a
// group hands them to the deform context.
class LineGroupParameters : public LineParameterSource {
public:
    explicit LineGroupParameters(const OrvaneResource::LineRenderSettings& lines) : m_lines(lines) {}
    float GetLineWidth() const override;
    float GetLineDepthBias() const override;
    float GetLineNormalDifferenceAngle() const override;
    float GetLineNormalFadeSharpness() const override;
    float GetLineSilhouetteFadeSharpness() const override;
    int32_t GetLineMode() const override;
    int32_t GetLineUsesVertexColours() const override;
    float GetLineWeight(uint32_t index) const override;

private:
    const OrvaneResource::LineRenderSettings& m_lines;
};

struct ObjectDeformContext {
    using Buffer = D3D11::StructuredBuffer;
    using MaterialList = Core::InlineList<OrvaneResource::Material*, 64>;

    ObjectDeformContext() { Init(); }
    // The material list frees its heap array.
    ~ObjectDeformContext() = default;

    // Copies are deep: drawcalls, jobs and saved copies each own their material heap array,
    // so no two records ever free the same one.
    ObjectDeformContext(const ObjectDeformContext& other) : ObjectDeformContext() { Assign(*this, other); }
    ObjectDeformContext& operator=(const ObjectDeformContext& other)
    {
        Assign(*this, other);
        return *this;
    }

    // Every slot empty, the counts, switches and line parameters to their defaults, the
    // material list empty (its heap array kept).
    void Init();

    // The line parameters from a line-rendering node: thickness = width x 0.01; depth bias
    // as it is; normal difference = cos(max(angle, 0) degrees); both fades not below 0;
    // mode, vertex-colour use and the four weights as they are.
    void SetLineParameters(const LineParameterSource& node);

    // Copies every slot, count, switch, line parameter and the material list (drawcalls
    // record the context's record and put it back when they draw). The destination's
    // material count starts again at 0 and the source's entries are appended, so the
    // destination keeps (or makes) a heap array of its own.
    static void Assign(ObjectDeformContext& destination, const ObjectDeformContext& source);

    // Entries 0 to 63 inside the record, later ones in the heap array (room for 64 made on
    // the 65th entry, doubled whenever it is full).
    void AddMaterial(OrvaneResource::Material* material) { m_materials.PushBack(material); }

    // --- buffer slots ----------------------------------------------------------------
    Buffer* m_objectPositionBuffer;   // "OBJECTVERTEXBUFFER", "DEFORMEDVERTEXBUFFER", "OBJECTPOSITIONBUFFER"
    Buffer* m_previousPositionBuffer; // falls back to the positions
    Buffer* m_sourcePositionBuffer;   // undeformed; falls back to the positions
    Buffer* m_indexedNormalBuffer;    // "OBJECTNORMALBUFFER"
    Buffer* m_vertexNormalBuffer;     // falls back to the corner normals
    Buffer* m_indexedUVBuffers[4];    // UV channels 0-3 ("OBJECTUVBUFFER" takes the selected one)
    Buffer* m_indexedTangentBuffer;
    Buffer* m_vertexUVBuffer;         // falls back to UV channel 0
    Buffer* m_vertexColourBuffer;
    Buffer* m_indexColourBuffer;
    Buffer* m_bakeColourBuffer;
    Buffer* m_indexBuffer;            // "OBJECTINDEXBUFFER"
    Buffer* m_vertexChunkIndexBuffer;
    Buffer* m_chunkCentreBuffer;
    Buffer* m_weightMapCountOffsetBuffer;
    Buffer* m_weightMapIndexValueBuffer;
    Buffer* m_wingedEdgeBuffer;       // "OBJECTWINGEDEDGEBUFFER"
    Buffer* m_vertexEdgeOffsetCountBuffer;
    Buffer* m_vertexEdgeBuffer;
    Buffer* m_polygonOffsetCountBuffer;
    Buffer* m_polygonIndexBuffer;
    Buffer* m_polygonUVBuffers[4];
    Buffer* m_polygonMaterialIndexBuffer;
    Buffer* m_polygonSmoothGroupBuffer;
    Buffer* m_boundsBuffer;
    Buffer* m_lineIndexBuffer;
    Buffer* m_lineCountBuffer;
    Buffer* m_vertexCountBuffer;
    Buffer* m_triangleCountBuffer;
    Buffer* m_edgeCountBuffer;
    Buffer* m_indexCountBuffer;
    Buffer* m_indexOffsetBuffer;
    Buffer* m_polygonCountBuffer;

    // --- counts and switches ---------------------------------------------------------
    uint32_t m_numMaterials;          // mesh parts; 1
    int32_t m_materialSlotValue;      // 1
    int32_t m_subdivisionLevel;       // 0
    int32_t m_tessellation;           // 0
    int32_t m_fertilizerTimes;        // 0
    int32_t m_hasDeformers;           // 0

    // --- line and tessellation parameters ----------------------------------------------
    float m_maxTessellationFactor;    // "MAXTESSELLATIONFACTOR"; 1
    float m_lineThickness;            // "OBJECTLINETHICKNESS"; 0.01
    float m_lineNormalDifference;     // "OBJECTLINENORMALDIFFERENCE" (a cosine); 0
    float m_lineNormalDifferenceFade; // 1; bound squared x 100
    float m_lineDepthBias;            // "OBJECTLINEZBIAS"; 0.005
    float m_lineSilhouetteFade;       // 1000; bound squared x 100
    float m_lineWeights[4];           // "OBJECTLINEWEIGHTS0"; 1 each
    int32_t m_lineMode;               // "OBJECTLINEMODE"
    int32_t m_lineUsesVertexColours;  // "OBJECTLINEUSEVERTEXCOLOURS"

    // --- flags -------------------------------------------------------------------------
    int32_t m_linesHaveIndexBuffer;
    int32_t m_hasVertexNormals;       // "OBJECTHASVERTEXNORMALS"
    int32_t m_hasVertexUVs;           // "OBJECTHASVERTEXUVS"
    int32_t m_triangleCountOverride;  // -1: none
    int32_t m_gpuDataReady;
    int32_t m_useIndexCountBuffer;

    MaterialList m_materials;
};

} // namespace Orvane::Fwd
