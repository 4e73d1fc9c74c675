// Compiling the fixture effects that use every construct the built-in effects need, and what
// the shader payloads carry for the GPU layer: valid GLSL, slot-to-binding tables, stage
// interfaces by semantic, image formats, counters, tessellation modes.
#include "FxTestSupport.h"

#include "platform/fx/HlslFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orvane;
using Fx::ShaderStage;

namespace {

struct Compiled {
    Fx::EffectReflection effect;
    std::string errors;
    bool ok = false;
};

Compiled CompileFixture(const std::string& name)
{
    Compiled c;
    c.ok = Orvane::Test::CompileAndLoad(name, Orvane::Test::FxFixture(name), c.effect, c.errors);
    return c;
}

const Fx::EffectShader& PassShader(const Fx::EffectReflection& e, const std::string& technique, size_t pass,
                                   ShaderStage stage)
{
    const Fx::EffectTechnique* t = Orvane::Test::FindTechnique(e, technique);
    EXPECT_NE(t, nullptr) << technique;
    const int32_t index = t->passes.at(pass).shaders[static_cast<int>(stage)];
    EXPECT_GE(index, 0) << technique << " has no " << Fx::ShaderStageName(stage);
    return e.shaders.at(static_cast<size_t>(std::max(index, 0)));
}

const Fx::SignatureElement* FindElement(const std::vector<Fx::SignatureElement>& list, const std::string& name,
                                        uint32_t index)
{
    for (const Fx::SignatureElement& e : list)
        if (e.semanticName == name && e.semanticIndex == index)
            return &e;
    return nullptr;
}

} // namespace

TEST(EffectCompile, FixturesCompileToValidGlsl)
{
    for (const char* name : {"drawcontext.fx", "quad.fx", "compute.fx", "layered.fx", "tessellation.fx", "reflection.fx"}) {
        SCOPED_TRACE(name);
        const Compiled c = CompileFixture(name);
        ASSERT_TRUE(c.ok) << c.errors;
        ASSERT_FALSE(c.effect.shaders.empty());
        for (const Fx::EffectShader& s : c.effect.shaders) {
            SCOPED_TRACE(s.payload.entryPoint);
            std::string log;
            EXPECT_TRUE(Fx::Detail::CheckGlsl(s.payload.stage, s.payload.glsl, log)) << log << "\n" << s.payload.glsl;
            // Clip space and fragment origin stay the platform's: no fix-ups, no second flip.
            EXPECT_EQ(s.payload.glsl.find("origin_upper_left"), std::string::npos);
            EXPECT_EQ(s.payload.glsl.find("gl_Position.y = -"), std::string::npos);
            EXPECT_EQ(s.payload.glsl.find("gl_BaseInstance"), std::string::npos);
            EXPECT_FALSE(s.spirv.empty());
        }
    }
}

TEST(EffectCompile, TexturesAndSamplersBecomeUnitsWithTheirSlots)
{
    const Compiled c = CompileFixture("drawcontext.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& ps = PassShader(c.effect, "RenderTexturedTrianglesAlpha", 0, ShaderStage::Pixel);
    ASSERT_EQ(ps.payload.textures.size(), 2u);
    // Both textures read through the sampler at s0; slots in declaration order.
    EXPECT_EQ(ps.payload.textures[0].textureSlot, 0u);
    EXPECT_EQ(ps.payload.textures[1].textureSlot, 1u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ps.payload.textures[i].glUnit, i);
        EXPECT_EQ(ps.payload.textures[i].samplerSlot, 0);
        EXPECT_EQ(ps.payload.textures[i].dimension, Fx::ResourceDimension::Texture2D);
        EXPECT_NE(ps.payload.glsl.find(ps.payload.textures[i].glslName), std::string::npos);
    }
    ASSERT_EQ(ps.payload.constantBuffers.size(), 1u);
    EXPECT_EQ(ps.payload.constantBuffers[0].slot, 0u);
    EXPECT_NE(ps.payload.glsl.find(ps.payload.constantBuffers[0].glslName), std::string::npos);

    // The resource table says which variable feeds which slot.
    auto uses = [&](Fx::SlotClass cls, const std::string& variable) {
        for (const Fx::ShaderResourceUse& u : ps.resources)
            if (u.slotClass == cls && cls != Fx::SlotClass::ConstantBuffer && c.effect.variables[u.index].name == variable)
                return static_cast<int>(u.slot);
        return -1;
    };
    EXPECT_EQ(uses(Fx::SlotClass::ShaderResource, "DrawTexture"), 0);
    EXPECT_EQ(uses(Fx::SlotClass::ShaderResource, "AlphaDrawTexture"), 1);
    EXPECT_EQ(uses(Fx::SlotClass::Sampler, "LinearClamp"), 0);

    // Load without a sampler: the unit gets no sampler slot (point sampling).
    const Compiled compute = CompileFixture("compute.fx");
    ASSERT_TRUE(compute.ok) << compute.errors;
    const Fx::EffectShader& mip = PassShader(compute.effect, "GenerateMipBoxFilter", 0, ShaderStage::Compute);
    ASSERT_EQ(mip.payload.textures.size(), 1u);
    EXPECT_EQ(mip.payload.textures[0].samplerSlot, -1);
    EXPECT_EQ(mip.payload.threadGroupSize[0], 8u);
    EXPECT_EQ(mip.payload.threadGroupSize[1], 8u);
    EXPECT_EQ(mip.payload.threadGroupSize[2], 1u);
}

TEST(EffectCompile, WriteOnlyImagesLoseTheirFormatReadOrAtomicOnesKeepIt)
{
    const Compiled c = CompileFixture("compute.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& mip = PassShader(c.effect, "GenerateMipBoxFilter", 0, ShaderStage::Compute);
    ASSERT_EQ(mip.payload.images.size(), 1u);
    EXPECT_EQ(mip.payload.images[0].format, 0u);
    EXPECT_FALSE(mip.payload.images[0].readable);
    EXPECT_NE(mip.payload.glsl.find("writeonly image2D " + mip.payload.images[0].glslName), std::string::npos)
        << mip.payload.glsl;

    // RWBuffer<uint> written only: a formatless image buffer.
    const Fx::EffectShader& dispatch = PassShader(c.effect, "GenerateDispatch", 0, ShaderStage::Compute);
    ASSERT_EQ(dispatch.payload.images.size(), 1u);
    EXPECT_EQ(dispatch.payload.images[0].dimension, Fx::ResourceDimension::Buffer);
    EXPECT_EQ(dispatch.payload.images[0].format, 0u);

    // The atomically used histogram keeps R32_UINT and its explicit register u5.
    const Fx::EffectShader& append = PassShader(c.effect, "AppendItemsTechnique", 0, ShaderStage::Compute);
    ASSERT_EQ(append.payload.images.size(), 1u);
    EXPECT_EQ(append.payload.images[0].slot, 5u);
    EXPECT_EQ(append.payload.images[0].format, 42u);
    EXPECT_TRUE(append.payload.images[0].readable);

    // A written and a read image sharing one type: only the written one loses its format.
    const std::string source = R"(
        RWTexture2D<float4> Written;
        RWTexture2D<float4> ReadBack;
        [numthreads(4, 4, 1)] void CS(uint3 id : SV_DispatchThreadID)
        {
            Written[id.xy] = float4(1, 0, 0, 1);
            ReadBack[id.xy] = ReadBack[id.xy] * 2;
        }
        technique11 T { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } })";
    Fx::EffectReflection e;
    std::string errors;
    ASSERT_TRUE(Orvane::Test::CompileAndLoad("shared.fx", source, e, errors)) << errors;
    const Fx::ShaderPayload& p = e.shaders.at(0).payload;
    ASSERT_EQ(p.images.size(), 2u);
    EXPECT_EQ(p.images[0].format, 0u);
    EXPECT_FALSE(p.images[0].readable);
    EXPECT_EQ(p.images[1].format, 2u); // R32G32B32A32_FLOAT
    EXPECT_TRUE(p.images[1].readable);
    std::string log;
    EXPECT_TRUE(Fx::Detail::CheckGlsl(ShaderStage::Compute, p.glsl, log)) << log << p.glsl;
}

TEST(EffectCompile, BuffersCarrySlotsStridesAndCounters)
{
    const Compiled c = CompileFixture("compute.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& append = PassShader(c.effect, "AppendItemsTechnique", 0, ShaderStage::Compute);
    ASSERT_EQ(append.payload.buffers.size(), 1u);
    const Fx::BufferBinding& b = append.payload.buffers[0];
    EXPECT_EQ(b.slotClass, Fx::SlotClass::UnorderedAccess);
    EXPECT_EQ(b.slot, 0u);
    EXPECT_EQ(b.stride, 16u);
    EXPECT_EQ(b.glBinding, 0u);
    EXPECT_EQ(b.counterGlBinding, 1);
    EXPECT_NE(append.payload.glsl.find(b.glslName), std::string::npos);
    EXPECT_NE(append.payload.glsl.find(b.counterGlslName), std::string::npos);

    const Fx::EffectShader& raw = PassShader(c.effect, "GenerateDispatchRaw", 0, ShaderStage::Compute);
    ASSERT_EQ(raw.payload.buffers.size(), 1u);
    EXPECT_TRUE(raw.payload.buffers[0].raw);
    EXPECT_EQ(raw.payload.buffers[0].slotClass, Fx::SlotClass::ShaderResource);
    EXPECT_EQ(raw.payload.buffers[0].counterGlBinding, -1);

    const Compiled quad = CompileFixture("quad.fx");
    ASSERT_TRUE(quad.ok) << quad.errors;
    const Fx::EffectShader& text = PassShader(quad.effect, "RenderTextTransformed", 0, ShaderStage::Vertex);
    ASSERT_EQ(text.payload.buffers.size(), 1u);
    EXPECT_EQ(text.payload.buffers[0].stride, 48u);
    EXPECT_TRUE(text.payload.inputs.empty()); // vertex-less: nothing for an input layout
}

TEST(EffectCompile, StageInterfacesMeetBySemantic)
{
    // The pixel shader declares its inputs in another order than the vertex shader.
    const std::string source = R"(
        struct VSOut { float4 pos : SV_Position; float4 colour : COLOR0; float2 uv : TEXCOORD0; float3 n : NORMAL; };
        VSOut VS(float3 p : POSITION, float3 n : NORMAL, float4x4 world : WORLD, uint id : SV_VertexID)
        {
            VSOut o;
            o.pos = mul(float4(p, 1), world);
            o.colour = 1;
            o.uv = float2(id, 0);
            o.n = n;
            return o;
        }
        float4 PS(float3 n : NORMAL, float2 uv : TEXCOORD0, float4 colour : COLOR0) : SV_Target
        {
            return colour * float4(n, uv.x);
        }
        technique11 T { pass P {
            SetVertexShader(CompileShader(vs_5_0, VS()));
            SetPixelShader(CompileShader(ps_5_0, PS())); } })";
    Fx::EffectReflection e;
    std::string errors;
    ASSERT_TRUE(Orvane::Test::CompileAndLoad("interface.fx", source, e, errors)) << errors;
    const Fx::ShaderPayload& vs = PassShader(e, "T", 0, ShaderStage::Vertex).payload;
    const Fx::ShaderPayload& ps = PassShader(e, "T", 0, ShaderStage::Pixel).payload;
    for (const auto& [name, index] : {std::pair<std::string, uint32_t>{"COLOR", 0}, {"TEXCOORD", 0}, {"NORMAL", 0}}) {
        SCOPED_TRACE(name);
        const Fx::SignatureElement* out = FindElement(vs.outputs, name, index);
        const Fx::SignatureElement* in = FindElement(ps.inputs, name, index);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(out->location, in->location);
    }
    // Vertex inputs keyed for input layouts: a matrix takes four rows WORLD0..3.
    ASSERT_NE(FindElement(vs.inputs, "POSITION", 0), nullptr);
    ASSERT_NE(FindElement(vs.inputs, "NORMAL", 0), nullptr);
    const Fx::SignatureElement* world0 = FindElement(vs.inputs, "WORLD", 0);
    const Fx::SignatureElement* world3 = FindElement(vs.inputs, "WORLD", 3);
    ASSERT_NE(world0, nullptr);
    ASSERT_NE(world3, nullptr);
    EXPECT_EQ(world3->location, world0->location + 3);
    EXPECT_EQ(world0->componentCount, 4);
    EXPECT_EQ(FindElement(vs.inputs, "SV_VERTEXID", 0), nullptr); // system values are not in the layout
    EXPECT_EQ(FindElement(vs.inputs, "POSITION", 0)->componentCount, 3);

    // The pass carries the vertex shader's input signature as bytes.
    std::vector<Fx::SignatureElement> signature;
    const std::vector<uint8_t>& bytes = e.techniques[0].passes[0].inputSignature;
    ASSERT_TRUE(Fx::DecodeInputSignature(bytes.data(), bytes.size(), signature));
    EXPECT_EQ(signature, vs.inputs);
}

TEST(EffectCompile, NarrowerInputsAreDeclaredAsWideAsTheOutputTheyMeet)
{
    // GL matches interface variables by whole type; HLSL lets a stage read fewer components.
    const std::string source = R"(
        struct VSOut { float4 pos : SV_Position; float4 uv : TEXCOORD0; float4 extra : TEXCOORD1; };
        VSOut VS(uint id : SV_VertexID) { VSOut o; o.pos = 0; o.uv = id; o.extra = 1; return o; }
        struct GSIn { float4 pos : SV_Position; float2 uv : TEXCOORD0; float extra : TEXCOORD1; };
        struct GSOut { float4 pos : SV_Position; float4 uv : TEXCOORD0; };
        [maxvertexcount(3)] void GS(triangle GSIn v[3], inout TriangleStream<GSOut> s)
        {
            for (int i = 0; i < 3; ++i) { GSOut o; o.pos = v[i].pos; o.uv = float4(v[i].uv, v[i].extra, 1); s.Append(o); }
        }
        float4 PS(float4 pos : SV_Position, float3 uv : TEXCOORD0) : SV_Target { return float4(uv, 1); }
        technique11 T { pass P {
            SetVertexShader(CompileShader(vs_5_0, VS()));
            SetGeometryShader(CompileShader(gs_5_0, GS()));
            SetPixelShader(CompileShader(ps_5_0, PS())); } })";
    Fx::EffectReflection e;
    std::string errors;
    ASSERT_TRUE(Orvane::Test::CompileAndLoad("widen.fx", source, e, errors)) << errors;
    const Fx::ShaderPayload& gs = PassShader(e, "T", 0, ShaderStage::Geometry).payload;
    const Fx::ShaderPayload& ps = PassShader(e, "T", 0, ShaderStage::Pixel).payload;
    EXPECT_NE(gs.glsl.find("in vec4 gs_in_TEXCOORD0_w[3];"), std::string::npos) << gs.glsl;
    EXPECT_NE(gs.glsl.find("gs_in_TEXCOORD0_w[0].xy"), std::string::npos) << gs.glsl;
    EXPECT_NE(gs.glsl.find("in vec4 gs_in_TEXCOORD1_w[3];"), std::string::npos) << gs.glsl;
    EXPECT_NE(gs.glsl.find("gs_in_TEXCOORD1_w[2].x"), std::string::npos) << gs.glsl;
    EXPECT_NE(ps.glsl.find("in vec4 ps_in_TEXCOORD0_w;"), std::string::npos) << ps.glsl;
    EXPECT_NE(ps.glsl.find("ps_in_TEXCOORD0_w.xyz"), std::string::npos) << ps.glsl;
    for (const Fx::ShaderPayload* p : {&gs, &ps}) {
        std::string log;
        EXPECT_TRUE(Fx::Detail::CheckGlsl(p->stage, p->glsl, log)) << log << p->glsl;
    }
    // The signature keeps what the source declared.
    EXPECT_EQ(FindElement(ps.inputs, "TEXCOORD", 0)->componentCount, 3);
}

TEST(EffectCompile, GeometryShaderSlicesAndMultisampleLoad)
{
    const Compiled c = CompileFixture("layered.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& gs = PassShader(c.effect, "RenderToSlices", 0, ShaderStage::Geometry);
    EXPECT_NE(gs.payload.glsl.find("gl_Layer"), std::string::npos);
    const Fx::EffectShader& vs = PassShader(c.effect, "RenderToSlices", 0, ShaderStage::Vertex);
    const Fx::SignatureElement* out = FindElement(vs.payload.outputs, "INSTANCE", 0);
    const Fx::SignatureElement* in = FindElement(gs.payload.inputs, "INSTANCE", 0);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(out->location, in->location);
    EXPECT_EQ(in->componentType, Fx::ComponentType::UInt32);

    // Both passes and the shader variable share one compiled pixel shader.
    const Fx::EffectTechnique* t = Orvane::Test::FindTechnique(c.effect, "RenderToSlices");
    const int32_t shared = Orvane::Test::FindVariable(c.effect, "SharedSlicePS")->shader;
    EXPECT_EQ(t->passes[0].shaders[4], shared);
    EXPECT_EQ(t->passes[1].shaders[4], shared);
    EXPECT_EQ(Orvane::Test::FindVariable(c.effect, "SharedSlicePS")->type.type, Fx::VariableType::PixelShader);

    const Fx::EffectShader& resolve = PassShader(c.effect, "ReadSamples", 0, ShaderStage::Pixel);
    ASSERT_EQ(resolve.payload.textures.size(), 1u);
    EXPECT_EQ(resolve.payload.textures[0].dimension, Fx::ResourceDimension::Texture2DMS);
    EXPECT_EQ(resolve.payload.textures[0].samplerSlot, -1);
    EXPECT_NE(resolve.payload.glsl.find("sampler2DMS"), std::string::npos);
}

TEST(EffectCompile, CompileShaderArgumentsFillUniformParameters)
{
    const Compiled c = CompileFixture("layered.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& flipped = PassShader(c.effect, "Modes", 0, ShaderStage::Pixel);
    const Fx::EffectShader& straight = PassShader(c.effect, "Modes", 1, ShaderStage::Pixel);
    EXPECT_NE(&flipped, &straight);
    EXPECT_EQ(flipped.payload.entryPoint, "ModePS");
    EXPECT_NE(flipped.payload.glsl, straight.payload.glsl);
    // The literals reach the code; nothing becomes a constant-buffer member.
    EXPECT_TRUE(flipped.payload.constantBuffers.empty());
}

TEST(EffectCompile, DomainStageTakesSpacingAndOrderFromTheHullShader)
{
    const Compiled c = CompileFixture("tessellation.fx");
    ASSERT_TRUE(c.ok) << c.errors;
    const Fx::EffectShader& ds = PassShader(c.effect, "Tessellate", 0, ShaderStage::Domain);
    EXPECT_NE(ds.payload.glsl.find("fractional_even_spacing"), std::string::npos) << ds.payload.glsl;
    EXPECT_NE(ds.payload.glsl.find("cw"), std::string::npos);
    EXPECT_NE(ds.payload.glsl.find("triangles"), std::string::npos);
    const Fx::EffectShader& hs = PassShader(c.effect, "Tessellate", 0, ShaderStage::Hull);
    EXPECT_NE(hs.payload.glsl.find("vertices = 3"), std::string::npos);
    // Per-vertex and patch-constant interfaces meet by semantic.
    EXPECT_EQ(FindElement(hs.payload.outputs, "CENTRE", 0)->location, FindElement(ds.payload.inputs, "CENTRE", 0)->location);
    EXPECT_TRUE(FindElement(ds.payload.inputs, "CENTRE", 0)->perPatch);
    EXPECT_EQ(FindElement(hs.payload.outputs, "POSITION", 0)->location,
              FindElement(ds.payload.inputs, "POSITION", 0)->location);
    const Fx::EffectShader& vs = PassShader(c.effect, "Tessellate", 0, ShaderStage::Vertex);
    EXPECT_EQ(FindElement(vs.payload.outputs, "POSITION", 0)->location,
              FindElement(hs.payload.inputs, "POSITION", 0)->location);
}

TEST(EffectCompile, ComputeAndDrawEntriesShareOneSource)
{
    // Each entry is compiled from the whole text: compute-only declarations (groupshared,
    // barriers) must not break the pixel shader, nor pixel-only intrinsics the compute shader.
    const std::string source = R"(
        groupshared float Cache[64];
        RWStructuredBuffer<float> Out;
        RWStructuredBuffer<uint> Counter;
        Texture2D Tex;
        SamplerState S;
        [numthreads(64, 1, 1)] void CS(uint3 id : SV_DispatchThreadID, uint gi : SV_GroupIndex)
        {
            Cache[gi] = id.x;
            GroupMemoryBarrierWithGroupSync();
            InterlockedAdd(Counter[0], 1);
            Out[id.x] = Cache[63 - gi] + Tex.SampleLevel(S, float2(0, 0), 0).x;
        }
        float4 PS(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target
        {
            clip(uv.x - 0.5);
            if (uv.y > 0.9)
                discard;
            return Tex.Sample(S, uv) * ddx(uv.x) * fwidth(uv.y);
        }
        float4 VS(float4 p : POSITION, inout float2 uv : TEXCOORD0) : SV_Position { return p; }
        technique11 Compute { pass P { SetComputeShader(CompileShader(cs_5_0, CS())); } }
        technique11 Draw { pass P {
            SetVertexShader(CompileShader(vs_5_0, VS()));
            SetPixelShader(CompileShader(ps_5_0, PS())); } })";
    Fx::EffectReflection e;
    std::string errors;
    ASSERT_TRUE(Orvane::Test::CompileAndLoad("mixed.fx", source, e, errors)) << errors;
    ASSERT_EQ(e.shaders.size(), 3u);
    for (const Fx::EffectShader& s : e.shaders) {
        std::string log;
        EXPECT_TRUE(Fx::Detail::CheckGlsl(s.payload.stage, s.payload.glsl, log)) << log << s.payload.glsl;
    }
    const Fx::ShaderPayload& cs = PassShader(e, "Compute", 0, ShaderStage::Compute).payload;
    EXPECT_NE(cs.glsl.find("shared float"), std::string::npos);
    EXPECT_EQ(cs.buffers.size(), 2u);
    EXPECT_EQ(PassShader(e, "Draw", 0, ShaderStage::Pixel).payload.glsl.find("shared float"), std::string::npos);
}
