// The object deform context record: its material list across assignments and copies (each
// record owns its heap array), and the standard semantics that hand its slots to effects
// under their names and aliases, with the fallbacks of empty slots and the "HAS" values.
#include "FwdGpuTest.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderContext.h"
#include "platform/fx/Effect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ObjectDeformContextTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
using Orvane::OrvaneResource::Material;

Material* FakeMaterial(uintptr_t n)
{
    // Never dereferenced: the list only stores the pointers.
    return reinterpret_cast<Material*>(n * 16);
}

void ExpectMaterials(const Fwd::ObjectDeformContext& deform, uint32_t count)
{
    ASSERT_EQ(deform.m_materials.GetCount(), count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(deform.m_materials.At(i), FakeMaterial(i + 1)) << i;
}

TEST(ObjectDeformContextMaterials, AssignGivesTheDestinationExactlyTheSourcesListInItsOwnArray)
{
    Fwd::ObjectDeformContext source;
    for (uintptr_t i = 1; i <= 70; ++i)
        source.AddMaterial(FakeMaterial(i));
    EXPECT_EQ(source.m_materials.GetHeapCapacity(), 64u);

    // 70 entries: 64 inline, 6 in a heap array with room for 64.
    Fwd::ObjectDeformContext fresh;
    Fwd::ObjectDeformContext::Assign(fresh, source);
    ExpectMaterials(fresh, 70);
    EXPECT_EQ(fresh.m_materials.GetHeapCapacity(), 64u);
    EXPECT_TRUE(fresh.m_materials.IsOnHeap(69));

    // A destination that held 100 keeps only the source's.
    Fwd::ObjectDeformContext full;
    for (uintptr_t i = 1; i <= 100; ++i)
        full.AddMaterial(FakeMaterial(1000 + i));
    EXPECT_EQ(full.m_materials.GetHeapCapacity(), 64u);
    Fwd::ObjectDeformContext::Assign(full, source);
    ExpectMaterials(full, 70);

    // Past 128 the destination's array doubles again, the source's stays as it was.
    for (uintptr_t i = 71; i <= 200; ++i)
        source.AddMaterial(FakeMaterial(i));
    Fwd::ObjectDeformContext::Assign(full, source);
    ExpectMaterials(full, 200);
    EXPECT_EQ(full.m_materials.GetHeapCapacity(), 256u);
    EXPECT_EQ(source.m_materials.GetHeapCapacity(), 256u);
}

// Drawcalls, jobs and saved copies take records by value: every copy must own its heap
// array, so that each frees its own (the sanitizer build reports a double free).
TEST(ObjectDeformContextMaterials, CopiesAreDeep)
{
    auto* source = new Fwd::ObjectDeformContext();
    auto* slot = reinterpret_cast<Fwd::ObjectDeformContext::Buffer*>(uintptr_t{0x40});
    source->m_objectPositionBuffer = slot;
    source->m_triangleCountOverride = 5;
    for (uintptr_t i = 1; i <= 80; ++i)
        source->AddMaterial(FakeMaterial(i));

    std::vector<Fwd::ObjectDeformContext> saved;
    saved.push_back(*source);         // copy construction
    saved.emplace_back();
    saved.back() = *source;           // copy assignment
    saved.push_back(saved.front());   // growth copies the earlier records
    delete source;                    // the copies outlive the record they came from

    for (const Fwd::ObjectDeformContext& copy : saved) {
        EXPECT_EQ(copy.m_objectPositionBuffer, slot);
        EXPECT_EQ(copy.m_triangleCountOverride, 5);
        ExpectMaterials(copy, 80);
    }
    saved[1] = saved[1];  // onto itself
    ExpectMaterials(saved[1], 80);
    saved[0].AddMaterial(FakeMaterial(81));
    ExpectMaterials(saved[0], 81);
    ExpectMaterials(saved[2], 80);
}

// ---------------------------------------------------------------------------------------
// The deform context's slots in the standard semantics
// ---------------------------------------------------------------------------------------

// Every slot semantic and alias; the compute pass reads none of them, the bindings are
// checked on the parameters themselves.
const char* const kSlotEffect = R"(
StructuredBuffer<float4> A0 : DEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> A1 : OBJECTVERTEXBUFFER;
StructuredBuffer<float4> A2 : OBJECTPOSITIONBUFFER;
StructuredBuffer<float4> B0 : PREVIOUSDEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> B1 : PREVIOUSOBJECTVERTEXBUFFER;
StructuredBuffer<float4> B2 : PREVIOUSOBJECTPOSITIONBUFFER;
StructuredBuffer<float4> C0 : UNDEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> C1 : OBJECTUNDEFORMEDVERTEXBUFFER;
StructuredBuffer<float4> C2 : OBJECTUNDEFORMEDPOSITIONBUFFER;
StructuredBuffer<float4> D0 : DEFORMEDNORMALBUFFER;
StructuredBuffer<float4> D1 : OBJECTNORMALBUFFER;
StructuredBuffer<float4> E0 : DEFORMEDVERTEXNORMALBUFFER;
StructuredBuffer<float4> E1 : OBJECTVERTEXNORMALBUFFER;
StructuredBuffer<float4> F0 : DEFORMEDTANGENTBUFFER;
StructuredBuffer<float4> F1 : OBJECTTANGENTBUFFER;
StructuredBuffer<float2> G0 : DEFORMEDUVBUFFER;
StructuredBuffer<float2> G1 : OBJECTUVBUFFER;
StructuredBuffer<float2> H0 : DEFORMEDDIFFUSEUVBUFFER;
StructuredBuffer<float2> H1 : OBJECTDIFFUSEUVBUFFER;
StructuredBuffer<float2> I0 : DEFORMEDVERTEXUVBUFFER;
StructuredBuffer<float2> I1 : OBJECTVERTEXUVBUFFER;
StructuredBuffer<uint> J0 : DEFORMEDCOLOURBUFFER;
StructuredBuffer<uint> J1 : OBJECTCOLOURBUFFER;
StructuredBuffer<uint> K0 : DEFORMEDINDEXCOLOURBUFFER;
StructuredBuffer<uint> K1 : OBJECTINDEXCOLOURBUFFER;
StructuredBuffer<uint> L0 : DEFORMEDBAKECOLOURBUFFER;
StructuredBuffer<uint> L1 : OBJECTBAKECOLOURBUFFER;
StructuredBuffer<uint> M0 : OBJECTINDEXBUFFER;
StructuredBuffer<uint4> N0 : OBJECTWINGEDEDGEBUFFER;
int UsePerIndexColours : OBJECTUSEPERINDEXCOLOURS = 7;
int HasIndexBuffer : OBJECTHASINDEXBUFFER = 7;
int LinesHaveIndexBuffer : OBJECTLINESHASINDEXBUFFER = 7;
uint HasVertexNormals : OBJECTHASVERTEXNORMALS = 7;
uint HasVertexUVs : OBJECTHASVERTEXUVS = 7;
int HasVertexColours : OBJECTHASVERTEXCOLOURS = 7;
RWStructuredBuffer<uint> Out;
[numthreads(1, 1, 1)] void NothingCS() { Out[0] = 1; }
technique11 Nothing { pass P0 { SetComputeShader(CompileShader(cs_5_0, NothingCS())); } }
)";

class DeformContextSemanticsTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(m_effect->CreateFromSource("slots.fx", kSlotEffect, std::strlen(kSlotEffect), nullptr, nullptr, 0))
            << m_effect->GetErrorText();
        const uint32_t zeros[16] = {};
        for (D3D11::StructuredBuffer*& buffer : m_buffers) {
            buffer = new D3D11::StructuredBuffer();
            ASSERT_TRUE(buffer->Create(4, 16, false, false, zeros));
        }
    }
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            if (buffer)
                buffer->Release();
        if (m_effect)
            m_effect->Release();
        FwdGpuTest::TearDown();
    }

    void Apply() { Fwd::RenderContext::ApplyStandardSemantics(m_context, m_effect->GetSemanticBindings()); }

    // The buffer bound under a semantic: the index of the test buffer whose view it is,
    // -1 for none, -2 for a view not made here.
    int Bound(const char* semantic) const
    {
        D3D11::ShaderParam* param = m_effect->GetParameterBySemantic(semantic);
        EXPECT_NE(param, nullptr) << semantic;
        if (!param)
            return -3;
        const auto* view = param->GetVariable()->AsShaderResource()->GetResource();
        if (!view)
            return -1;
        for (int i = 0; i < kBuffers; ++i)
            if (m_buffers[i]->GetShaderView() == view)
                return i;
        return -2;
    }
    int32_t Value(const char* semantic) const
    {
        int32_t value = -100;
        D3D11::ShaderParam* param = m_effect->GetParameterBySemantic(semantic);
        EXPECT_NE(param, nullptr) << semantic;
        if (param) {
            EXPECT_TRUE(param->GetVariable()->GetRawValue(&value, 0, 4)) << semantic;
        }
        return value;
    }
    // Every name of a slot binds the same buffer.
    void ExpectSlot(std::initializer_list<const char*> names, int expected)
    {
        for (const char* name : names)
            EXPECT_EQ(Bound(name), expected) << name;
    }

    static constexpr int kBuffers = 16;
    Fwd::BaseShader* m_effect = nullptr;
    D3D11::StructuredBuffer* m_buffers[kBuffers] = {};
    Fwd::RenderContext m_context;
};

TEST_F(DeformContextSemanticsTest, SlotsFallbacksAndHasValues)
{
    Fwd::ObjectDeformContext& g = m_context.m_objectDeformContext;
    const auto positions = {"DEFORMEDVERTEXBUFFER", "OBJECTVERTEXBUFFER", "OBJECTPOSITIONBUFFER"};
    const auto previous = {"PREVIOUSDEFORMEDVERTEXBUFFER", "PREVIOUSOBJECTVERTEXBUFFER", "PREVIOUSOBJECTPOSITIONBUFFER"};
    const auto source = {"UNDEFORMEDVERTEXBUFFER", "OBJECTUNDEFORMEDVERTEXBUFFER", "OBJECTUNDEFORMEDPOSITIONBUFFER"};
    const auto normals = {"DEFORMEDNORMALBUFFER", "OBJECTNORMALBUFFER"};
    const auto vertexNormals = {"DEFORMEDVERTEXNORMALBUFFER", "OBJECTVERTEXNORMALBUFFER"};
    const auto uvs = {"DEFORMEDUVBUFFER", "OBJECTUVBUFFER"};
    const auto diffuseUVs = {"DEFORMEDDIFFUSEUVBUFFER", "OBJECTDIFFUSEUVBUFFER"};
    const auto vertexUVs = {"DEFORMEDVERTEXUVBUFFER", "OBJECTVERTEXUVBUFFER"};
    const auto colours = {"DEFORMEDCOLOURBUFFER", "OBJECTCOLOURBUFFER"};
    const auto indexColours = {"DEFORMEDINDEXCOLOURBUFFER", "OBJECTINDEXCOLOURBUFFER"};

    // Only the positions, the corner normals and UV set 0: every fallback shows.
    g.m_objectPositionBuffer = m_buffers[0];
    g.m_indexedNormalBuffer = m_buffers[3];
    g.m_indexedUVBuffers[0] = m_buffers[5];
    m_context.m_drawState.m_uvChannel = 2;        // set 2 is empty
    m_context.m_drawState.m_diffuseUVChannel = 9; // limited to 3, also empty
    Apply();
    ExpectSlot(positions, 0);
    ExpectSlot(previous, 0);
    ExpectSlot(source, 0);
    ExpectSlot(normals, 3);
    ExpectSlot(vertexNormals, 3);
    ExpectSlot(uvs, 5);
    ExpectSlot(diffuseUVs, 5);
    ExpectSlot(vertexUVs, 5);
    ExpectSlot(colours, -1);
    ExpectSlot(indexColours, -1);
    ExpectSlot({"OBJECTINDEXBUFFER"}, -1);
    for (const char* has : {"OBJECTUSEPERINDEXCOLOURS", "OBJECTHASINDEXBUFFER", "OBJECTLINESHASINDEXBUFFER",
                            "OBJECTHASVERTEXNORMALS", "OBJECTHASVERTEXUVS", "OBJECTHASVERTEXCOLOURS"})
        EXPECT_EQ(Value(has), 0) << has;

    // Every slot filled.
    g.m_previousPositionBuffer = m_buffers[1];
    g.m_sourcePositionBuffer = m_buffers[2];
    g.m_vertexNormalBuffer = m_buffers[4];
    g.m_indexedUVBuffers[2] = m_buffers[6];
    g.m_indexedUVBuffers[3] = m_buffers[7];
    g.m_vertexUVBuffer = m_buffers[8];
    g.m_indexedTangentBuffer = m_buffers[9];
    g.m_vertexColourBuffer = m_buffers[10];
    g.m_indexColourBuffer = m_buffers[11];
    g.m_bakeColourBuffer = m_buffers[12];
    g.m_indexBuffer = m_buffers[13];
    g.m_wingedEdgeBuffer = m_buffers[14];
    g.m_linesHaveIndexBuffer = 1;
    g.m_hasVertexNormals = 1;
    g.m_hasVertexUVs = 1;
    Apply();
    ExpectSlot(previous, 1);
    ExpectSlot(source, 2);
    ExpectSlot(vertexNormals, 4);
    ExpectSlot(uvs, 6);
    ExpectSlot(diffuseUVs, 7);
    ExpectSlot(vertexUVs, 8);
    ExpectSlot({"DEFORMEDTANGENTBUFFER", "OBJECTTANGENTBUFFER"}, 9);
    ExpectSlot(colours, 10);
    ExpectSlot(indexColours, 11);
    ExpectSlot({"DEFORMEDBAKECOLOURBUFFER", "OBJECTBAKECOLOURBUFFER"}, 12);
    ExpectSlot({"OBJECTINDEXBUFFER"}, 13);
    ExpectSlot({"OBJECTWINGEDEDGEBUFFER"}, 14);
    for (const char* has : {"OBJECTUSEPERINDEXCOLOURS", "OBJECTHASINDEXBUFFER", "OBJECTLINESHASINDEXBUFFER",
                            "OBJECTHASVERTEXNORMALS", "OBJECTHASVERTEXUVS", "OBJECTHASVERTEXCOLOURS"})
        EXPECT_EQ(Value(has), 1) << has;

    // The lines' index switch needs the index list; per-index colours alone count as
    // vertex colours.
    g.m_indexBuffer = nullptr;
    g.m_vertexColourBuffer = nullptr;
    Apply();
    EXPECT_EQ(Value("OBJECTLINESHASINDEXBUFFER"), 0);
    EXPECT_EQ(Value("OBJECTHASVERTEXCOLOURS"), 1);
    g.m_indexColourBuffer = nullptr;
    Apply();
    EXPECT_EQ(Value("OBJECTHASVERTEXCOLOURS"), 0);
    EXPECT_EQ(Value("OBJECTUSEPERINDEXCOLOURS"), 0);
}

} // namespace ObjectDeformContextTests
