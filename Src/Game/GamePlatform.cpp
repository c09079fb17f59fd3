// The platform calls behind the game's input, time and randomness doors.
#include "Game/GamePlatform.h"

#include <mmsystem.h>

#include <cstdlib>

namespace
{
// Each forwarder has the exact signature of its slot in the function tables, so the platform
// tables can hold these addresses in the same place a test puts its own functions.
SHORT CallGetAsyncKeyState(int vKey) { return ::GetAsyncKeyState(vKey); }
BOOL CallGetCursorPos(POINT* point) { return ::GetCursorPos(point); }
BOOL CallSetCursorPos(int x, int y) { return ::SetCursorPos(x, y); }
BOOL CallClientToScreen(HWND window, POINT* point) { return ::ClientToScreen(window, point); }
int CallShowCursor(BOOL show) { return ::ShowCursor(show); }
HWND CallGetActiveWindow() { return ::GetActiveWindow(); }
DWORD CallTimeGetTime() { return ::timeGetTime(); }
int CallRand() { return std::rand(); }
void CallSrand(unsigned int seed) { std::srand(seed); }

// The active tables start as the platform's, so until a setter runs every GamePlatform call
// reaches the real Win32 or C runtime function.
GameInputFunctions g_input = GamePlatform::PlatformInputFunctions();
GameTimeFunctions g_time = GamePlatform::PlatformTimeFunctions();
GameRandomFunctions g_random = GamePlatform::PlatformRandomFunctions();
}  // namespace

namespace GamePlatform
{
GameInputFunctions PlatformInputFunctions()
{
    return {&CallGetAsyncKeyState, &CallGetCursorPos, &CallSetCursorPos,
            &CallClientToScreen,   &CallShowCursor,   &CallGetActiveWindow};
}
GameTimeFunctions PlatformTimeFunctions() { return {&CallTimeGetTime}; }
GameRandomFunctions PlatformRandomFunctions() { return {&CallRand, &CallSrand}; }

// Each wrapper calls through whichever table is installed at that moment, so a replacement table
// must fill every slot the game calls.
SHORT GetAsyncKeyState(int vKey) { return g_input.getAsyncKeyState(vKey); }
BOOL GetCursorPos(POINT* point) { return g_input.getCursorPos(point); }
BOOL SetCursorPos(int x, int y) { return g_input.setCursorPos(x, y); }
BOOL ClientToScreen(HWND window, POINT* point) { return g_input.clientToScreen(window, point); }
int ShowCursor(BOOL show) { return g_input.showCursor(show); }
HWND GetActiveWindow() { return g_input.getActiveWindow(); }
DWORD TimeGetTime() { return g_time.timeGetTime(); }
// With the platform table, Srand followed by Rand gives the C library's own sequence for that
// seed.
int Rand() { return g_random.rand(); }
void Srand(unsigned int seed) { g_random.srand(seed); }

GameInputFunctions SetInputFunctions(const GameInputFunctions* functions)
{
    // The old table is copied before the overwrite so the caller can restore it by passing the
    // returned value back. A null argument installs the platform table rather than leaving the
    // current one. Example: a test calls SetTimeFunctions(&fixedClock), steps a scene, then calls
    // SetTimeFunctions(&previous).
    const GameInputFunctions previous = g_input;
    g_input = functions ? *functions : PlatformInputFunctions();
    return previous;
}
GameTimeFunctions SetTimeFunctions(const GameTimeFunctions* functions)
{
    const GameTimeFunctions previous = g_time;
    g_time = functions ? *functions : PlatformTimeFunctions();
    return previous;
}
GameRandomFunctions SetRandomFunctions(const GameRandomFunctions* functions)
{
    const GameRandomFunctions previous = g_random;
    g_random = functions ? *functions : PlatformRandomFunctions();
    return previous;
}
}  // namespace GamePlatform
