// Hands the surface attributes of a vertex straight to the pixel stage.
#include "inc_ShaderTest.hlsli"

struct SurfaceInput
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : NORMAL;
    float4 color : COLOR;
    float3 wPos : TEXCOORD1;
};

SurfaceOutput main(SurfaceInput i)
{
    SurfaceOutput o;
    o.Pos = float4(i.pos, 1.0);
    o.UV = i.uv;
    o.wN = i.normal;
    o.Color = i.color;
    o.wPos = i.wPos;
    return o;
}
