// App start-up, frame loop and shut-down.
#include "System/Core/App.h"

#include <d3d11.h>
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

// Under Wine, Present spins a whole core while the frames queued before it are still being drawn, and
// on a machine without a GPU that core is taken from the software rasteriser that draws them. Before
// each Present the loop therefore sleeps in 1-ms steps until the previous frame has been drawn; the
// frame just recorded is already queued behind it, so the rasteriser never runs dry. The wait asks for
// no flush (Present flushes anyway), so it adds no point where queued drawing must finish. A device
// that makes no query leaves Present to wait as before, and so does a frame not done within the limit.
class PreviousFrameWait
{
public:
    ~PreviousFrameWait() { Release(); }

    void Wait(ID3D11DeviceContext* ctx)
    {
        if (!pending_ || !ctx)
            return;
        pending_ = false;
        const DWORD start = timeGetTime();
        while (ctx->GetData(query_, nullptr, 0, D3D11_ASYNC_GETDATA_DONOTFLUSH) == S_FALSE &&
               timeGetTime() - start < kLimitMs)
            Sleep(1);
    }

    // Marks the end of the frame just presented.
    void Mark(ID3D11Device* dev, ID3D11DeviceContext* ctx)
    {
        if (!dev || !ctx)
            return;
        if (!query_)
        {
            const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
            if (FAILED(dev->CreateQuery(&desc, &query_)))
            {
                query_ = nullptr;
                return;
            }
        }
        ctx->End(query_);
        pending_ = true;
    }

    void Release()
    {
        if (query_)
            query_->Release();
        query_ = nullptr;
        pending_ = false;
    }

private:
    static constexpr DWORD kLimitMs = 2000;
    ID3D11Query* query_ = nullptr;
    bool pending_ = false;
};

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

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    PreviousFrameWait previousFrame;
    uint32_t frameStart = timeGetTime();
    for (;;)
    {
        window.ProcessMessage();
        if (!window.WndHandle)
            break;

        MzAudioManager::GetInstance().Update();
        SceneManager::GetInstance().switcher.Update();
        if (IDXGISwapChain* swapChain = d3d.SwapChain)
        {
            previousFrame.Wait(d3d.GetDevContext());
            swapChain->Present(0, 0);
            previousFrame.Mark(d3d.GetDev(), d3d.GetDevContext());
        }

        const uint32_t budget = maxFps > 0 ? 1000u / static_cast<uint32_t>(maxFps) : 0u;
        const uint32_t sleepMs = MzFrameSleepTime(frameStart, timeGetTime(), budget);
        if (sleepMs > 0)
            Sleep(sleepMs);
        frameStart = timeGetTime();
    }

    previousFrame.Release();
    MzShaderManager::GetInstance().Release();
    d3d.Release();
    MzAudioManager::GetInstance().Release();
    window.Release();
}
