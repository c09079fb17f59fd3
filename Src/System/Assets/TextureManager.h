// TextureManager: the texture cache. Each path (compared as an exact byte string) is loaded once
// and the texture stays until program exit; a texture whose file failed to load stays cached,
// empty, and is never retried. The constructor preloads the number font through the cache.
// Drawing numbers with the font belongs to the sprite side and is not part of this file.
#pragma once

#include <map>
#include <string>

class MzTexture;

class TextureManager
{
public:
    static constexpr const char* kNumberFontPath = "Data/Texture/GameScene/gourdfestNum.png";

    std::map<std::string, MzTexture*> textures;  // owns every texture
    MzTexture* numberTex = nullptr;              // the number font; one of the entries of textures

    static TextureManager& GetInstance();

    // The cached texture for the path, loaded on first request. Never null.
    MzTexture* GetTexture(std::string path);

    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
};
