cbuffer cbValues : register(b0) {  float4 g_m1; float4 g_m2; float4 g_m3; float4 g_m4; float4 g_m5; float4 g_m6; float4 g_m7; float4 g_m8; float4 g_m9; };
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target0
{
    float4 c = float4(uv, 0.5, 1.0);
    for (int i = 0; i < 3; ++i)
        c = (((((((((c * g_m1) * g_m2) * g_m3) * g_m4) * g_m5) * g_m6) * g_m7) * g_m8) * g_m9) + 0.25;
    return c;
}
