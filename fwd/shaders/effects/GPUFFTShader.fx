// One radix-2 pass of a 2D Fourier transform over a pair of textures (real, imaginary):
// one group of FFT_SIZE threads per line, the line held in group-shared memory and run
// through the butterfly table's stages, ping-ponging between two pairs of arrays. The
// inverse halves every stage, so the whole inverse transform is scaled by 1/N. The last
// stage writes (r, g, b, r): the fourth channel repeats the first. The size comes as the
// define FFT_SIZE (32 to 512).
#ifndef FFT_SIZE
#define FFT_SIZE 32
#endif

uint ButterflyCount : BUTTERFLYCOUNT;
bool IsRowPass : ISROWPASS;

Texture2D<float4> TextureSourceR : TEXTURESOURCER;
Texture2D<float4> TextureSourceI : TEXTURESOURCEI;
Texture2D<float4> ButterflyTexture : BUTTERFLYTEXTURE;
RWTexture2D<float4> RWTextureTargetR : RWTEXTURETARGETR;
RWTexture2D<float4> RWTextureTargetI : RWTEXTURETARGETI;

groupshared float3 PingReal[FFT_SIZE];
groupshared float3 PingImag[FFT_SIZE];
groupshared float3 PongReal[FFT_SIZE];
groupshared float3 PongImag[FFT_SIZE];

void ButterflyLine(uint t, uint lineIndex, bool inverse)
{
    int2 position = IsRowPass ? int2(int(t), int(lineIndex)) : int2(int(lineIndex), int(t));
    PingReal[t] = TextureSourceR.Load(int3(position, 0)).rgb;
    PingImag[t] = TextureSourceI.Load(int3(position, 0)).rgb;
    bool fromPing = true;
    float3 real = float3(0.0, 0.0, 0.0);
    float3 imag = float3(0.0, 0.0, 0.0);
    for (uint s = 0; s < ButterflyCount; s++) {
        GroupMemoryBarrierWithGroupSync();
        float4 butterfly = ButterflyTexture.Load(int3(int(t), int(s), 0));
        uint top = uint(butterfly.x);
        uint bottom = uint(butterfly.y);
        float wr = butterfly.z;
        float wi = inverse ? -butterfly.w : butterfly.w;
        float3 ar, ai, cr, ci;
        if (fromPing) {
            ar = PingReal[top];
            ai = PingImag[top];
            cr = PingReal[bottom];
            ci = PingImag[bottom];
        } else {
            ar = PongReal[top];
            ai = PongImag[top];
            cr = PongReal[bottom];
            ci = PongImag[bottom];
        }
        real = ar + wr * cr - wi * ci;
        imag = ai + wi * cr + wr * ci;
        if (inverse) {
            real *= 0.5;
            imag *= 0.5;
        }
        if (s + 1 < ButterflyCount) {
            if (fromPing) {
                PongReal[t] = real;
                PongImag[t] = imag;
            } else {
                PingReal[t] = real;
                PingImag[t] = imag;
            }
        }
        fromPing = !fromPing;
    }
    RWTextureTargetR[position] = float4(real, real.r);
    RWTextureTargetI[position] = float4(imag, imag.r);
}

[numthreads(FFT_SIZE, 1, 1)]
void ButterflySLMForwardCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ButterflyLine(thread.x, group.y, false);
}

[numthreads(FFT_SIZE, 1, 1)]
void ButterflySLMInverseCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    ButterflyLine(thread.x, group.y, true);
}

technique11 ButterflySLMForward { pass P0 { SetComputeShader(CompileShader(cs_5_0, ButterflySLMForwardCS())); } }
technique11 ButterflySLMInverse { pass P0 { SetComputeShader(CompileShader(cs_5_0, ButterflySLMInverseCS())); } }
