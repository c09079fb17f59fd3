struct VSInput { float3 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR; };
struct VSOutput { float4 Pos : SV_Position; float2 UV : TEXCOORD0; float4 Color : TEXCOORD1; };
VSOutput main(VSInput i)
{
    VSOutput o;
    o.Pos = float4(i.pos, 1.0);
    o.UV = i.uv;
    o.Color = i.color;
    return o;
}
