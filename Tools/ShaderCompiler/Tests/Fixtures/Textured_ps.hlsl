Texture2D g_tex : register(t0);
SamplerState g_ss : register(s0);
cbuffer cbColor : register(b1) { float4 g_color; };
struct VSOutput { float4 Pos : SV_Position; float2 UV : TEXCOORD0; float4 Color : TEXCOORD1; };
float4 main(VSOutput i) : SV_Target0
{
    return g_tex.Sample(g_ss, i.UV) * i.Color * g_color;
}
