// Shows one of the vertex stage's results, chosen by g_Mode.
cbuffer cbObject : register(b0)
{
    row_major float4x4 g_mW;
    float2 g_UVOffset;
    float2 g_UVTiling;
    int g_Mode;
    float3 g_ObjectPad;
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

float4 main(ChainOutput i) : SV_Target0
{
    if (g_Mode == 0)
        return i.Clip;
    else if (g_Mode == 1)
        return float4(i.wN, 0.0);
    else if (g_Mode == 2)
        return float4(i.wPos, 1.0);
    else if (g_Mode == 3)
        return float4(i.UV, 0.0, 0.0);
    return i.Left;
}
