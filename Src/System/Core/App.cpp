// App start-up, frame loop and shut-down.
#include "System/Core/App.h"

#include <mmsystem.h>
#include <string>

#include "Game/Scene/TitleScene.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

namespace
{

int DefaultMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    return MessageBoxW(owner, text, caption, flags);
}

MzMessageBoxFunction g_messageBox = &DefaultMessageBox;

bool DefaultAudioInit()
{
    return MzAudioManager::GetInstance().Init();
}

MzAudioInitFunction g_audioInit = &DefaultAudioInit;

const char kWindowTitle[] = "PUMPKIN PATROL of the Gourdfest Eve  ver.1.1.0";
const char kWindowClass[] = "Window";

} // namespace

MzMessageBoxFunction MzSetMessageBoxFunction(MzMessageBoxFunction fn)
{
    MzMessageBoxFunction previous = g_messageBox;
    g_messageBox = fn ? fn : &DefaultMessageBox;
    return previous;
}

MzAudioInitFunction MzSetAudioInitFunction(MzAudioInitFunction fn)
{
    MzAudioInitFunction previous = g_audioInit;
    g_audioInit = fn ? fn : &DefaultAudioInit;
    return previous;
}

int MzMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    return g_messageBox(owner, text, caption, flags);
}

uint32_t MzFrameSleepTime(uint32_t frameStart, uint32_t now, uint32_t budget)
{
    const uint32_t elapsed = now - frameStart;
    return elapsed < budget ? budget - elapsed : 0u;
}

App& App::GetInstance()
{
    static App instance;
    return instance;
}

App::~App()
{
    window.Release();
}

bool App::Init(int width, int height)
{
    if (!window.Create(width, height, kWindowTitle, kWindowClass))
    {
        MzMessageBox(nullptr, L"ウィンドウ作成に失敗", L"エラー", MB_OK);
        return false;
    }

    // Asked before Direct3D exists; the answer is applied once the swap chain is there.
    const bool fullscreen = MzMessageBox(window.WndHandle, L"フルスクリーンにしますか？", L"確認",
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;

    // The error texts are UTF-8, the encoding of the sources that hold them.
    std::string errorText;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    if (!d3d.Init(window.WndHandle, width, height, false, errorText))
    {
        MzMessageBox(window.WndHandle, ConvertToWide(errorText, CP_UTF8).c_str(), L"Direct3D初期化失敗", MB_ICONERROR);
        return false;
    }

    if (fullscreen && d3d.SwapChain)
        d3d.SwapChain->SetFullscreenState(TRUE, nullptr);   // a refused switch leaves the game windowed

    MzShaderManager::GetInstance().Init();

    // A machine without an audio device is no failure; an engine that cannot start is, whether it
    // says so by its result or by an exception.
    bool audioOk = false;
    try
    {
        audioOk = g_audioInit();
    }
    catch (...)
    {
        audioOk = false;
    }
    if (!audioOk)
    {
        MzMessageBox(window.WndHandle, ConvertToWide(errorText, CP_UTF8).c_str(), L"サウンド初期化失敗", MB_ICONERROR);
        return false;
    }
    return true;
}

void App::Execute()
{
    if (!Init(1280, 720))
        return;

    // Built before the scene manager is first reached: the manager is then created after the caches
    // the title scene creates, so at exit it is destroyed first and deletes its scene while they exist.
    Scene* title = new TitleScene();
    SceneManager::GetInstance().switcher.ChangeScene(title);

    uint32_t frameStart = timeGetTime();
    for (;;)
    {
        window.ProcessMessage();
        if (!window.WndHandle)
            break;

        MzAudioManager::GetInstance().Update();
        SceneManager::GetInstance().switcher.Update();
        if (IDXGISwapChain* swapChain = MzDirect3D::GetInstance().SwapChain)
            swapChain->Present(0, 0);

        const uint32_t budget = maxFps > 0 ? 1000u / static_cast<uint32_t>(maxFps) : 0u;
        const uint32_t sleepMs = MzFrameSleepTime(frameStart, timeGetTime(), budget);
        if (sleepMs > 0)
            Sleep(sleepMs);
        frameStart = timeGetTime();
    }

    MzShaderManager::GetInstance().Release();
    MzDirect3D::GetInstance().Release();
    MzAudioManager::GetInstance().Release();
    window.Release();
}
