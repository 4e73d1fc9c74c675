// The second pass of one step of a voxel illumination sweep: the slice the first pass spread
// along u is spread along v (weights 1/4, 1/2, 1/4), the light injected into this slice is
// added, and the sum is written into the voxel volume and back into the first slice texture,
// which the next step carries on. The slice is AXISPOSITION's component along the sweep
// axis, less one for a positive direction (whose positions run R, ..., 1).
Texture2D<float4> IlluminationSlice : ILLUMINATIONSLICETEXTURE;
[[spv::format_rgba16f]] RWTexture2D<float4> RWIlluminationSlice : RWILLUMINATIONSLICETEXTURE;
Texture3D<float4> VoxelIllumination : VOXELILLUMINATIONTEXTURE;
[[spv::format_rgba16f]] RWTexture3D<float4> RWVoxelIllumination : RWVOXELILLUMINATIONTEXTURE;
int3 AxisPosition : AXISPOSITION = int3(0, 0, 0);
int3 AdvectAxisDirection : ADVECTAXISDIRECTION = int3(-1, 0, 0);
int3 LatDirection : LATDIRECTION = int3(0, 1, 0);
int3 UpDirection : UPDIRECTION = int3(0, 0, 1);

float4 SliceTexel(int2 uv, int size)
{
    if (uv.x < 0 || uv.y < 0 || uv.x >= size || uv.y >= size)
        return float4(0, 0, 0, 0);
    return IlluminationSlice.Load(int3(uv, 0));
}

[numthreads(8, 8, 1)]
void AdvectVoxelIlluminationYCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    IlluminationSlice.GetDimensions(width, height);
    const int2 uv = int2(id.xy);
    if (uv.x >= int(width) || uv.y >= int(height))
        return;
    const int size = int(width);
    const int3 sweepAxis = abs(AdvectAxisDirection);
    const int positive = (AdvectAxisDirection.x + AdvectAxisDirection.y + AdvectAxisDirection.z) > 0 ? 1 : 0;
    const int slice = AxisPosition.x * sweepAxis.x + AxisPosition.y * sweepAxis.y + AxisPosition.z * sweepAxis.z - positive;
    if (slice < 0 || slice >= size)
        return;
    const int3 voxel = sweepAxis * slice + LatDirection * uv.x + UpDirection * uv.y;
    const float4 carried = 0.25 * SliceTexel(uv - int2(0, 1), size) + 0.5 * SliceTexel(uv, size) +
                           0.25 * SliceTexel(uv + int2(0, 1), size);
    const float4 light = carried + VoxelIllumination.Load(int4(voxel, 0));
    RWVoxelIllumination[voxel] = light;
    RWIlluminationSlice[uv] = light;
}

technique11 AdvectVoxelIlluminationYCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationYCS())); }
}
