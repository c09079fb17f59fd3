// Sprite pixel program: the texel tinted by g_color. Texels whose own alpha is below 0.1 are dropped
// whatever the tint, so a faded sprite still covers exactly its opaque shape.
#include "inc_MzSpriteShader.hlsli"

Texture2D g_inputTex : register(t0);
SamplerState g_ss : register(s0);

float4 main(VSOutput i) : SV_Target0
{
    float4 texel = g_inputTex.Sample(g_ss, i.UV);
    if (texel.a < 0.1)
        discard;
    return texel * g_color;
}
