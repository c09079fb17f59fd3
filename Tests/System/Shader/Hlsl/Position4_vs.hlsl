// A four-component position fed from three stored components; its w is shown in the colour's alpha.
struct VSInput
{
    float4 pos : POSITION;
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
    o.Pos = float4(i.pos.xyz, 1.0);
    o.Color = float4(i.color.rgb, i.pos.w);
    return o;
}
