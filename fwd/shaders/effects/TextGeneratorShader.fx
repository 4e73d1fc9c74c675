// Text geometry: places each laid-out character's pre-tessellated glyph mesh (from the
// font's buffers) at its position, extrudes it, and writes the mesh buffers that the object
// uber-shader and the deform pipeline read: positions, UVs, colours, triangle indices with
// per-index UVs, polygon lists, per-vertex polygon lists, winged edges and line indices.
// Optional passes make one clone per character for effectors, read the clones of a parent
// cloner (one word per clone, copies of the text laid side by side in the buffers), build
// textured glyph quads instead of the extruded mesh, and compute vertex normals.
//
// Glyph units are 1/64 of a pixel; SIZESCALE / 64 converts them into scene units. Matrices
// of the clone-transform buffer multiply row vectors from the left; a clone's parent
// transform multiplies column vectors (as the effectors read it).
#include "ShaderSharedStructures.h"

// One laid-out character (48 bytes).
struct TextCharacter
{
    uint m_glyph;          // index into the font's glyph list
    float m_x;             // glyph origin x (glyph units)
    float m_y;             // baseline y
    uint m_firstVertex;    // running vertex sum
    uint m_firstTriangle;  // running triangle sum
    float m_characterIndex; // write-on index of the character
    float m_wordIndex;     // write-on index of the word
    float m_width;         // |maximum x - minimum x| of the glyph
    uint m_firstFront;     // running front-triangle sum
    uint m_firstBackSide;  // running back-or-side triangle sum
    uint m_firstEdge;      // running winged-edge sum
    uint m_word;           // word record
};

// ---- inputs ------------------------------------------------------------------------------

StructuredBuffer<TextCharacter> CharacterBuffer : CHARACTERBUFFER;
StructuredBuffer<uint2> WordOffsetCountBuffer : WORDOFFSETCOUNTBUFFER; // first record, count

// The font's glyph meshes. Vertex and bevel entries are three floats each; a glyph's entry
// of the offset-count buffer is six words: first vertex, vertex count, first triangle,
// front count x 65536 + triangle count, first edge, edge count.
StructuredBuffer<float> FontVertexBuffer : FONTVERTEXBUFFER;
StructuredBuffer<float> FontBevelBuffer : FONTBEVELBUFFER;
StructuredBuffer<uint> FontIndexBuffer : FONTINDEXBUFFER;
StructuredBuffer<uint4> FontWingedEdgeBuffer : FONTWINGEDEDGEBUFFER;
StructuredBuffer<uint> FontOffsetCountBuffer : FONTOFFSETCOUNTBUFFER;
StructuredBuffer<uint2> FontVertexPolygonOffsetCountBuffer : FONVERTEXPOLYGONTOFFSETCOUNTBUFFER;
StructuredBuffer<uint> FontVertexPolygonIndexBuffer : FONTVERTEXPOLYGONINDEXBUFFER;
StructuredBuffer<float4> FontBitmapPosBuffer : FONTBITMAPPOSBUFFER; // minimum x, minimum y, width, height (glyph units)
StructuredBuffer<float4> FontBitmapUVBuffer : FONTBITMAPUVBUFFER;   // left u, top v, right u, bottom v

StructuredBuffer<CloneInstance> CloneBuffer : CLONEBUFFER;
StructuredBuffer<CloneInstance> PreviousCloneBuffer : PREVIOUSCLONEBUFFER;
StructuredBuffer<uint> CloneCountBuffer : CLONECOUNTBUFFER;
StructuredBuffer<float4x4> CloneTransformBuffer : CLONETRANSFORMBUFFER;
StructuredBuffer<float4> CloneColourBuffer : CLONECOLOURBUFFER;
StructuredBuffer<uint> GeometryCountsBuffer : GEOMETRYCOUNTSBUFFER;

StructuredBuffer<float4> PositionBuffer : POSITIONBUFFER;
StructuredBuffer<float2> UVBuffer : UVBUFFER;
StructuredBuffer<uint> IndexBuffer : INDEXBUFFER;
StructuredBuffer<uint4> NormalAccumulationBuffer : NORMALACCUMULATIONBUFFER;

// ---- outputs -----------------------------------------------------------------------------

RWStructuredBuffer<float4> RWPositionBuffer : RWPOSITIONBUFFER;
RWStructuredBuffer<float4> RWPreviousPositionBuffer : RWPREVIOUSPOSITIONBUFFER;
RWStructuredBuffer<float4> RWNormalBuffer : RWNORMALBUFFER;
RWStructuredBuffer<uint> RWNormalAccumulationBuffer : RWNORMALACCUMULATIONBUFFER; // 4 words a vertex
RWStructuredBuffer<uint> RWIndexBuffer : RWINDEXBUFFER;
RWStructuredBuffer<uint2> RWPolygonOffsetCountBuffer : RWPOLYGONOFFSETCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonMaterialIndexBuffer : RWPOLYGONMATERIALINDEXBUFFER;
RWStructuredBuffer<float2> RWUVBuffer : RWUVBUFFER;
RWStructuredBuffer<float2> RWIndexUVBuffer : RWINDEXUVBUFFER;
RWStructuredBuffer<uint> RWColourBuffer : RWCOLOURBUFFER;
RWStructuredBuffer<uint2> RWVertexPolygonBuffer : RWVERTEXPOLYGONBUFFER;
RWStructuredBuffer<uint> RWVertexPolygonIndexBuffer : RWVERTEXPOLYGONINDEXBUFFER;
RWStructuredBuffer<uint4> RWWingedEdgeBuffer : RWWINGEDEDGEBUFFER;
RWByteAddressBuffer RWLineIndexBuffer : RWLINEINDEXBUFFER;
RWStructuredBuffer<float4> RWChunkPositionBuffer : RWCHUNKPOSITIONBUFFER;
RWStructuredBuffer<uint> RWVertexChunkIdBuffer : RWVERTEXCHUNKIDBUFFER;
RWStructuredBuffer<uint> RWVertexCountBuffer : RWVERTEXCOUNTBUFFER;
RWStructuredBuffer<uint> RWPolygonCountBuffer : RWPOLYGONCOUNTBUFFER;
RWStructuredBuffer<uint> RWGeometryCountsBuffer : RWGEOMETRYCOUNTSBUFFER;
RWStructuredBuffer<uint> RWGeometryOffsetsBuffer : RWGEOMETRYOFFSETSBUFFER;
RWStructuredBuffer<CloneInstance> RWCloneBuffer : RWCLONEBUFFER;

// ---- parameters --------------------------------------------------------------------------

int UseClonesToText : USECLONESTOTEXT;
uint TotalNumFaces : TOTALNUMFACES;
uint TotalNumFrontFaces : TOTALNUMFRONTFACES;
uint TotalNumExtrudedFaces : TOTALNUMEXTRUDEDFACES;
uint TotalNumVertices : TOTALNUMVERTICES;
float SizeScale : SIZESCALE;
float ExtrudeAmount : EXTRUDEAMOUNT;
float BevelAmount : BEVELAMOUNT;
float CircularRadius : CIRCULARRADIUS;
int Circular : CIRCULAR;
int PointSize : POINTSIZE;
int Axis : AXIS;
uint ExtrudedFaceOffset : EXTRUDEDFACEOFFSET;
uint NumCharacters : NUMCHARACTERS;
uint NumWords : NUMWORDS;
int WriteOnOffMode : WRITEONOFFMODE;
float TextWriteOnTime : TEXTWRITEONTIME;
float TextWriteOffTime : TEXTWRITEOFFTIME;
float TextWriteFadeTime : TEXTWRITEFADETIME;
int UseCloneColourBuffer : USECLONECOLOURBUFFER;
uint GenerateChunks : GENERATECHUNKS; // 0 or 1
// Indirect dispatches fold their groups into rows of this many (0: never folded).
uint MaxGroupsPerDimension : MAXGROUPSPERDIMENSION;

// ---- shared helpers ----------------------------------------------------------------------

uint GroupIndex(uint3 group)
{
    return group.y * MaxGroupsPerDimension + group.x;
}

struct GlyphEntry
{
    uint firstVertex;
    uint vertexCount;
    uint firstTriangle;
    uint triangleCount;
    uint frontCount;
    uint firstEdge;
    uint edgeCount;
};

GlyphEntry ReadGlyph(uint glyph)
{
    GlyphEntry g;
    uint b = glyph * 6;
    g.firstVertex = FontOffsetCountBuffer[b];
    g.vertexCount = FontOffsetCountBuffer[b + 1];
    g.firstTriangle = FontOffsetCountBuffer[b + 2];
    uint packed = FontOffsetCountBuffer[b + 3];
    g.triangleCount = packed & 0xFFFF;
    g.frontCount = packed >> 16;
    g.firstEdge = FontOffsetCountBuffer[b + 4];
    g.edgeCount = FontOffsetCountBuffer[b + 5];
    return g;
}

float3 FontVertex(uint i)
{
    return float3(FontVertexBuffer[i * 3], FontVertexBuffer[i * 3 + 1], FontVertexBuffer[i * 3 + 2]);
}

float3 FontBevel(uint i)
{
    return float3(FontBevelBuffer[i * 3], FontBevelBuffer[i * 3 + 1], FontBevelBuffer[i * 3 + 2]);
}

// The write-on colour of a character: white with the alpha of its write-on window.
uint WriteOnColour(TextCharacter ch)
{
    float t = WriteOnOffMode == 1 ? ch.m_wordIndex : (WriteOnOffMode != 0 ? ch.m_characterIndex : 0.0);
    float a = 1.0;
    if (TextWriteFadeTime >= 0.00001 && WriteOnOffMode != 0)
        a = clamp((TextWriteOnTime - t) * TextWriteFadeTime, 0.0, 1.0) *
            clamp((t - TextWriteOffTime) * TextWriteFadeTime, 0.0, 1.0);
    return (uint(255.0 * a) << 24) + 0x00FFFFFF;
}

// A point of a character: (fx, fy) in glyph units relative to the glyph origin, fz its
// extrusion layer, b its bevel direction. Returns the output position; uv gets (px, py).
float3 PlaceGlyphPoint(TextCharacter ch, float3 f, float3 b, out float2 uv)
{
    float2 p = Circular != 0 ? float2(f.x - ch.m_width * 0.5, f.y) / 64.0 : float2(ch.m_x + f.x, ch.m_y + f.y) / 64.0;
    float3 q = float3(p, f.z) + BevelAmount * b;
    float px = q.x * SizeScale;
    float py = q.y * SizeScale;
    float d = q.z * ExtrudeAmount;
    if (Circular != 0) {
        float r = max(ch.m_y * SizeScale / 64.0 + CircularRadius, 0.001);
        float angle = -((ch.m_x + ch.m_width * 0.5) * SizeScale / 64.0) / r;
        float s = sin(angle), c = cos(angle);
        float x = px * c - py * s - r * s;
        float y = px * s + py * c + r * c;
        px = x;
        py = y;
    }
    uv = float2(px, py);
    if (Axis == 0)
        return float3(-d, py, px);
    if (Axis == 1)
        return float3(px, -d, py);
    return float3(px, py, d);
}

// v rotated by the unit quaternion q (x, y, z, w).
float3 QuatRotate(float4 q, float3 v)
{
    float3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}

// A point moved by a clone: about the clone's original position (the pivot of a character
// clone, the origin of a cloner's clone), scaled, turned, moved, then placed by the parent.
float3 ClonePoint(CloneInstance clone, float3 p)
{
    float3 l = (p - clone.m_origPosition) * clone.m_scale;
    l = QuatRotate(clone.m_rotQuat, l) + clone.m_position;
    return mul(clone.m_parentTransform, float4(l, 1.0)).xyz;
}

uint PositionCapacity()
{
    uint count, stride;
    RWPositionBuffer.GetDimensions(count, stride);
    return count;
}

uint NormalCapacity()
{
    uint count, stride;
    RWNormalBuffer.GetDimensions(count, stride);
    return count;
}

// ---- clones ------------------------------------------------------------------------------

float4x4 IdentityMatrix()
{
    return float4x4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
}

CloneInstance MakeClone(float4x4 parent, float3 position, uint index, float4 colour)
{
    CloneInstance c;
    c.m_parentTransform = parent;
    c.m_position = position;
    c.m_index = index;
    c.m_rotation = float3(0.0, 0.0, 0.0);
    c.m_pad0 = 0.0;
    c.m_scale = float3(1.0, 1.0, 1.0);
    c.m_pad1 = 0.0;
    c.m_colour = colour;
    c.m_rotQuat = float4(0.0, 0.0, 0.0, 1.0);
    c.m_origPosition = position;
    c.m_pad2 = 0.0;
    c.m_origRotation = float3(0.0, 0.0, 0.0);
    c.m_pad3 = 0.0;
    c.m_origScale = float3(1.0, 1.0, 1.0);
    c.m_pad4 = 0.0;
    return c;
}

uint CloneCapacity()
{
    uint count, stride;
    RWCloneBuffer.GetDimensions(count, stride);
    return count;
}

// One clone per character, stored at the character's index: its position is the centre of
// the character's box (half way through the extrusion).
[numthreads(64, 1, 1)]
void GenerateClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= NumCharacters || c >= CloneCapacity())
        return;
    TextCharacter ch = CharacterBuffer[c];
    GlyphEntry g = ReadGlyph(ch.m_glyph);
    float2 lo = float2(3.4e38, 3.4e38);
    float2 hi = -lo;
    for (uint i = 0; i < g.vertexCount; ++i) {
        float3 f = FontVertex(g.firstVertex + i);
        lo = min(lo, f.xy);
        hi = max(hi, f.xy);
    }
    float2 centre = g.vertexCount > 0 ? (lo + hi) * 0.5 : float2(0.0, 0.0);
    float2 uv;
    float3 p = PlaceGlyphPoint(ch, float3(centre, 0.5), float3(0.0, 0.0, 0.0), uv);
    RWCloneBuffer.IncrementCounter();
    RWCloneBuffer[c] = MakeClone(IdentityMatrix(), p, c, float4(1.0, 1.0, 1.0, 1.0));
}

// The clones of a parent cloner, one per clone of the context's clone set: a clone carries
// the cloner's instance transform as its parent and starts at the origin.
[numthreads(64, 1, 1)]
void GenerateClonesCloneBufferCS(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    if (i >= min(CloneCountBuffer[0], CloneCapacity()))
        return;
    float4 colour = UseCloneColourBuffer != 0 ? CloneColourBuffer[i] : float4(1.0, 1.0, 1.0, 1.0);
    RWCloneBuffer.IncrementCounter();
    RWCloneBuffer[i] = MakeClone(transpose(CloneTransformBuffer[i]), float3(0.0, 0.0, 0.0), i, colour);
}

// ---- counts ------------------------------------------------------------------------------

groupshared uint FrontIndexSum;
groupshared uint BackIndexSum;

// Element 0: the front-triangle indices of all characters, element 1 the back and side ones;
// the offsets are (0, element 0).
[numthreads(256, 1, 1)]
void GetGeometryCountsCS(uint3 tid : SV_GroupThreadID)
{
    if (tid.x == 0) {
        FrontIndexSum = 0;
        BackIndexSum = 0;
    }
    GroupMemoryBarrierWithGroupSync();
    uint front = 0, back = 0;
    for (uint c = tid.x; c < NumCharacters; c += 256) {
        GlyphEntry g = ReadGlyph(CharacterBuffer[c].m_glyph);
        front += g.frontCount;
        back += g.triangleCount - g.frontCount;
    }
    InterlockedAdd(FrontIndexSum, 3 * front);
    InterlockedAdd(BackIndexSum, 3 * back);
    GroupMemoryBarrierWithGroupSync();
    if (tid.x == 0) {
        RWGeometryCountsBuffer[0] = FrontIndexSum;
        RWGeometryCountsBuffer[1] = BackIndexSum;
        RWGeometryOffsetsBuffer[0] = 0;
        RWGeometryOffsetsBuffer[1] = FrontIndexSum;
    }
}

// Copies of the text a cloner's clones show: one per NUMWORDS clones, no more than the
// position buffer holds (every pass takes the same number; writes of indices are checked
// against the index buffer one by one).
uint CloneCopies()
{
    uint words = max(NumWords, 1);
    uint copies = (CloneCountBuffer[0] + words - 1) / words;
    if (TotalNumVertices > 0)
        copies = min(copies, PositionCapacity() / TotalNumVertices);
    return copies;
}

// One thread per (copy, character) instance; the totals of every copy the clones show.
[numthreads(64, 1, 1)]
void GetGeometryCountsClonesCS(uint3 id : SV_DispatchThreadID)
{
    uint instance = id.x;
    if (NumCharacters == 0 || instance / NumCharacters >= CloneCopies())
        return;
    GlyphEntry g = ReadGlyph(CharacterBuffer[instance % NumCharacters].m_glyph);
    InterlockedAdd(RWGeometryCountsBuffer[0], 3 * g.frontCount);
    InterlockedAdd(RWGeometryCountsBuffer[1], 3 * (g.triangleCount - g.frontCount));
}

[numthreads(1, 1, 1)]
void GetGeometryOffsetsClonesCS()
{
    RWGeometryOffsetsBuffer[0] = 0;
    RWGeometryOffsetsBuffer[1] = RWGeometryCountsBuffer[0];
}

// ---- geometry ----------------------------------------------------------------------------

groupshared float3 ChunkMin[64];
groupshared float3 ChunkMax[64];

// One group per character (per copy and character with a cloner's clones). cloneMode 0:
// no clones; 1: the character's own clone; 2: the clone of the character's word in its copy.
void GenerateCharacter(uint group, uint t, uint cloneMode)
{
    if (NumCharacters == 0)
        return;
    uint copy = cloneMode == 2 ? group / NumCharacters : 0;
    uint c = cloneMode == 2 ? group % NumCharacters : group;
    if (c >= NumCharacters || (cloneMode == 2 && copy >= CloneCopies()))
        return;
    TextCharacter ch = CharacterBuffer[c];
    GlyphEntry g = ReadGlyph(ch.m_glyph);
    uint firstVertex = ch.m_firstVertex + copy * TotalNumVertices;
    uint positionCount = PositionCapacity();

    uint colour = WriteOnColour(ch);
    bool cloned = false;
    CloneInstance clone;
    CloneInstance previous;
    bool withPrevious = false;
    if (cloneMode == 1) {
        clone = CloneBuffer[c];
        cloned = true;
        uint count, stride;
        PreviousCloneBuffer.GetDimensions(count, stride);
        withPrevious = c < count;
        previous = withPrevious ? PreviousCloneBuffer[c] : clone;
    } else if (cloneMode == 2) {
        uint index = copy * max(NumWords, 1) + ch.m_word;
        if (index >= CloneCountBuffer[0])
            return; // no clone shows this word: its positions stay cleared
        clone = CloneBuffer[index];
        cloned = true;
        uint count, stride;
        PreviousCloneBuffer.GetDimensions(count, stride);
        withPrevious = index < count;
        previous = withPrevious ? PreviousCloneBuffer[index] : clone;
    }
    uint previousCount = 0;
    if (cloned) {
        uint stride;
        RWPreviousPositionBuffer.GetDimensions(previousCount, stride);
        colour = cloneMode == 2 ? (uint(255.0 * saturate(clone.m_colour.a) * ((colour >> 24) / 255.0)) << 24) +
                                      (uint(255.0 * saturate(clone.m_colour.b)) << 16) +
                                      (uint(255.0 * saturate(clone.m_colour.g)) << 8) +
                                      uint(255.0 * saturate(clone.m_colour.r))
                                : colour;
    }

    float3 lo = float3(100000.0, 100000.0, 100000.0);
    float3 hi = -lo;
    for (uint i = t; i < g.vertexCount; i += 64) {
        uint o = firstVertex + i;
        if (o >= positionCount)
            break;
        float2 uv;
        float3 p = PlaceGlyphPoint(ch, FontVertex(g.firstVertex + i), FontBevel(g.firstVertex + i), uv);
        if (cloned) {
            float3 moved = ClonePoint(clone, p);
            if (o < previousCount)
                RWPreviousPositionBuffer[o] = float4(withPrevious ? ClonePoint(previous, p) : moved, 0.0);
            p = moved;
        }
        RWPositionBuffer[o] = float4(p, 0.0);
        RWUVBuffer[o] = uv;
        RWColourBuffer[o] = colour;
        if (GenerateChunks != 0) {
            RWVertexChunkIdBuffer[o] = c;
            lo = min(lo, p);
            hi = max(hi, p);
        }
    }
    ChunkMin[t] = lo;
    ChunkMax[t] = hi;
    GroupMemoryBarrierWithGroupSync();
    if (t == 0 && GenerateChunks != 0 && copy == 0) {
        for (uint j = 1; j < 64; ++j) {
            lo = min(lo, ChunkMin[j]);
            hi = max(hi, ChunkMax[j]);
        }
        RWChunkPositionBuffer[c] = float4((lo + hi) * 0.5, 1.0);
    }
}

// The second pass of the geometry techniques (a compute program binds at most sixteen
// buffers, eight of them writable): the per-vertex polygon lists of each generated
// character, moved to its triangles, and the vertex counter.
void GenerateCharacterTopology(uint group, uint t, uint cloneMode)
{
    if (NumCharacters == 0)
        return;
    uint copy = cloneMode == 2 ? group / NumCharacters : 0;
    uint c = cloneMode == 2 ? group % NumCharacters : group;
    if (c >= NumCharacters || (cloneMode == 2 && copy >= CloneCopies()))
        return;
    TextCharacter ch = CharacterBuffer[c];
    GlyphEntry g = ReadGlyph(ch.m_glyph);
    uint firstVertex = ch.m_firstVertex + copy * TotalNumVertices;
    uint firstTriangle = ch.m_firstTriangle + copy * TotalNumFaces;
    uint positionCount = PositionCapacity();
    uint entryCount, stride;
    RWVertexPolygonIndexBuffer.GetDimensions(entryCount, stride);
    for (uint i = t; i < g.vertexCount; i += 64) {
        uint o = firstVertex + i;
        if (o >= positionCount)
            break;
        uint2 vp = FontVertexPolygonOffsetCountBuffer[g.firstVertex + i];
        uint outOffset = vp.x - 3 * g.firstTriangle + 3 * firstTriangle;
        RWVertexPolygonBuffer[o] = uint2(outOffset, vp.y);
        for (uint k = 0; k < vp.y && outOffset + k < entryCount; ++k)
            RWVertexPolygonIndexBuffer[outOffset + k] = FontVertexPolygonIndexBuffer[vp.x + k] + firstTriangle;
    }
    if (t == 0)
        InterlockedAdd(RWVertexCountBuffer[0], g.vertexCount);
}

[numthreads(64, 1, 1)]
void GenerateGeometryCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacter(GroupIndex(group), tid.x, 0);
}

[numthreads(64, 1, 1)]
void GenerateGeometryTopologyCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacterTopology(GroupIndex(group), tid.x, 0);
}

[numthreads(64, 1, 1)]
void GenerateGeometryCloneEffectorsCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacter(GroupIndex(group), tid.x, UseClonesToText != 0 ? 2 : 1);
}

[numthreads(64, 1, 1)]
void GenerateGeometryTopologyClonesCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacterTopology(GroupIndex(group), tid.x, UseClonesToText != 0 ? 2 : 1);
}

// Triangles, per-index UVs, polygon lists and winged edges of one character (of one copy).
// Front triangles go to the front range, back and side triangles after all front ones.
void GenerateCharacterIndices(uint group, uint t, bool clones)
{
    if (NumCharacters == 0)
        return;
    uint copy = clones ? group / NumCharacters : 0;
    uint c = clones ? group % NumCharacters : group;
    if (c >= NumCharacters || (clones && copy >= CloneCopies()))
        return;
    TextCharacter ch = CharacterBuffer[c];
    GlyphEntry g = ReadGlyph(ch.m_glyph);
    uint v = ch.m_firstVertex + copy * TotalNumVertices;
    uint firstFront = ch.m_firstFront + copy * TotalNumFrontFaces;
    uint firstBack = GeometryCountsBuffer[0] / 3 + ch.m_firstBackSide + copy * TotalNumExtrudedFaces;
    uint indexCount, stride;
    RWIndexBuffer.GetDimensions(indexCount, stride);

    for (uint j = t; j < g.triangleCount; j += 64) {
        uint s = (g.firstTriangle + j) * 3;
        uint i0 = FontIndexBuffer[s] + v;
        uint i1 = FontIndexBuffer[s + 1] + v;
        uint i2 = FontIndexBuffer[s + 2] + v;
        bool front = j < g.frontCount;
        uint o = front ? firstFront + j : firstBack + j - g.frontCount;
        if (3 * o + 2 >= indexCount)
            continue;
        RWPolygonOffsetCountBuffer[o] = uint2(3 * o, 3);
        RWPolygonMaterialIndexBuffer[o] = front ? 0 : 1;
        RWIndexBuffer[3 * o] = i2;
        RWIndexBuffer[3 * o + 1] = i1;
        RWIndexBuffer[3 * o + 2] = i0;
        RWUVBuffer[3 * o] = UVBuffer[i2];
        RWUVBuffer[3 * o + 1] = UVBuffer[i1];
        RWUVBuffer[3 * o + 2] = UVBuffer[i0];
    }
    if (t == 0)
        InterlockedAdd(RWPolygonCountBuffer[0], g.triangleCount);
    if (copy != 0)
        return; // the winged edges and lines index the first copy only
    for (uint e = t; e < g.edgeCount; e += 64) {
        uint4 w = FontWingedEdgeBuffer[g.firstEdge + e] + uint4(v, v, v, v);
        uint o = ch.m_firstEdge + e;
        RWWingedEdgeBuffer[o] = w;
        RWLineIndexBuffer.Store2(o * 8, w.xy);
    }
}

[numthreads(64, 1, 1)]
void GenerateGeometryIndicesCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacterIndices(GroupIndex(group), tid.x, false);
}

[numthreads(64, 1, 1)]
void GenerateGeometryIndicesClonesCS(uint3 group : SV_GroupID, uint3 tid : SV_GroupThreadID)
{
    GenerateCharacterIndices(GroupIndex(group), tid.x, UseClonesToText != 0);
}

// ---- textured glyph quads ----------------------------------------------------------------

// One thread per character: a quad of the glyph's atlas box, 4 vertices, 2 front triangles
// and 4 edges, all at the character's place (clockwise seen from the front, -z). Three
// passes, as a compute program holds at most eight writable buffers: vertices, triangles,
// then the per-vertex polygon lists and edges.

static const uint QuadTriangles[6] = {0, 1, 2, 0, 2, 3};

float2 QuadUV(float4 atlas, uint k)
{
    return k == 0 ? atlas.xw : (k == 1 ? atlas.xy : (k == 2 ? atlas.zy : atlas.zw));
}

void GenerateBitmapVertices(uint c, bool clones)
{
    if (c >= NumCharacters)
        return;
    TextCharacter ch = CharacterBuffer[c];
    float4 box = FontBitmapPosBuffer[ch.m_glyph];
    float4 atlas = FontBitmapUVBuffer[ch.m_glyph];
    uint colour = WriteOnColour(ch);
    bool cloned = clones && UseClonesToText == 0;
    CloneInstance clone;
    if (cloned)
        clone = CloneBuffer[c];
    uint v = 4 * c;
    float3 lo = float3(100000.0, 100000.0, 100000.0);
    float3 hi = -lo;
    for (uint k = 0; k < 4; ++k) {
        float2 corner = box.xy + float2(k >= 2 ? box.z : 0.0, (k == 1 || k == 2) ? box.w : 0.0);
        float2 placedUV;
        float3 p = PlaceGlyphPoint(ch, float3(corner, 0.0), float3(0.0, 0.0, 0.0), placedUV);
        if (cloned)
            p = ClonePoint(clone, p);
        RWPositionBuffer[v + k] = float4(p, 0.0);
        RWUVBuffer[v + k] = QuadUV(atlas, k);
        RWColourBuffer[v + k] = colour;
        if (GenerateChunks != 0)
            RWVertexChunkIdBuffer[v + k] = c;
        lo = min(lo, p);
        hi = max(hi, p);
    }
    if (GenerateChunks != 0)
        RWChunkPositionBuffer[c] = float4((lo + hi) * 0.5, 1.0);
    InterlockedAdd(RWVertexCountBuffer[0], 4);
}

[numthreads(64, 1, 1)]
void BitmapTrianglesCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c == 0) {
        RWGeometryCountsBuffer[0] = 6 * NumCharacters;
        RWGeometryCountsBuffer[1] = 0;
        RWGeometryOffsetsBuffer[0] = 0;
        RWGeometryOffsetsBuffer[1] = 6 * NumCharacters;
    }
    if (c >= NumCharacters)
        return;
    float4 atlas = FontBitmapUVBuffer[CharacterBuffer[c].m_glyph];
    for (uint j = 0; j < 6; ++j) {
        uint o = 6 * c + j;
        RWIndexBuffer[o] = 4 * c + QuadTriangles[j];
        RWIndexUVBuffer[o] = QuadUV(atlas, QuadTriangles[j]);
    }
    for (uint f = 0; f < 2; ++f) {
        RWPolygonOffsetCountBuffer[2 * c + f] = uint2(6 * c + 3 * f, 3);
        RWPolygonMaterialIndexBuffer[2 * c + f] = 0;
    }
    InterlockedAdd(RWPolygonCountBuffer[0], 2);
}

[numthreads(64, 1, 1)]
void BitmapTopologyCS(uint3 id : SV_DispatchThreadID)
{
    uint c = id.x;
    if (c >= NumCharacters)
        return;
    uint v = 4 * c;
    // Per-vertex polygon lists: corners 0 and 2 touch both triangles, 1 the first, 3 the second.
    uint e = 6 * c;
    RWVertexPolygonBuffer[v] = uint2(e, 2);
    RWVertexPolygonBuffer[v + 1] = uint2(e + 2, 1);
    RWVertexPolygonBuffer[v + 2] = uint2(e + 3, 2);
    RWVertexPolygonBuffer[v + 3] = uint2(e + 5, 1);
    RWVertexPolygonIndexBuffer[e] = 2 * c;
    RWVertexPolygonIndexBuffer[e + 1] = 2 * c + 1;
    RWVertexPolygonIndexBuffer[e + 2] = 2 * c;
    RWVertexPolygonIndexBuffer[e + 3] = 2 * c;
    RWVertexPolygonIndexBuffer[e + 4] = 2 * c + 1;
    RWVertexPolygonIndexBuffer[e + 5] = 2 * c + 1;
    // Edges (a, b, triangle, none) around the quad; the diagonal is inner.
    for (uint k = 0; k < 4; ++k) {
        uint a = v + k;
        uint b = v + (k + 1) % 4;
        uint face = k < 2 ? 2 * c : 2 * c + 1;
        RWWingedEdgeBuffer[4 * c + k] = uint4(a, b, face, 0xFFFFFFFF);
        RWLineIndexBuffer.Store2((4 * c + k) * 8, uint2(a, b));
    }
}

[numthreads(64, 1, 1)]
void GenerateBitmapGeometryCS(uint3 id : SV_DispatchThreadID)
{
    GenerateBitmapVertices(id.x, false);
}

[numthreads(64, 1, 1)]
void GenerateBitmapGeometryCloneEffectorsCS(uint3 id : SV_DispatchThreadID)
{
    GenerateBitmapVertices(id.x, true);
}

// ---- word chunks -------------------------------------------------------------------------

// One thread per word: every character of the word takes the centre of the word's
// character centres as its chunk position, so deformers move the word whole.
[numthreads(64, 1, 1)]
void AssignWordChunkPositionsCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= NumWords)
        return;
    uint2 word = WordOffsetCountBuffer[id.x];
    uint end = min(word.x + word.y, NumCharacters);
    if (word.x >= end)
        return;
    float3 lo = float3(3.4e38, 3.4e38, 3.4e38);
    float3 hi = -lo;
    for (uint c = word.x; c < end; ++c) {
        float3 p = RWChunkPositionBuffer[c].xyz;
        lo = min(lo, p);
        hi = max(hi, p);
    }
    float4 centre = float4((lo + hi) * 0.5, 1.0);
    for (uint c2 = word.x; c2 < end; ++c2)
        RWChunkPositionBuffer[c2] = centre;
}

// ---- normals -----------------------------------------------------------------------------

// Each triangle adds its 8-bit quantised normal, weighted by 1 + 1000 x twice its area, to
// the sums of its three corners.
[numthreads(64, 1, 1)]
void GenerateNormalsPass0CS(uint3 id : SV_DispatchThreadID)
{
    uint t = id.x;
    uint count, stride;
    IndexBuffer.GetDimensions(count, stride);
    if (3 * t + 2 >= count)
        return;
    uint ia = IndexBuffer[3 * t];
    uint ib = IndexBuffer[3 * t + 1];
    uint ic = IndexBuffer[3 * t + 2];
    float3 a = PositionBuffer[ia].xyz;
    float3 b = PositionBuffer[ib].xyz;
    float3 c = PositionBuffer[ic].xyz;
    float3 bc = b - c;
    float3 ac = a - c;
    if (length(bc) == 0.0 || length(ac) == 0.0)
        return;
    float3 n = cross(normalize(ac), normalize(bc));
    if (length(n) == 0.0)
        return; // a straight triangle has no normal
    n = normalize(n);
    uint3 q = uint3((0.5 * n + 0.5) * 255.0);
    uint w = 1 + uint(1000.0 * length(cross(bc, ac)));
    uint corners[3] = {ia, ib, ic};
    for (uint k = 0; k < 3; ++k) {
        uint e = corners[k] * 4;
        InterlockedAdd(RWNormalAccumulationBuffer[e], q.x * w);
        InterlockedAdd(RWNormalAccumulationBuffer[e + 1], q.y * w);
        InterlockedAdd(RWNormalAccumulationBuffer[e + 2], q.z * w);
        InterlockedAdd(RWNormalAccumulationBuffer[e + 3], w);
    }
}

[numthreads(64, 1, 1)]
void GenerateNormalsPass1CS(uint3 id : SV_DispatchThreadID)
{
    uint v = id.x;
    uint count, stride;
    NormalAccumulationBuffer.GetDimensions(count, stride);
    if (v >= count || v >= NormalCapacity())
        return;
    uint4 s = NormalAccumulationBuffer[v];
    if (s.w == 0) {
        RWNormalBuffer[v] = float4(0.0, 0.0, 0.0, 0.0);
        return;
    }
    float3 n = (float3(s.xyz) / float(s.w)) * 2.0 / 255.0 - 1.0;
    float l = length(n);
    RWNormalBuffer[v] = float4(l > 0.0 ? n / l : n, 0.0);
}

// ---- techniques --------------------------------------------------------------------------

technique11 GenerateClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateClonesCS())); } }
technique11 GenerateClonesCloneBuffer { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateClonesCloneBufferCS())); } }
technique11 GetGeometryCounts { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetGeometryCountsCS())); } }
technique11 GetGeometryCountsClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetGeometryCountsClonesCS())); } }
technique11 GetGeometryOffsetsClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GetGeometryOffsetsClonesCS())); } }
technique11 GenerateGeometry
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryCS())); }
    pass P1 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryTopologyCS())); }
}
technique11 GenerateGeometryCloneEffectors
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryCloneEffectorsCS())); }
    pass P1 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryTopologyClonesCS())); }
}
technique11 GenerateGeometryIndices { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryIndicesCS())); } }
technique11 GenerateGeometryIndicesClones { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateGeometryIndicesClonesCS())); } }
technique11 GenerateBitmapGeometry
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateBitmapGeometryCS())); }
    pass P1 { SetComputeShader(CompileShader(cs_5_0, BitmapTrianglesCS())); }
    pass P2 { SetComputeShader(CompileShader(cs_5_0, BitmapTopologyCS())); }
}
technique11 GenerateBitmapGeometryCloneEffectors
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateBitmapGeometryCloneEffectorsCS())); }
    pass P1 { SetComputeShader(CompileShader(cs_5_0, BitmapTrianglesCS())); }
    pass P2 { SetComputeShader(CompileShader(cs_5_0, BitmapTopologyCS())); }
}
technique11 AssignWordChunkPositions { pass P0 { SetComputeShader(CompileShader(cs_5_0, AssignWordChunkPositionsCS())); } }
technique11 GenerateNormalsPass0 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateNormalsPass0CS())); } }
technique11 GenerateNormalsPass1 { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateNormalsPass1CS())); } }
