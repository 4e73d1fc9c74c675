// Conformance of the run-time effect: values set on variables reach the shaders (constant
// buffer layouts, matrix packing, arrays, conversions), samplers and blend states from bodies
// and their run-time replacements, compute output with append counters and typed images,
// and the descriptions and annotations callers read.
#include "EffectRuntimeFixture.h"

#include "LogCapture.h"

#include <cmath>

namespace Orvane::Test {

using namespace Gpu;

namespace {

// Clip-space quad: pixels of the target all covered.
std::string ColourEffect()
{
    return std::string(QuadVertexSource()) + R"(
cbuffer Colours
{
    float4 Colour = float4(1, 0, 0, 1);
};

float4 ColourPS() : SV_Target { return Colour; }

BlendState Additive
{
    BlendEnable[0] = TRUE;
    SrcBlend = ONE;
    DestBlend = ONE;
};

technique11 Draw
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ColourPS()));
    }
}

technique11 DrawAdditive
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, QuadVS()));
        SetPixelShader(CompileShader(ps_5_0, ColourPS()));
        SetBlendState(Additive, float4(0, 0, 0, 0), 0xFFFFFFFF);
    }
}
)";
}

uint8_t Unorm8(float v)
{
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

} // namespace

TEST_F(EffectRuntimeTest, ConstantBufferColourAndItsDefault)
{
    Fx::Effect* effect = Load("colour.fx", ColourEffect());
    ASSERT_NE(effect, nullptr);
    Target target = MakeTarget(16, 16);
    SetTarget(target);
    Clear(target, 0, 0, 0, 0);

    DrawQuad(effect, "Draw");
    Image image = Read(target.texture);
    EXPECT_EQ(image.At(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255})) << "the default float4(1,0,0,1)";

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_TRUE(effect->GetVariableByName("Colour")->AsVector()->SetFloatVector(green));
    DrawQuad(effect, "Draw");
    image = Read(target.texture);
    EXPECT_EQ(image.At(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(image.At(15, 15), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

TEST_F(EffectRuntimeTest, MatricesMatchTheCpuProductInBothPackings)
{
    Fx::Effect* effect = Load("matrix.fx", R"(
row_major float4x4 RowMatrix;
column_major float4x4 ColumnMatrix;
float4x4 DefaultMatrix;
float3 Point;
RWStructuredBuffer<float4> Output : register(u0);

[numthreads(1, 1, 1)]
void MulCS()
{
    Output[0] = mul(float4(Point, 1), RowMatrix);
    Output[1] = mul(float4(Point, 1), ColumnMatrix);
    Output[2] = mul(float4(Point, 1), DefaultMatrix);
}

technique11 Mul { pass P0 { SetComputeShader(CompileShader(cs_5_0, MulCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    // Non-symmetric, with a translation in the fourth row.
    const float m[16] = {1, 2, 3, 0, -4, 5, 6, 0, 7, -8, 9, 0, 10, 20, 30, 1};
    const float p[3] = {0.5f, -1.5f, 2.0f};
    float expected[4] = {};
    const float v[4] = {p[0], p[1], p[2], 1.0f};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            expected[c] += v[r] * m[4 * r + c];

    for (const char* name : {"RowMatrix", "ColumnMatrix", "DefaultMatrix"})
        EXPECT_TRUE(effect->GetVariableByName(name)->AsMatrix()->SetMatrix(m)) << name;
    EXPECT_TRUE(effect->GetVariableByName("Point")->AsVector()->IsValid());
    const float p4[4] = {p[0], p[1], p[2], 99.0f};
    EXPECT_TRUE(effect->GetVariableByName("Point")->AsVector()->SetFloatVector(p4));
    Buffer* buffer = nullptr;
    UnorderedAccessView* uav = OutputBuffer(3, 16, &buffer);
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(uav);
    Dispatch(effect, "Mul");
    const std::vector<float> out = ReadBuffer<float>(buffer);
    ASSERT_EQ(out.size(), 12u);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(out[4 * row + c], expected[c]) << "result " << row << " component " << c;

    float back[16] = {};
    EXPECT_TRUE(effect->GetVariableByName("ColumnMatrix")->AsMatrix()->GetMatrix(back));
    EXPECT_EQ(std::memcmp(back, m, sizeof(m)), 0);
}

TEST_F(EffectRuntimeTest, ArraysAndRawValuesAreRefusedPastTheirEnd)
{
    Fx::Effect* effect = Load("array.fx", R"(
float a[4];
float2 b;
float3 c;
float d;
RWStructuredBuffer<float4> Output : register(u0);

[numthreads(1, 1, 1)]
void ReadCS()
{
    Output[0] = float4(a[0], a[1], a[2], a[3]);
    Output[1] = float4(b, d, 0);
    Output[2] = float4(c, 0);
}

technique11 Read { pass P0 { SetComputeShader(CompileShader(cs_5_0, ReadCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    Fx::Variable* a = effect->GetVariableByName("a");
    EXPECT_EQ(a->GetTypeDesc().hlslStride, 16u);
    const float four[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(a->AsScalar()->SetFloatArray(four, 0, 4));
    const float other[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(a->AsScalar()->SetFloatArray(other, 0, 5)) << "five values into four elements";
    EXPECT_FALSE(a->AsScalar()->SetFloatArray(other, 3, 2)) << "past the last element from an offset";
    const uint32_t size = a->GetTypeDesc().hlslSize;
    EXPECT_EQ(size, 52u);
    std::vector<uint8_t> raw(size + 1, 0xFF);
    EXPECT_FALSE(a->SetRawValue(raw.data(), 0, size + 1)) << "one byte too long";
    EXPECT_FALSE(a->SetRawValue(raw.data(), 1, size));

    // Packing: b at 16, d right after it at 24, c in the next register.
    const float b[4] = {6, 7, 0, 0};
    const float c[4] = {10, 11, 12, 0};
    EXPECT_TRUE(effect->GetVariableByName("b")->AsVector()->SetFloatVector(b));
    EXPECT_TRUE(effect->GetVariableByName("c")->AsVector()->SetFloatVector(c));
    EXPECT_TRUE(effect->GetVariableByName("d")->AsScalar()->SetFloat(8));

    Buffer* buffer = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(OutputBuffer(3, 16, &buffer));
    Dispatch(effect, "Read");
    const std::vector<float> out = ReadBuffer<float>(buffer);
    const std::vector<float> expected = {1, 2, 3, 4, 6, 7, 8, 0, 10, 11, 12, 0};
    EXPECT_EQ(out, expected);
}

TEST_F(EffectRuntimeTest, ScalarSettersConvertAndWrongKindsWriteNothing)
{
    Fx::Effect* effect = Load("convert.fx", R"(
float F;
int I;
int J;
uint U;
bool B;
float4 V = float4(5, 6, 7, 8);
RWStructuredBuffer<uint4> Output : register(u0);

[numthreads(1, 1, 1)]
void ReadCS()
{
    Output[0] = uint4(asuint(F), asuint(I), asuint(J), U);
    Output[1] = uint4(B ? 1 : 0, asuint(V.x), asuint(V.w), 0);
}

technique11 Read { pass P0 { SetComputeShader(CompileShader(cs_5_0, ReadCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    Fx::Variable* f = effect->GetVariableByName("F");
    EXPECT_TRUE(f->AsScalar()->SetInt(7));
    EXPECT_TRUE(effect->GetVariableByName("I")->AsScalar()->SetFloat(-3.75f));
    EXPECT_TRUE(effect->GetVariableByName("J")->AsScalar()->SetUInt(4294967295u));
    EXPECT_TRUE(effect->GetVariableByName("U")->AsScalar()->SetFloat(42.9f));
    EXPECT_TRUE(effect->GetVariableByName("B")->AsScalar()->SetFloat(0.5f));

    // Wrong kinds: invalid interfaces that change nothing, and log nothing.
    LogCapture capture;
    Fx::Variable* v = effect->GetVariableByName("V");
    EXPECT_FALSE(f->AsVector()->IsValid());
    EXPECT_FALSE(f->AsMatrix()->IsValid());
    EXPECT_FALSE(f->AsShaderResource()->IsValid());
    const float four[4] = {1, 2, 3, 4};
    EXPECT_FALSE(f->AsVector()->SetFloatVector(four));
    EXPECT_FALSE(v->AsScalar()->IsValid());
    EXPECT_FALSE(v->AsScalar()->SetFloat(100.0f));
    EXPECT_FALSE(v->AsMatrix()->SetMatrix(four));
    EXPECT_FALSE(effect->GetVariableByName("Output")->AsScalar()->SetFloat(1.0f));
    EXPECT_FALSE(effect->GetVariableByName("NoSuchVariable")->IsValid());
    EXPECT_FALSE(effect->GetVariableByName("NoSuchVariable")->AsScalar()->SetFloat(1.0f));
    EXPECT_TRUE(capture.Records().empty());

    Buffer* buffer = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(OutputBuffer(2, 16, &buffer));
    Dispatch(effect, "Read");
    const std::vector<uint32_t> out = ReadBuffer<uint32_t>(buffer);
    ASSERT_EQ(out.size(), 8u);
    float value = 0;
    std::memcpy(&value, &out[0], 4);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(static_cast<int32_t>(out[1]), -3);
    EXPECT_EQ(out[2], 0xFFFFFFFFu) << "the bit pattern of -1";
    EXPECT_EQ(out[3], 42u);
    EXPECT_EQ(out[4], 1u);
    std::memcpy(&value, &out[5], 4);
    EXPECT_EQ(value, 5.0f) << "V keeps its default";
    std::memcpy(&value, &out[6], 4);
    EXPECT_EQ(value, 8.0f);
}

TEST_F(EffectRuntimeTest, SamplerBodiesAndTheirReplacement)
{
    Fx::Effect* effect = Load("samplers.fx", R"(
Texture2D<float4> Source;
SamplerState PointClamp { Filter = MIN_MAG_MIP_POINT; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearClamp { Filter = MIN_MAG_MIP_LINEAR; AddressU = CLAMP; AddressV = CLAMP; };
SamplerState LinearWrap { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
RWStructuredBuffer<float4> Output : register(u0);

[numthreads(1, 1, 1)]
void SampleCS()
{
    // u = 0.5 lies between the two texel centres; u = 0 on the left edge.
    Output[0] = Source.SampleLevel(PointClamp, float2(0.5, 0.5), 0);
    Output[1] = Source.SampleLevel(LinearClamp, float2(0.5, 0.5), 0);
    Output[2] = Source.SampleLevel(LinearClamp, float2(0.0, 0.5), 0);
    Output[3] = Source.SampleLevel(LinearWrap, float2(0.0, 0.5), 0);
}

technique11 Sample { pass P0 { SetComputeShader(CompileShader(cs_5_0, SampleCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    // Two texels: black, then white.
    const uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    SubresourceData data;
    data.pSysMem = texels;
    data.SysMemPitch = 8;
    Texture2D* texture = MakeTexture2D(desc, &data, 1);
    ShaderResourceView* view = nullptr;
    ASSERT_EQ(Dev()->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    Own(view);
    EXPECT_TRUE(effect->GetVariableByName("Source")->AsShaderResource()->SetResource(view));
    Buffer* buffer = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(OutputBuffer(4, 16, &buffer));

    auto run = [&]() {
        Dispatch(effect, "Sample");
        std::vector<float> red;
        for (size_t i = 0; i < 4; ++i)
            red.push_back(ReadBuffer<float>(buffer)[4 * i]);
        return red;
    };
    std::vector<float> red = run();
    EXPECT_EQ(red[0], 1.0f) << "point";
    EXPECT_NEAR(red[1], 0.5f, 1.0f / 128) << "linear";
    EXPECT_EQ(red[2], 0.0f) << "clamp";
    EXPECT_NEAR(red[3], 0.5f, 1.0f / 128) << "wrap";

    // A sampler set on the variable replaces the body: point becomes linear wrap.
    SamplerDesc linearWrap;
    linearWrap.Filter = FILTER_MIN_MAG_MIP_LINEAR;
    linearWrap.AddressU = linearWrap.AddressV = TEXTURE_ADDRESS_WRAP;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(Dev()->CreateSamplerState(&linearWrap, &sampler), S_OK);
    Own(sampler);
    Fx::SamplerVariable* point = effect->GetVariableByName("PointClamp")->AsSampler();
    ASSERT_TRUE(point->IsValid());
    EXPECT_TRUE(point->SetSampler(0, sampler));
    EXPECT_FALSE(point->SetSampler(1, sampler)) << "past the last element";
    EXPECT_NEAR(run()[0], 0.5f, 1.0f / 128);
    EXPECT_TRUE(point->UndoSetSampler(0));
    EXPECT_EQ(run()[0], 1.0f);
}

TEST_F(EffectRuntimeTest, UnboundTextureSamplesZero)
{
    Fx::Effect* effect = Load("unbound.fx", R"(
Texture2D<float4> Source;
SamplerState Linear { Filter = MIN_MAG_MIP_LINEAR; };
RWStructuredBuffer<float4> Output : register(u0);

[numthreads(1, 1, 1)]
void SampleCS() { Output[0] = Source.SampleLevel(Linear, float2(0.5, 0.5), 0) + Source.Load(int3(0, 0, 0)); }

technique11 Sample { pass P0 { SetComputeShader(CompileShader(cs_5_0, SampleCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    Buffer* buffer = nullptr;
    effect->GetVariableByName("Output")->AsUnorderedAccessView()->SetUnorderedAccessView(
        OutputBuffer(1, 16, &buffer, 0, 0x3F));
    Dispatch(effect, "Sample");
    EXPECT_EQ(ReadBuffer<float>(buffer), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(EffectRuntimeTest, BlendStatesOfPassesVariablesAndTheContext)
{
    Fx::Effect* effect = Load("blend.fx", ColourEffect());
    ASSERT_NE(effect, nullptr);
    Target target = MakeTarget(8, 8);
    SetTarget(target);
    const float half[4] = {0.0f, 0.5f, 0.0f, 1.0f};
    effect->GetVariableByName("Colour")->AsVector()->SetFloatVector(half);
    auto drawOver = [&](const char* technique) {
        Clear(target, 0.25f, 0, 0, 1);
        DrawQuad(effect, technique);
        return Read(target.texture).At(4, 4);
    };

    // The pass's additive blend adds to the clear colour.
    EXPECT_EQ(drawOver("DrawAdditive"), (std::array<uint8_t, 4>{Unorm8(0.25f), 128, 0, 255}));

    // Replacing the blend variable changes the next draw.
    BlendState* opaque = nullptr;
    const BlendDesc defaults;
    ASSERT_EQ(Dev()->CreateBlendState(&defaults, &opaque), S_OK);
    Own(opaque);
    Fx::BlendVariable* additive = effect->GetVariableByName("Additive")->AsBlend();
    ASSERT_TRUE(additive->IsValid());
    EXPECT_TRUE(additive->SetBlendState(0, opaque));
    EXPECT_EQ(drawOver("DrawAdditive"), (std::array<uint8_t, 4>{0, 128, 0, 255}));
    EXPECT_TRUE(additive->UndoSetBlendState(0));

    // A pass without a blend assignment keeps the context's blend state.
    EXPECT_EQ(drawOver("DrawAdditive"), (std::array<uint8_t, 4>{Unorm8(0.25f), 128, 0, 255}));
    EXPECT_EQ(drawOver("Draw"), (std::array<uint8_t, 4>{Unorm8(0.25f), 128, 0, 255})) << "still additive";
    Ctx()->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
    EXPECT_EQ(drawOver("Draw"), (std::array<uint8_t, 4>{0, 128, 0, 255}));
}

TEST_F(EffectRuntimeTest, AppendCounterAndWriteOnlyImages)
{
    Fx::Effect* effect = Load("append.fx", R"(
AppendStructuredBuffer<uint> Items : register(u0);
uint ItemCount;

[numthreads(64, 1, 1)]
void AppendCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x < ItemCount)
        Items.Append(id.x);
}

RWTexture2D<float4> Image : register(u1);
float4 Fill;

[numthreads(4, 4, 1)]
void FillCS(uint3 id : SV_DispatchThreadID) { Image[id.xy] = Fill; }

technique11 Append { pass P0 { SetComputeShader(CompileShader(cs_5_0, AppendCS())); } }
technique11 FillImage { pass P0 { SetComputeShader(CompileShader(cs_5_0, FillCS())); } }
)");
    ASSERT_NE(effect, nullptr);
    constexpr uint32_t N = 100;
    Buffer* items = nullptr;
    UnorderedAccessView* uav = OutputBuffer(256, 4, &items, BUFFER_UAV_FLAG_APPEND);
    effect->GetVariableByName("Items")->AsUnorderedAccessView()->SetUnorderedAccessView(uav);
    effect->GetVariableByName("ItemCount")->AsScalar()->SetUInt(N);
    BufferDesc countDesc;
    countDesc.ByteWidth = 16;
    Buffer* count = MakeBuffer(countDesc);
    auto counter = [&]() {
        Ctx()->CopyStructureCount(count, 0, uav);
        return ReadBuffer<uint32_t>(count)[0];
    };

    Dispatch(effect, "Append", 2);
    EXPECT_EQ(counter(), N);
    Dispatch(effect, "Append", 2);
    EXPECT_EQ(counter(), 2 * N) << "apply keeps the counter";
    ASSERT_TRUE(Apply(effect, "Append"));
    const uint32_t zero = 0;
    Ctx()->CSSetUnorderedAccessViews(0, 1, &uav, &zero);
    Ctx()->Dispatch(2, 1, 1);
    EXPECT_EQ(counter(), N) << "an initial count of 0 restarts it";
    std::vector<uint32_t> seen = ReadBuffer<uint32_t>(items);
    seen.resize(N);
    std::sort(seen.begin(), seen.end());
    for (uint32_t i = 0; i < N; ++i)
        ASSERT_EQ(seen[i], i);

    // One write-only image program into views of two formats.
    Fx::Variable* image = effect->GetVariableByName("Image");
    Fx::Variable* fill = effect->GetVariableByName("Fill");
    for (uint32_t format : {FORMAT_R8G8B8A8_UNORM, FORMAT_R16G16B16A16_FLOAT}) {
        Texture2DDesc desc;
        desc.Width = desc.Height = 4;
        desc.Format = format;
        desc.BindFlags = BIND_UNORDERED_ACCESS | BIND_SHADER_RESOURCE;
        Texture2D* texture = MakeTexture2D(desc);
        UnorderedAccessView* view = nullptr;
        ASSERT_EQ(Dev()->CreateUnorderedAccessView(texture, nullptr, &view), S_OK);
        Own(view);
        EXPECT_TRUE(image->AsUnorderedAccessView()->SetUnorderedAccessView(view));
        const float values[4] = {0.2f, 0.4f, 1.0f, 0.0f}; // 51/255 and 102/255
        const float halves[4] = {0.25f, 0.5f, 1.0f, 0.125f};
        fill->AsVector()->SetFloatVector(format == FORMAT_R8G8B8A8_UNORM ? values : halves);
        Dispatch(effect, "FillImage");
        const std::vector<uint8_t> bytes = ReadSubresource(texture, 0);
        if (format == FORMAT_R8G8B8A8_UNORM) {
            ASSERT_EQ(bytes.size(), 64u);
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 60, bytes.end()), (std::vector<uint8_t>{51, 102, 255, 0}));
        } else {
            ASSERT_EQ(bytes.size(), 128u);
            std::vector<uint16_t> h(4);
            std::memcpy(h.data(), bytes.data() + 120, 8);
            EXPECT_EQ(h, (std::vector<uint16_t>{0x3400, 0x3800, 0x3C00, 0x3000}));
        }
    }
}

TEST_F(EffectRuntimeTest, DescriptionsAnnotationsAndInputSignatures)
{
    Fx::Effect* effect = Load("descriptions.fx", R"(
float4 Colour : DRAWCOLOUR <string UIName = "Colour"; string CompileSwitches = "Switch0=FAST;Switch1=HQ";> = float4(1, 0, 0, 1);
float Scale : SCALE <float UIMin = 0.5; int Steps = 4;> = 1;
Texture2D Unused;

cbuffer PerDraw : register(b3)
{
    float4x4 World;
};

struct VSIn { float4 pos : POSITION; float2 uv : TEXCOORD0; };
float4 VS(VSIn i) : SV_Position { return mul(i.pos, World) * Scale + float4(i.uv, 0, 0); }
float4 PS() : SV_Target { return Colour; }

technique11 Render <string CompileSwitches = "Switch2=ON";>
{
    pass First <int Order = 1;>
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
    pass Second
    {
        SetVertexShader(CompileShader(vs_5_0, VS()));
        SetPixelShader(CompileShader(ps_5_0, PS()));
    }
}
)");
    ASSERT_NE(effect, nullptr);
    Fx::EffectDesc desc;
    ASSERT_TRUE(effect->GetDesc(&desc));
    EXPECT_EQ(desc.GlobalVariables, 4u);
    EXPECT_EQ(desc.ConstantBuffers, 2u);
    EXPECT_EQ(desc.Techniques, 1u);

    Fx::Variable* colour = effect->GetVariableBySemantic("drawcolour");
    ASSERT_TRUE(colour->IsValid());
    Fx::VariableDesc vd;
    ASSERT_TRUE(colour->GetDesc(&vd));
    EXPECT_STREQ(vd.Name, "Colour");
    EXPECT_STREQ(vd.Semantic, "DRAWCOLOUR");
    EXPECT_EQ(vd.Annotations, 2u);
    const char* text = nullptr;
    EXPECT_TRUE(Fx::GetAnnotationString(colour->GetAnnotationByName("CompileSwitches"), &text));
    EXPECT_STREQ(text, "Switch0=FAST;Switch1=HQ");
    EXPECT_TRUE(Fx::GetAnnotationString(colour->GetAnnotationByIndex(0), &text));
    EXPECT_STREQ(text, "Colour");
    EXPECT_EQ(colour->GetAnnotationByIndex(2), nullptr);

    Fx::Variable* scale = effect->GetVariableByName("Scale");
    ASSERT_TRUE(scale->GetDesc(&vd));
    EXPECT_EQ(vd.BufferOffset, 16u);
    float f = 0;
    int32_t i = 0;
    EXPECT_TRUE(Fx::GetAnnotationFloat(scale->GetAnnotationByName("UIMin"), &f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_TRUE(Fx::GetAnnotationInt(scale->GetAnnotationByName("Steps"), &i));
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(Fx::GetAnnotationString(scale->GetAnnotationByName("Steps"), &text));

    Fx::Variable* perDraw = effect->GetConstantBufferByName("PerDraw");
    ASSERT_TRUE(perDraw->AsConstantBuffer()->IsValid());
    ASSERT_TRUE(perDraw->GetDesc(&vd));
    EXPECT_EQ(vd.Flags & Fx::VariableFlagExplicitBindPoint, static_cast<uint32_t>(Fx::VariableFlagExplicitBindPoint));
    EXPECT_EQ(vd.ExplicitBindPoint, 3u);
    EXPECT_FALSE(effect->GetVariableByName("World")->AsConstantBuffer()->IsValid());

    Fx::Technique* technique = effect->GetTechniqueByName("Render");
    EXPECT_FALSE(effect->GetTechniqueByName("render")->IsValid()) << "names compare exactly";
    Fx::TechniqueDesc td;
    ASSERT_TRUE(technique->GetDesc(&td));
    EXPECT_STREQ(td.Name, "Render");
    EXPECT_EQ(td.Passes, 2u);
    EXPECT_EQ(td.Annotations, 1u);
    EXPECT_TRUE(Fx::GetAnnotationString(technique->GetAnnotationByName("CompileSwitches"), &text));
    EXPECT_STREQ(text, "Switch2=ON");
    EXPECT_FALSE(technique->GetPassByIndex(2)->IsValid());
    EXPECT_FALSE(technique->GetPassByIndex(2)->Apply(0, Ctx()));

    Fx::PassDesc pd;
    ASSERT_TRUE(technique->GetPassByName("First")->GetDesc(&pd));
    EXPECT_STREQ(pd.Name, "First");
    EXPECT_TRUE(Fx::GetAnnotationInt(technique->GetPassByIndex(0)->GetAnnotationByName("Order"), &i));
    EXPECT_EQ(i, 1);
    ASSERT_NE(pd.pIAInputSignature, nullptr);
    InputElementDesc elements[2];
    elements[0].SemanticName = "POSITION";
    elements[0].Format = FORMAT_R32G32B32A32_FLOAT;
    elements[1].SemanticName = "TEXCOORD";
    elements[1].Format = FORMAT_R32G32_FLOAT;
    elements[1].AlignedByteOffset = 16;
    InputLayout* layout = nullptr;
    EXPECT_EQ(Dev()->CreateInputLayout(elements, 2, pd.pIAInputSignature, pd.IAInputSignatureSize, &layout), S_OK);
    Own(layout);
    LogCapture capture;
    EXPECT_EQ(Dev()->CreateInputLayout(elements, 1, pd.pIAInputSignature, pd.IAInputSignatureSize, &layout),
              E_INVALIDARG);
    EXPECT_TRUE(capture.Contains("TEXCOORD0")) << capture.DebugOutput();
}

} // namespace Orvane::Test
