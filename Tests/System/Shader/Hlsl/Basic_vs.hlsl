// Position straight to clip space (w = 1), colour passed on.
struct VSInput
{
    float3 pos : POSITION;
    float4 color : COLOR;
};
struct VSOutput
{
    float4 Pos : SV_Position;
    float4 Color : TEXCOORD0;
};
VSOutput main(VSInput i)
{
    VSOutput o;
    o.Pos = float4(i.pos, 1.0);
    o.Color = i.color;
    return o;
}
