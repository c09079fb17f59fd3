#include "System/Assets/TextureManager.h"

#include <cstdio>

#include "System/Assets/MzTexture.h"
#include "System/Shader/MzShaderManager.h"

TextureManager& TextureManager::GetInstance()
{
    static TextureManager instance;
    return instance;
}

TextureManager::TextureManager()
{
    numberTex = GetTexture(kNumberFontPath);
}

MzTexture* TextureManager::GetTexture(std::string path)
{
    const auto found = textures.find(path);
    if (found != textures.end()) {
        return found->second;
    }
    MzTexture* texture = new MzTexture();
    texture->Load(path, false, false, false);  // a failed load leaves it empty; it stays cached
    textures[path] = texture;
    return texture;
}

TextureManager::~TextureManager()
{
    Release();
}

void TextureManager::Release()
{
    for (auto& entry : textures) {
        if (entry.second) {
            entry.second->Release();
            delete entry.second;
            entry.second = nullptr;
        }
    }
    textures.clear();
    numberTex = nullptr;  // it was one of the entries
}

void TextureManager::DrawNumber(const int& value, const Matrix& mat, const float& scale)
{
    // Room for every int: ten digits, a sign and the terminator.
    char text[12] = {};
    std::snprintf(text, sizeof(text), "%d", value);

    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector2 topRight(1.0f, 1.0f);
    const Matrix step = Matrix::CreateTranslation(-kGlyphWidth * scale, 0.0f, 0.0f);
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
    Matrix placement = mat * Matrix::CreateScale(scale, scale, scale);

    int length = 0;
    while (text[length] != '\0')
        ++length;
    for (int i = length - 1; i >= 0; --i)
    {
        // Only the ten digit glyphs exist: anything else (the sign) is skipped, so no source
        // rectangle ever leaves the font.
        const int digit = text[i] - '0';
        if (digit < 0 || digit > 9)
            continue;
        sprite.SpriteCB.Work().g_mTransform = placement;
        const MzSpriteShader::Rectangle glyph = {kGlyphWidth * digit, 0, kGlyphWidth, kGlyphHeight};
        if (numberTex)
            sprite.DrawTex(numberTex, 0, 0, kGlyphWidth, kGlyphHeight, &glyph, &white, topRight);
        placement = placement * step;
    }
}
