// TextureManager: the texture cache. Each path (compared as an exact byte string) is loaded once
// and the texture stays until program exit; a texture whose file failed to load stays cached,
// empty, and is never retried. The constructor preloads the number font through the cache, and
// DrawNumber draws decimal numbers with it through the sprite shader.
#pragma once

#include <map>
#include <string>

#include "System/Math/MzMath.h"

class MzTexture;

class TextureManager
{
public:
    static constexpr const char* kNumberFontPath = "Data/Texture/GameScene/gourdfestNum.png";
    static constexpr int kGlyphWidth = 42;    // the font: digits 0..9 side by side, each 42 x 70 texels
    static constexpr int kGlyphHeight = 70;

    std::map<std::string, MzTexture*> textures;  // owns every texture
    MzTexture* numberTex = nullptr;              // the number font; one of the entries of textures

    static TextureManager& GetInstance();

    // The cached texture for the path, loaded on first request. Never null.
    MzTexture* GetTexture(std::string path);

    // Draws value in decimal, right-aligned: the last digit's top-right corner at the origin of
    // mat x scaling(scale), each further digit 42 x scale to the left, opaque white. Only digit glyphs
    // are drawn: a negative value shows its digits without a sign. Opens no sprite pass of its own
    // (each glyph's draw opens one when none is open).
    void DrawNumber(const int& value, const Matrix& mat, const float& scale);

    // Releases and deletes every cached texture, empties the cache and forgets the number font.
    // The destructor runs it; a second call does nothing.
    void Release();

    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
};
