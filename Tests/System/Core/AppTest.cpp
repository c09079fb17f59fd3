// The application: frame pacing, the start-up question and failure boxes, and a whole run from
// start-up through frames to the Escape key and shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TestD3D.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Core/App.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

TEST(FramePacing, SleepsOutTheRestOfTheBudget)
{
    struct Case { const char* name; uint32_t start, now, budget, sleep; };
    const Case cases[] = {
        {"5ms_frame", 1000, 1005, 16, 11},
        {"0ms_frame", 1000, 1000, 16, 16},
        {"15ms_frame", 1000, 1015, 16, 1},
        {"16ms_frame", 1000, 1016, 16, 0},
        {"40ms_frame", 1000, 1040, 16, 0},
        {"wrap_5ms", 0xFFFFFFFEu, 3, 16, 11},
        {"wrap_long", 0xFFFFFFF0u, 0x10, 16, 0},
        {"budget_of_the_app", 0, 0, 1000u / static_cast<uint32_t>(App::GetInstance().maxFps), 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MzFrameSleepTime(c.start, c.now, c.budget), c.sleep) << c.name;
    EXPECT_EQ(App::GetInstance().maxFps, 60);
}

namespace
{

struct Box
{
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
    bool direct3DExisted;
};

std::vector<Box> g_boxes;
int g_answer = IDNO;

int RecordBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    g_boxes.push_back({owner, text, caption, flags, MzDirect3D::GetInstance().GetDev() != nullptr});
    return g_answer;
}

HRESULT WINAPI RefuseDevice(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT, UINT,
                            ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**)
{
    return E_FAIL;
}

bool RefuseAudio()
{
    return false;
}

bool ThrowFromAudio()
{
    throw 1;
}

// What a timer seen inside the running frame loop observed before it pressed Escape.
struct RunObservation
{
    Scene* sceneBefore = nullptr;   // the current scene before Execute started
    ULONGLONG deadline = 0;         // GetTickCount64 value after which Escape is pressed anyway
    bool fired = false;
    bool firstFrameSeen = false;
    Scene* scene = nullptr;
    BOOL fullscreen = FALSE;
    std::wstring caption;
    std::wstring className;
    IDXGISwapChain* swapChain = nullptr;   // kept to look at it after shut-down
};
RunObservation g_run;

// Generous: start-up and the first frame take seconds on a busy machine under Wine.
const ULONGLONG kFirstFrameLimitMs = 120000;

// Polled from the frame loop's message processing: once the first frame has run (a new scene is
// current), observe the running program and press Escape. Waits for that event, not for a time.
void CALLBACK ObserveAndPressEscape(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_run.fired)
        return;
    Scene* now = SceneManager::GetInstance().switcher.nowScene;
    const bool firstFrame = now != nullptr && now != g_run.sceneBefore;
    if (!firstFrame && GetTickCount64() < g_run.deadline)
        return;
    KillTimer(nullptr, id);
    g_run.fired = true;
    g_run.firstFrameSeen = firstFrame;
    HWND hwnd = App::GetInstance().window.WndHandle;
    g_run.scene = now;
    wchar_t buf[128] = {};
    GetWindowTextW(hwnd, buf, 128);
    g_run.caption = buf;
    GetClassNameW(hwnd, buf, 128);
    g_run.className = buf;
    g_run.swapChain = MzDirect3D::GetInstance().SwapChain;
    if (g_run.swapChain)
    {
        g_run.swapChain->AddRef();
        g_run.swapChain->GetFullscreenState(&g_run.fullscreen, nullptr);
    }
    PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
}

const UINT kQuestionFlags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_boxes.clear();
        g_answer = IDNO;
        MzSetMessageBoxFunction(&RecordBox);
        // The application brings Direct3D up itself.
        MzDirect3D::GetInstance().Release();
    }
    void TearDown() override
    {
        MzSetMessageBoxFunction(nullptr);
        MzSetCreateDeviceFunction(nullptr);
        MzSetAudioInitFunction(nullptr);
        // The game's window class can be registered once per process: remove it for the next test.
        App::GetInstance().window.Release();
        UnregisterClassW(L"Window", GetModuleHandleW(nullptr));
        // Dispatched, not only removed: an undispatched WM_PAINT would come back for ever.
        MSG msg;
        for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            if (msg.message != WM_QUIT)
                DispatchMessageW(&msg);
        }
    }
};

} // namespace

TEST_F(AppTest, Direct3DFailureShowsItsBoxAndExecuteReturnsWithoutLoop)
{
    Scene* pendingBefore = SceneManager::GetInstance().switcher.nextScene;
    MzSetCreateDeviceFunction(&RefuseDevice);
    App::GetInstance().Execute();

    ASSERT_EQ(g_boxes.size(), 2u);
    HWND hwnd = App::GetInstance().window.WndHandle;
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindow(hwnd));   // stays behind the box until exit

    EXPECT_EQ(g_boxes[0].owner, hwnd);
    EXPECT_EQ(g_boxes[0].text, L"フルスクリーンにしますか？");
    EXPECT_EQ(g_boxes[0].caption, L"確認");
    EXPECT_EQ(g_boxes[0].flags, kQuestionFlags);
    EXPECT_FALSE(g_boxes[0].direct3DExisted);

    EXPECT_EQ(g_boxes[1].owner, hwnd);
    EXPECT_EQ(g_boxes[1].text, L"Direct3D11デバイス作成失敗");
    EXPECT_EQ(g_boxes[1].caption, L"Direct3D初期化失敗");
    EXPECT_EQ(g_boxes[1].flags, static_cast<UINT>(MB_ICONERROR));

    EXPECT_EQ(MzDirect3D::GetInstance().GetDev(), nullptr);
    EXPECT_EQ(SceneManager::GetInstance().switcher.nextScene, pendingBefore);   // no title scene, no loop
}

TEST_F(AppTest, AudioFailureShowsEmptyTextAndExecuteReturnsWithoutLoop)
{
    for (MzAudioInitFunction audio : {&RefuseAudio, &ThrowFromAudio})
    {
        SetUp();
        Scene* pendingBefore = SceneManager::GetInstance().switcher.nextScene;
        MzSetAudioInitFunction(audio);
        App::GetInstance().Execute();

        ASSERT_EQ(g_boxes.size(), 2u);
        HWND hwnd = App::GetInstance().window.WndHandle;
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(g_boxes[0].caption, L"確認");
        EXPECT_EQ(g_boxes[1].owner, hwnd);
        EXPECT_EQ(g_boxes[1].text, L"");
        EXPECT_EQ(g_boxes[1].caption, L"サウンド初期化失敗");
        EXPECT_EQ(g_boxes[1].flags, static_cast<UINT>(MB_ICONERROR));
        EXPECT_TRUE(g_boxes[1].direct3DExisted);   // audio starts after Direct3D
        EXPECT_EQ(SceneManager::GetInstance().switcher.nextScene, pendingBefore);   // no title scene, no loop

        // The failed start leaves the rest to the exit-time destructors; tidy up for later tests.
        MzShaderManager::GetInstance().Release();
        MzDirect3D::GetInstance().Release();
        TearDown();
    }
}

TEST_F(AppTest, WindowFailureShowsOwnerlessBox)
{
    // A class already registered under the game's name makes window creation fail.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Window";
    ASSERT_NE(RegisterClassExW(&wc), 0);

    App::GetInstance().Execute();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].owner, nullptr);
    EXPECT_EQ(g_boxes[0].text, L"ウィンドウ作成に失敗");
    EXPECT_EQ(g_boxes[0].caption, L"エラー");
    EXPECT_EQ(g_boxes[0].flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(App::GetInstance().window.WndHandle, nullptr);
}

TEST_F(AppTest, RunsFramesUntilEscapeThenShutsDown)
{
    struct Case { int answer; BOOL fullscreen; };
    for (const Case& c : {Case{IDNO, FALSE}, Case{IDYES, TRUE}})
    {
        SetUp();
        g_answer = c.answer;
        g_run = RunObservation();
        Scene* sceneBefore = SceneManager::GetInstance().switcher.nowScene;
        g_run.sceneBefore = sceneBefore;
        g_run.deadline = GetTickCount64() + kFirstFrameLimitMs;
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, &ObserveAndPressEscape);
        ASSERT_NE(timer, 0u);
        App::GetInstance().Execute();

        ASSERT_EQ(g_boxes.size(), 1u) << c.answer;
        EXPECT_EQ(g_boxes[0].text, L"フルスクリーンにしますか？");
        EXPECT_EQ(g_boxes[0].flags, kQuestionFlags);
        EXPECT_FALSE(g_boxes[0].direct3DExisted);   // asked before Direct3D starts

        ASSERT_TRUE(g_run.fired) << c.answer;
        ASSERT_TRUE(g_run.firstFrameSeen) << "no frame within " << kFirstFrameLimitMs << " ms; answer " << c.answer;
        // A new title scene became current in the first frame.
        EXPECT_NE(g_run.scene, nullptr) << c.answer;
        EXPECT_NE(g_run.scene, sceneBefore) << c.answer;
        EXPECT_EQ(g_run.fullscreen, c.fullscreen) << c.answer;
        EXPECT_EQ(g_run.caption, L"PUMPKIN PATROL of the Gourdfest Eve  ver.1.1.0");
        EXPECT_EQ(g_run.className, L"Window");

        // Shut-down: window gone, Direct3D released, the swap chain back in a window first.
        EXPECT_EQ(App::GetInstance().window.WndHandle, nullptr);
        EXPECT_EQ(MzDirect3D::GetInstance().GetDev(), nullptr);
        EXPECT_EQ(MzDirect3D::GetInstance().SwapChain, nullptr);
        EXPECT_EQ(MzShaderManager::GetInstance().SpriteShader.VS, nullptr);
        EXPECT_FALSE(MzAudioManager::GetInstance().Engine);
        ASSERT_NE(g_run.swapChain, nullptr);
        BOOL after = TRUE;
        g_run.swapChain->GetFullscreenState(&after, nullptr);
        EXPECT_FALSE(after);
        g_run.swapChain->Release();
        TearDown();
    }
}
