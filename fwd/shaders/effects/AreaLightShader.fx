// Area lights: batches of up to 32 unshadowed quad lights lit with linearly transformed
// cosines over the light tile jobs of the tile-culling kernels (one 8 x 8 group a tile).
#define DEFERRED_LIGHTING_KERNELS
#include "ShaderSharedStructures.h"
#include "DeferredLightingFunctions.h"
#include "LTCUtilities.h"

StructuredBuffer<DeferredLight> DeferredLightBuffer;
uint NumDeferredLights : NUMDEFERREDLIGHTS;

DeferredLight CurrentDeferredLight : CURRENTDEFERREDLIGHT;

cbuffer PoissonSamplesBuffer
{
    float4 PoissonSamples[NUM_DISC_SAMPLES];
};

Texture2D<float4> LTCTransformTable : LTCTRANSFORMTABLE;
Texture2D<float2> LTCMagnitudeTable : LTCMAGNITUDETABLE;

SamplerState AreaLinearClamp
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = Clamp;
    AddressV = Clamp;
};

// Diffuse: the quad's form factor; specular: the quad under the fitted GGX lobe of the
// surface's roughness and view angle, times the lobe's integral and Schlick's Fresnel at the
// view angle.
float3 EvaluateAreaLight(DeferredLight light, DeferredShadingInput s, float3 position, float specularScale)
{
    if (!DeferredAreaLightFacesPoint(light, position))
        return float3(0.0, 0.0, 0.0);
    float3 corners[4];
    DeferredAreaLightCorners(light, corners);
    float NdotV = saturate(dot(s.m_normal, s.m_view));
    float3x3 frame = LTCTangentFrame(s.m_normal, s.m_view);
    float3 result = float3(0.0, 0.0, 0.0);
    if ((light.m_flags & LIGHTFLAGS_NODIFFUSE) == 0) {
        float3x3 identity = LTCInverseMatrix(float4(1.0, 0.0, 1.0, 0.0));
        result += s.m_albedo * (1.0 - s.m_metallicness) * LTCEvaluateQuad(position, frame, identity, corners, true);
    }
    if ((light.m_flags & LIGHTFLAGS_NOSPECULAR) == 0 && specularScale > 0.0) {
        float2 uv = LTCTableCoordinates(s.m_roughness, NdotV);
        float4 t = LTCTransformTable.SampleLevel(AreaLinearClamp, uv, 0);
        float magnitude = LTCMagnitudeTable.SampleLevel(AreaLinearClamp, uv, 0).x;
        float3 f = DeferredFresnelSchlick(DeferredSpecularF0(s.m_albedo, s.m_metallicness, s.m_specularity), NdotV);
        result += f * magnitude * LTCEvaluateQuad(position, frame, LTCInverseMatrix(t), corners, true) * specularScale;
    }
    return light.m_colour.rgb * result;
}

[numthreads(8, 8, 1)]
void GenerateLightingAreaLightsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    LightTileJob job;
    if (!GetLightTileJob(group, job))
        return;
    uint2 pixel;
    uint pixelIndex;
    if (!GetTilePixel(job.m_pixelPosition, thread.xy, pixel, pixelIndex))
        return;
    uint samples = GetLitSampleMask(pixelIndex);
    uint pixelCount = LightingPixelCount();
    uint count = min(NumDeferredLights, 32u);
    for (uint sample = 0; sample < 16 && samples != 0; ++sample) {
        if ((samples & (1u << sample)) == 0)
            continue;
        samples &= ~(1u << sample);
        LightingSample s = LoadLightingSample(pixel, sample);
        if (!s.m_lit)
            continue;
        float3 light = float3(0.0, 0.0, 0.0);
        for (uint j = 0; j < count; ++j)
            if ((job.m_lightMask & (1u << j)) != 0)
                light += EvaluateAreaLight(DeferredLightBuffer[j], s.m_input, s.m_position, LightingSpecularScale);
        AddLighting(sample * pixelCount + pixelIndex, light);
    }
}

technique11 GenerateLightingAreaLights { pass P0 { SetComputeShader(CompileShader(cs_5_0, GenerateLightingAreaLightsCS())); } }
