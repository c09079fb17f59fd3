// The reference of the sprite benchmark: the sprite stage interface, the texture coordinate passed through.
#include "SpriteShader/inc_MzSpriteShader.hlsli"

float4 main(VSOutput i) : SV_Target0
{
    return float4(i.UV, 0.0, 1.0);
}
