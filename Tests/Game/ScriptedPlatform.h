#pragma once
// Test stand-in for the game's input, time and randomness doors. While one ScriptedPlatform is
// alive, the game sees the keys it holds, the cursor it places, the active window it names, the
// clock it sets and, when a rand script is given, those random numbers; the destructor puts the
// platform back. Steps scenes frame by frame with no window focus and no sleeps.
#include <windows.h>

#include <array>
#include <cstdlib>
#include <functional>

#include "Game/GamePlatform.h"

class ScriptedPlatform
{
public:
    std::array<bool, 256> keys{};          // held keys by virtual-key code
    POINT cursor{640, 360};                // what GetCursorPos reports (screen coordinates)
    POINT clientOrigin{0, 0};              // ClientToScreen adds this
    int setCursorCalls = 0;                // SetCursorPos calls seen
    int cursorShowCount = 0;               // the ShowCursor display counter, starting at 0
    HWND activeWindow = nullptr;           // what GetActiveWindow reports
    DWORD time = 1000;                     // what timeGetTime reports
    std::function<int()> randScript;       // when set, replaces rand(); srand is still recorded
    unsigned int lastSeed = 0;
    int srandCalls = 0;

    ScriptedPlatform()
    {
        Current() = this;
        const GameInputFunctions input{&KeyState, &GetCursor, &SetCursor, &ToScreen, &Show, &Active};
        const GameTimeFunctions clock{&Time};
        const GameRandomFunctions random{&Rand, &Srand};
        previousInput_ = GamePlatform::SetInputFunctions(&input);
        previousTime_ = GamePlatform::SetTimeFunctions(&clock);
        previousRandom_ = GamePlatform::SetRandomFunctions(&random);
    }
    ~ScriptedPlatform()
    {
        GamePlatform::SetInputFunctions(&previousInput_);
        GamePlatform::SetTimeFunctions(&previousTime_);
        GamePlatform::SetRandomFunctions(&previousRandom_);
        Current() = nullptr;
    }
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

    void Press(int vKey) { keys[vKey & 0xFF] = true; }
    void Release(int vKey) { keys[vKey & 0xFF] = false; }
    // Moves the cursor by (dx, dy) from where the game last put it.
    void MoveMouse(int dx, int dy) { cursor.x += dx; cursor.y += dy; }

private:
    GameInputFunctions previousInput_{};
    GameTimeFunctions previousTime_{};
    GameRandomFunctions previousRandom_{};

    static ScriptedPlatform*& Current()
    {
        static ScriptedPlatform* current = nullptr;
        return current;
    }
    static SHORT KeyState(int vKey) { return Current()->keys[vKey & 0xFF] ? SHORT(0x8000) : SHORT(0); }
    static BOOL GetCursor(POINT* p) { *p = Current()->cursor; return TRUE; }
    static BOOL SetCursor(int x, int y)
    {
        Current()->cursor = POINT{x, y};
        ++Current()->setCursorCalls;
        return TRUE;
    }
    static BOOL ToScreen(HWND, POINT* p)
    {
        p->x += Current()->clientOrigin.x;
        p->y += Current()->clientOrigin.y;
        return TRUE;
    }
    static int Show(BOOL show) { return show ? ++Current()->cursorShowCount : --Current()->cursorShowCount; }
    static HWND Active() { return Current()->activeWindow; }
    static DWORD Time() { return Current()->time; }
    static int Rand() { return Current()->randScript ? Current()->randScript() : std::rand(); }
    static void Srand(unsigned int seed)
    {
        Current()->lastSeed = seed;
        ++Current()->srandCalls;
        std::srand(seed);
    }
};
