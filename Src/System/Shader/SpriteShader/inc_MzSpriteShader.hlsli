// Blocks and stage interface of the sprite programs. The CPU mirrors are cbSprite and cbProjection in
// MzSpriteShader.h; matrices are row-major on both sides and multiply row vectors.
cbuffer cbSprite : register(b0)
{
    row_major float4x4 g_mTransform;   // places the quad in screen units
    float4 g_color;                    // multiplies every texel, alpha included
};

cbuffer cbProjection : register(b1)
{
    row_major float4x4 g_mProj;        // screen units (pixels, origin at the viewport centre, +y up) to clip space
};

struct VSOutput
{
    float4 Pos : SV_Position;
    float2 UV : TEXCOORD0;
};
