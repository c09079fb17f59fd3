// Standard shader, vertex stage: world, view and projection with row vectors; world normal, vertex
// colour and tiled texture coordinate for the pixel stage.
#include "inc_MzStandardShader.hlsl"

struct VSInput
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : NORMAL;
    float4 color : COLOR;           // R8G8B8A8_UNORM, red from the lowest byte
};

VSOutput main(VSInput i)
{
    VSOutput o;
    float4 wPos = mul(float4(i.pos, 1.0), g_mW);
    o.wPos = wPos.xyz;
    o.Pos = mul(mul(wPos, g_mV), g_mP);
    o.wN = normalize(mul(i.normal, (float3x3)g_mW));
    o.Color = i.color;
    o.UV = i.uv * g_UVTiling + g_UVOffset;
    return o;
}
