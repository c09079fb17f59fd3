// MzWindow and ConvertToWide.
#include "System/Core/MzWindow.h"

#include <mmsystem.h>
#include <vector>

namespace
{
// The window property through which the procedure finds its MzWindow.
const wchar_t kInstanceProperty[] = L"GameWindowInstance";
} // namespace

std::wstring ConvertToWide(const std::string& text, UINT codePage)
{
    if (text.empty())
        return std::wstring();
    const int srcLen = static_cast<int>(text.size());
    const int len = MultiByteToWideChar(codePage, 0, text.data(), srcLen, nullptr, 0);
    if (len <= 0)
        return std::wstring();
    std::vector<wchar_t> buf(static_cast<size_t>(len), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), srcLen, buf.data(), len);
    return std::wstring(buf.data(), buf.size());
}

bool MzWindow::Create(int clientWidth, int clientHeight, const std::string& title, const std::string& className)
{
    HINSTANCE hInst = GetModuleHandleW(nullptr);
    const std::wstring wideClass = ConvertToWide(className, 932);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = 0;
    wc.lpfnWndProc = &MzWindow::WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hIconSm = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = wideClass.c_str();
    if (RegisterClassExW(&wc) == 0)
        return false;

    const std::wstring wideTitle = ConvertToWide(title, 932);
    // No sizing border: the client area keeps the size of the back buffer.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    WndHandle = CreateWindowExW(0, wideClass.c_str(), wideTitle.c_str(), style, 0, 0, clientWidth, clientHeight,
                                nullptr, nullptr, hInst, this);
    if (!WndHandle)
        return false;

    // Grow the outer size by the frame so that the client area is exactly as asked.
    RECT wr = {};
    RECT cr = {};
    GetWindowRect(WndHandle, &wr);
    GetClientRect(WndHandle, &cr);
    MoveWindow(WndHandle, wr.left, wr.top,
               clientWidth + (wr.right - wr.left) - (cr.right - cr.left),
               clientHeight + (wr.bottom - wr.top) - (cr.bottom - cr.top), TRUE);

    ShowWindow(WndHandle, SW_SHOW);
    UpdateWindow(WndHandle);

    // 1-ms timer resolution for the frame limiter's Sleep, for the rest of the process.
    timeBeginPeriod(1);
    return true;
}

bool MzWindow::ProcessMessage()
{
    MSG msg = {};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void MzWindow::Release()
{
    if (WndHandle)
    {
        DestroyWindow(WndHandle);
        WndHandle = nullptr;
    }
}

LRESULT CALLBACK MzWindow::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MzWindow* self = static_cast<MzWindow*>(GetPropW(hWnd, kInstanceProperty));
    if (!self)
    {
        // Before WM_CREATE and after WM_DESTROY the window has no object.
        if (msg == WM_CREATE)
        {
            const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetPropW(hWnd, kInstanceProperty, cs->lpCreateParams);
            return 0;
        }
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }

    switch (msg)
    {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            return WindowProc(hWnd, WM_CLOSE, 0, 0);
        return 0;   // other keys are polled by the game; no default processing
    case WM_CLOSE:
        if (self->WndHandle)
        {
            // WM_DESTROY arrives inside DestroyWindow: the property is gone and the quit
            // message posted before WndHandle is cleared here.
            DestroyWindow(self->WndHandle);
            self->WndHandle = nullptr;
        }
        return 0;
    case WM_DESTROY:
        RemovePropW(hWnd, kInstanceProperty);
        PostQuitMessage(0);
        return 0;
    case WM_MOUSEWHEEL:
        return 0;
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}
