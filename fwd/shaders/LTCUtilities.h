// Built-in header: area lighting with linearly transformed cosines. The two 64 x 64 tables
// are indexed by roughness (0..1) along x and by the angle of incidence (0..pi/2) along y,
// texel centres at the ends. The transform table holds, per texel, the inverse transform
// (acting on column vectors) divided by its (0, 0) element, as float4(m22, m20, m11, m02);
// the magnitude table holds the integral of the fitted BRDF in its first channel.
#ifndef LTCUTILITIES_H
#define LTCUTILITIES_H

#define LTC_TABLE_SIZE 64.0

// Table coordinates of a roughness and a cos theta.
float2 LTCTableCoordinates(float roughness, float cosTheta)
{
    float2 uv = float2(saturate(roughness), acos(saturate(cosTheta)) * (2.0 / 3.14159265));
    return uv * ((LTC_TABLE_SIZE - 1.0) / LTC_TABLE_SIZE) + 0.5 / LTC_TABLE_SIZE;
}

// The inverse transform of a transform-table texel, in row-vector form (v' = mul(v, M)).
float3x3 LTCInverseMatrix(float4 t)
{
    return float3x3(float3(1.0, 0.0, t.y),
                    float3(0.0, t.z, 0.0),
                    float3(t.w, 0.0, t.x));
}

// The tangent frame of the surface around the view direction: x in the plane of normal and
// view, z the normal. Rows are the axes.
float3x3 LTCTangentFrame(float3 normal, float3 view)
{
    float3 t1 = view - normal * dot(view, normal);
    float len = length(t1);
    t1 = len > 1e-6 ? t1 / len : (abs(normal.z) < 0.999 ? normalize(cross(float3(0.0, 0.0, 1.0), normal))
                                                        : float3(1.0, 0.0, 0.0));
    float3 t2 = cross(normal, t1);
    return float3x3(t1, t2, normal);
}

// The edge term of the clamped-cosine integral from v1 to v2 (both unit vectors), 1 / (2 pi)
// included, so that the edge terms of a polygon sum to its form factor.
float LTCIntegrateEdge(float3 v1, float3 v2)
{
    float x = dot(v1, v2);
    float y = abs(x);
    float a = 0.8543985 + (0.4965155 + 0.0145206 * y) * y;
    float b = 3.4175940 + (4.1616724 + y) * y;
    float v = a / b;
    float thetaSinTheta = x > 0.0 ? v : 0.5 * rsqrt(max(1.0 - x * x, 1e-7)) - v;
    return cross(v1, v2).z * thetaSinTheta;
}

// The form factor of a quad light (corners in world space, in winding order) seen from a
// point, under the inverse transform; a single-sided light gives 0 from behind.
float LTCEvaluateQuad(float3 position, float3x3 frame, float3x3 inverseTransform, float3 corners[4], bool twoSided)
{
    float3x3 toCosine = mul(transpose(frame), inverseTransform);
    float3 l[4];
    [unroll] for (int i = 0; i < 4; ++i)
        l[i] = normalize(mul(corners[i] - position, toCosine));
    float sum = 0.0;
    [unroll] for (int e = 0; e < 4; ++e)
        sum += LTCIntegrateEdge(l[e], l[(e + 1) % 4]);
    return twoSided ? abs(sum) : max(sum, 0.0);
}

#endif // LTCUTILITIES_H
