struct VSOutput
{
    float4 Pos : SV_Position;
    float4 Color : TEXCOORD0;
};
float4 main(VSOutput i) : SV_Target0
{
    return i.Color;
}
