// Sprite vertex program: the quad corner goes through the placement and then the projection;
// the texture coordinate passes unchanged. The input assembler supplies w = 1 for the three stored
// position components, so the placement's translation row applies.
#include "inc_MzSpriteShader.hlsli"

VSOutput main(float4 pos : POSITION, float2 uv : TEXCOORD0)
{
    VSOutput o;
    o.Pos = mul(mul(pos, g_mTransform), g_mProj);
    o.UV = uv;
    return o;
}
