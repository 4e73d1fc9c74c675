// The first pass of one step of a voxel illumination sweep. The light carried so far lies in
// a slice texture (u along LATDIRECTION, v along UPDIRECTION); this pass spreads it sideways
// along u with the weights 1/4, 1/2, 1/4 into the second slice texture, which the second
// pass spreads along v and adds to the voxel volume. One thread per slice texel.
Texture2D<float4> IlluminationSlice : ILLUMINATIONSLICETEXTURE;
[[spv::format_rgba16f]] RWTexture2D<float4> RWIlluminationSlice : RWILLUMINATIONSLICETEXTURE;
int3 AxisPosition : AXISPOSITION = int3(0, 0, 0);
int3 LatDirection : LATDIRECTION = int3(0, 1, 0);
int3 UpDirection : UPDIRECTION = int3(0, 0, 1);

float4 SliceTexel(int2 uv, int size)
{
    if (uv.x < 0 || uv.y < 0 || uv.x >= size || uv.y >= size)
        return float4(0, 0, 0, 0);
    return IlluminationSlice.Load(int3(uv, 0));
}

[numthreads(8, 8, 1)]
void AdvectVoxelIlluminationXCS(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    IlluminationSlice.GetDimensions(width, height);
    const int2 uv = int2(id.xy);
    if (uv.x >= int(width) || uv.y >= int(height))
        return;
    const int size = int(width);
    RWIlluminationSlice[uv] = 0.25 * SliceTexel(uv - int2(1, 0), size) + 0.5 * SliceTexel(uv, size) +
                              0.25 * SliceTexel(uv + int2(1, 0), size);
}

technique11 AdvectVoxelIlluminationXCS
{
    pass P0 { SetComputeShader(CompileShader(cs_5_0, AdvectVoxelIlluminationXCS())); }
}
