// Helpers shared by the title scene, the result scene and the HUD.
#include "Game/Scene/FrontEnd.h"

#include <windows.h>

#include "Game/GamePlatform.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/App.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

void DrawFrontEndPicture(const MzTexture* texture, const Matrix& placement, float alpha)
{
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
    sprite.SpriteCB.Work().g_mTransform = placement;
    if (!texture)
        return;
    // At alpha 0 the picture leaves every pixel as it was, under the alpha and the additive blending the
    // front end draws with, yet on a software rasteriser a full-screen overlay still costs a whole pass
    // each frame. The block takes the same placement and tint as a draw would upload, on the GPU too;
    // only the pass is left out.
    if (alpha <= 0.0f)
    {
        sprite.SpriteCB.Work().g_color = Color(1.0f, 1.0f, 1.0f, alpha);
        sprite.SpriteCB.Write();
        return;
    }
    const int w = static_cast<int>(texture->Desc.Width);
    const int h = static_cast<int>(texture->Desc.Height);
    const MzSpriteShader::Rectangle source{0, 0, w, h};
    const Color tint(1.0f, 1.0f, 1.0f, alpha);
    sprite.DrawTex(texture, 0, 0, w, h, &source, &tint, Vector2(0.5f, 0.5f));
}

bool TakeFrontEndClick()
{
    if (GamePlatform::GetActiveWindow() != App::GetInstance().window.WndHandle)
        return false;
    SceneManager& scenes = SceneManager::GetInstance();
    if ((GamePlatform::GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0)
    {
        scenes.keyLatch = false;
        return false;
    }
    if (scenes.keyLatch)
        return false;
    scenes.keyLatch = true;
    return true;
}

bool CloseFadeStep(float& fadeAlpha, const float& fadeOutSpeed)
{
    FadeOut(fadeAlpha, fadeOutSpeed);
    return !FadeOut(fadeAlpha, fadeOutSpeed);
}

void LowerToZero(float& value, float step)
{
    value -= step;
    if (value < 0.0f)
        value = 0.0f;
}

void WriteFrontEndSceneLight()
{
    auto& light = MzShaderManager::GetInstance().LightCB;
    light.Work().g_DL_Dir = Vector3(0.0f, 1.0f, 0.0f);
    light.Work().g_DL_Dir.Normalize();
    light.Work().g_DL_Color = Vector3(3.0f, 3.0f, 3.0f);
    light.Work().g_AmbientLight = Vector3(0.3f, 0.3f, 0.3f);
    light.Write();
}
