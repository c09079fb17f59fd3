// MzWindow: the game's one top-level window (class, creation with an exact client size,
// message pump, window procedure), and the narrow-to-wide string conversion.
#pragma once

#include <windows.h>
#include <string>

class MzWindow
{
public:
    HWND WndHandle = nullptr;   // null before Create and again once the window is destroyed

    // Registers the class, creates the window with a clientWidth x clientHeight client area at
    // the screen's top-left corner and shows it. False when the class cannot be registered (also
    // when it already is) or the window cannot be created.
    bool Create(int clientWidth, int clientHeight, const std::string& title, const std::string& className);

    // Dispatches every queued message of the thread; false as soon as the quit message is met
    // (messages behind it stay queued).
    bool ProcessMessage();

    // Destroys the window if it still exists.
    void Release();

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

// Converts a narrow string in the given code page to a wide string. Every byte is converted,
// zero bytes included; a failed conversion gives the empty string.
std::wstring ConvertToWide(const std::string& text, UINT codePage);
