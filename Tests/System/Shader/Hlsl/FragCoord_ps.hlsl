// The pixel position as the pixel stage sees it: centre coordinates and depth.
struct VSOutput
{
    float4 Pos : SV_Position;
    float4 Color : TEXCOORD0;
};
float4 main(VSOutput i) : SV_Target0
{
    return float4(i.Pos.xyz, i.Color.a);
}
