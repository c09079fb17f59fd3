// MzSpriteShader: flat textured, tinted quads in screen space (pixels of the bound viewport, origin at
// its centre, +x right, +y up) drawn over the 3D picture: front-end pictures, the HUD and the number font.
//
// Implemented: the sprite vertex and its input layout, the two embedded programs (MzSpriteShader_VS/_PS,
// compiled at build time), their two constant blocks, the point and linear wrap samplers, the depth-off
// and cull-none states, and the pass protocol Begin / DrawTex / End. DrawTex outside a pass opens and
// closes one around itself.
// Left out on purpose: batching (every quad is its own draw of four vertices), rotation or scaling
// arguments (callers place a quad through g_mTransform), and any blend state handling: sprites blend
// with whatever blend state the caller has bound.
#pragma once

#include <d3d11.h>

#include <cstddef>
#include <cstdint>

#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class MzTexture;

// CPU mirror of cbSprite (register b0).
struct cbSprite
{
    Matrix g_mTransform;                      // placement of the quad in screen units
    Color g_color{1.0f, 1.0f, 1.0f, 1.0f};    // multiplies every texel
};
static_assert(sizeof(cbSprite) == 80, "cbSprite is 80 bytes");
static_assert(offsetof(cbSprite, g_mTransform) == 0);
static_assert(offsetof(cbSprite, g_color) == 64);

// CPU mirror of cbProjection (register b1).
struct cbProjection
{
    Matrix g_mProj;                           // screen units to clip space
};
static_assert(sizeof(cbProjection) == 64, "cbProjection is 64 bytes");
static_assert(offsetof(cbProjection, g_mProj) == 0);

// One corner of a sprite quad: POSITION (three floats) then TEXCOORD0 (two floats).
struct MzSpriteVertex
{
    Vector3 Pos;
    Vector2 UV;
};
static_assert(sizeof(MzSpriteVertex) == 20, "the sprite vertex stride is 20 bytes");
static_assert(offsetof(MzSpriteVertex, Pos) == 0);
static_assert(offsetof(MzSpriteVertex, UV) == 12);

class MzSpriteShader
{
public:
    // Source rectangle of a sprite in texels, counted from the texture's top-left texel.
    // It lives inside the class because <wingdi.h> declares a global function Rectangle, which would
    // hide a global type of that name; callers outside write MzSpriteShader::Rectangle.
    struct Rectangle
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    ID3D11VertexShader* VS = nullptr;                   // owned
    ID3D11InputLayout* InputLayout = nullptr;           // owned
    ID3D11PixelShader* PS = nullptr;                    // owned
    MzConstantBuffer<cbSprite> SpriteCB;                // b0 of both stages
    MzConstantBuffer<cbProjection> ProjectionCB;        // b1 of both stages
    bool IsBegin = false;                               // a pass is open
    Matrix Projection;                                  // made by the last working Begin
    ID3D11DepthStencilState* DepthOffState = nullptr;   // owned
    ID3D11RasterizerState* CullNoneState = nullptr;     // owned
    ID3D11SamplerState* PointSampler = nullptr;         // owned
    ID3D11SamplerState* LinearSampler = nullptr;        // owned
    ID3D11DepthStencilState* SavedDepthState = nullptr; // reference held from Begin to End
    ID3D11RasterizerState* SavedRasterizerState = nullptr; // reference held from Begin to End
    uint32_t SavedStencilRef = 0;
    ID3D11SamplerState* SavedSampler = nullptr;         // pixel sampler slot 0; reference held from Begin to End

    MzSpriteShader() = default;
    ~MzSpriteShader();
    MzSpriteShader(const MzSpriteShader&) = delete;
    MzSpriteShader& operator=(const MzSpriteShader&) = delete;

    // Creates the programs, the input layout, both blocks, both samplers and both states. False (with
    // nothing held) when a program or the input layout cannot be made; a block, sampler or state that
    // cannot be made stays null and Init still succeeds.
    bool Init();

    // Releases every object held, saved states included; safe at any time and any number of times.
    void Release();

    // Opens a pass: projection of the bound viewport, saves depth-stencil state (with its stencil
    // reference), rasterizer state and pixel sampler 0, binds the sprite objects. Nothing while a pass
    // is open. Without a usable viewport the projection of the previous pass is kept.
    void Begin(bool linear, bool disableZBuffer);

    // One quad of w x h pixels whose point `pivot` (fractions of the size from its bottom-left corner)
    // lies at (x, y) before g_mTransform. srcRect null: the whole texture; color null: the last tint.
    // A null texture does nothing. Outside a pass it opens and closes one around the draw.
    void DrawTex(const MzTexture* tex, int x, int y, int w, int h, const Rectangle* srcRect, const Color* color,
                 const Vector2& pivot);

    // Closes the pass and puts back the three saved states. Nothing when no pass is open.
    void End();
};
