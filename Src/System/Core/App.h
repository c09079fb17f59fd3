// App: start-up (window, full-screen question, Direct3D, shader and audio managers), the
// frame loop at a fixed millisecond budget, and shut-down in a fixed order.
#pragma once

#include <windows.h>
#include <cstdint>

#include "System/Core/MzWindow.h"

class App
{
public:
    MzWindow window;   // the game window; its WndHandle becomes null when the window is destroyed
    int32_t maxFps = 60;

    static App& GetInstance();

    // Starts the system; a failure has shown its message box when false is returned.
    bool Init(int width, int height);

    // Init(1280, 720), the frame loop until the window is gone, then shut-down. Returns at once
    // when Init fails.
    void Execute();

    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

private:
    App() = default;
};

// Milliseconds to sleep after a frame that started at frameStart and ended at now (timer
// values, unsigned 32-bit arithmetic so that a timer wrap does not matter): the rest of the
// budget, or 0 when the frame took the budget or longer.
uint32_t MzFrameSleepTime(uint32_t frameStart, uint32_t now, uint32_t budget);

// Every message box of the application goes through one replaceable function, MessageBoxW
// unless replaced. Passing null restores MessageBoxW; returns the previous function.
using MzMessageBoxFunction = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
MzMessageBoxFunction MzSetMessageBoxFunction(MzMessageBoxFunction fn);
int MzMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// The audio start-up goes through one replaceable function, MzAudioManager::Init unless
// replaced; a false result or an exception counts as a failed start. Passing null restores the
// audio manager's Init; returns the previous function.
using MzAudioInitFunction = bool (*)();
MzAudioInitFunction MzSetAudioInitFunction(MzAudioInitFunction fn);
