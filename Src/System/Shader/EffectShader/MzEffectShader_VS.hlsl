// Effect shader, vertex stage: world, view and projection with row vectors; the colour passes unchanged.
#include "inc_MzEffectShader.hlsl"

struct VSInput
{
    float4 pos : POSITION;          // three components in the vertex, w = 1 from the input assembler
    float2 uv : TEXCOORD0;
    float4 color : COLOR;
};

VSOutput main(VSInput i)
{
    VSOutput o;
    o.Pos = mul(mul(mul(i.pos, g_mW), g_mV), g_mP);
    o.UV = i.uv * g_UVTiling + g_UVOffset;
    o.Color = i.color;
    return o;
}
