// Blocks and the stage interface shared by the shader path test programs.
cbuffer cbCamera : register(b7)
{
    row_major float4x4 g_mV;
    row_major float4x4 g_mP;
    float3 g_CamPos;
    int g_DistanceFogEnable;
    float3 g_DistanceFogColor;
    float g_DistanceFogDensity;
};

struct PointLight
{
    float3 color;
    float radius;
    float3 pos;
    float tmp4;
};

cbuffer cbLight : register(b8)
{
    float3 g_AmbientLight;
    float g_LightPad0;
    float3 g_DL_Dir;
    float g_LightPad1;
    float3 g_DL_Color;
    float g_LightPad2;
    PointLight g_PL[100];
    int g_PL_Num;
    float3 g_LightPad3;
};

struct SurfaceOutput
{
    float4 Pos : SV_Position;
    float2 UV : TEXCOORD0;
    float3 wN : TEXCOORD1;
    float4 Color : TEXCOORD2;
    float3 wPos : TEXCOORD3;
};
