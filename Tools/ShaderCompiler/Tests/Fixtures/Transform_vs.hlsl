cbuffer cbCamera : register(b7) { row_major float4x4 g_mV; row_major float4x4 g_mP; };
float4 main(float3 pos : POSITION) : SV_Position
{
    return mul(mul(float4(pos, 1.0), g_mV), g_mP);
}
