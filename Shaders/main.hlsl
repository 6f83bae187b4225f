// No pass draws with this program, but start-up compiles and creates it like the other two, and
// a missing or broken main.hlsl stops start-up.

// 208 bytes at b0. The matrices arrive transposed, so with the default column-major packing a
// position transforms as a row vector: position x world x view x projection.
cbuffer ObjectConstants : register(b0)
{
    float4x4 world;
    float4x4 view;
    float4x4 projection;
    float4 drawColour;
};

struct VOut
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

VOut VShader(float3 position : POSITION, float4 color : COLOR)
{
    VOut output;
    float4 p = mul(float4(position, 1.0f), world);
    p = mul(p, view);
    output.position = mul(p, projection);
    output.color = color * drawColour;
    return output;
}

float4 PShader(float4 position : SV_POSITION, float4 color : COLOR) : SV_TARGET
{
    return color;
}
