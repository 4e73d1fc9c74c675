// The object node's subdivision effect. The subdivision passes themselves run on the
// topology generator's effect; this effect is the node's handle for a replacement shader
// resource of the same name and holds one technique that does nothing.

[numthreads(64, 1, 1)]
void SubdivideNothingCS(uint3 id : SV_DispatchThreadID)
{
}

technique11 Subdivide { pass P0 { SetComputeShader(CompileShader(cs_5_0, SubdivideNothingCS())); } }
