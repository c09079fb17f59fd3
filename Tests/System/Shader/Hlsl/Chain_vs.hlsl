// Matrix chains from row-major blocks: the probe point through world, view and projection, the normal
// through the world matrix's 3x3 part, the texture coordinate tiled and offset, and a matrix on the left.
#include "inc_ShaderTest.hlsli"

cbuffer cbObject : register(b0)
{
    row_major float4x4 g_mW;
    float2 g_UVOffset;
    float2 g_UVTiling;
    int g_Mode;
    float3 g_ObjectPad;
};

struct ChainInput
{
    float3 pos : POSITION;
    float3 probe : NORMAL;
    float2 uv : TEXCOORD0;
};

struct ChainOutput
{
    float4 Pos : SV_Position;
    float4 Clip : TEXCOORD0;
    float3 wN : TEXCOORD1;
    float3 wPos : TEXCOORD2;
    float2 UV : TEXCOORD3;
    float4 Left : TEXCOORD4;
};

ChainOutput main(ChainInput i)
{
    ChainOutput o;
    float4 w = mul(float4(i.probe, 1.0), g_mW);
    o.Clip = mul(mul(w, g_mV), g_mP);
    o.wPos = w.xyz;
    o.wN = normalize(mul(i.probe, (float3x3)g_mW));
    o.UV = i.uv * g_UVTiling + g_UVOffset;
    o.Left = mul(g_mW, float4(i.probe, 1.0));
    o.Pos = float4(i.pos, 1.0);
    return o;
}
