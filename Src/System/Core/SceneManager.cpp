// Scene frame, scene switching, fades and blink.
#include "System/Core/SceneManager.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

namespace
{
// Direction of SceneSwitcher::Blink for the whole run: false falling, true rising.
bool g_blinkRising = false;
} // namespace

void Scene::Frame()
{
    Update();

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    if (ID3D11DeviceContext* ctx = d3d.GetDevContext())
    {
        if (d3d.BackBuffer && d3d.BackBuffer->RTView)
        {
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
        }
        if (d3d.ZBuffer && d3d.ZBuffer->DSView)
            ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    }

    SetCamera();
    Draw();
}

SceneSwitcher::~SceneSwitcher()
{
    Release();
}

void SceneSwitcher::Release()
{
    // The running scene first, then a pending one that never ran.
    Scene* pending = (nextScene != nowScene) ? nextScene : nullptr;
    delete nowScene;
    delete pending;
    nextScene = nullptr;
    nowScene = nullptr;
}

void SceneSwitcher::ChangeScene(Scene* scene)
{
    // Only the last request counts; the one it replaces would otherwise be lost.
    if (nextScene && nextScene != nowScene && nextScene != scene)
        delete nextScene;
    nextScene = scene;
}

void SceneSwitcher::Update()
{
    if (nextScene != nowScene)
    {
        delete nowScene;
        nowScene = nextScene;
    }
    if (nowScene)
        nowScene->Frame();
}

void SceneSwitcher::Blink(float& alpha)
{
    if (!g_blinkRising)
    {
        alpha -= 0.01f;
        if (alpha < 0.3f)
        {
            alpha = 0.3f;
            g_blinkRising = true;
        }
    }
    else
    {
        alpha += 0.01f;
        if (alpha > 1.0f)
        {
            alpha = 1.0f;
            g_blinkRising = false;
        }
    }
}

SceneManager& SceneManager::GetInstance()
{
    static SceneManager instance;
    return instance;
}

bool FadeIn(float& alpha, const float& speed)
{
    alpha -= speed;
    if (alpha < 0.0f)
    {
        alpha = 0.0f;
        return false;
    }
    return true;
}

bool FadeOut(float& alpha, const float& speed)
{
    alpha += speed;
    if (alpha > 1.0f)
    {
        alpha = 1.0f;
        return false;
    }
    return true;
}
