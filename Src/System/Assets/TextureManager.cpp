#include "System/Assets/TextureManager.h"

#include "System/Assets/MzTexture.h"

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
    for (auto& entry : textures) {
        if (entry.second) {
            entry.second->Release();
            delete entry.second;
            entry.second = nullptr;
        }
    }
    textures.clear();
}
