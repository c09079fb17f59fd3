#pragma once
// The game's three doors to the platform: input (keys, mouse cursor, active window), time (the
// millisecond timer) and randomness (the C library's generator). The game world and the front-end
// scenes call these instead of the platform functions; in the program each one calls the Win32 or
// C runtime function of the same name, so behaviour and the random sequence for a seed are the
// platform's own. A test replaces one table to script keys and mouse, fix the clock or the random
// numbers, and steps scenes frame by frame with no window focus and no sleeps.
#include <windows.h>

struct GameInputFunctions
{
    SHORT (*getAsyncKeyState)(int vKey);
    BOOL (*getCursorPos)(POINT* point);
    BOOL (*setCursorPos)(int x, int y);
    BOOL (*clientToScreen)(HWND window, POINT* point);
    int (*showCursor)(BOOL show);
    HWND (*getActiveWindow)();
};

struct GameTimeFunctions
{
    DWORD (*timeGetTime)();
};

struct GameRandomFunctions
{
    int (*rand)();
    void (*srand)(unsigned int seed);
};

namespace GamePlatform
{
// Input.
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ClientToScreen(HWND window, POINT* point);
int ShowCursor(BOOL show);
HWND GetActiveWindow();

// Time: the millisecond timer.
DWORD TimeGetTime();

// Randomness: the C library's rand and srand.
int Rand();
void Srand(unsigned int seed);

// Each setter installs a whole table (null restores the platform's) and returns the table that
// was in place, so a test can put it back.
GameInputFunctions SetInputFunctions(const GameInputFunctions* functions);
GameTimeFunctions SetTimeFunctions(const GameTimeFunctions* functions);
GameRandomFunctions SetRandomFunctions(const GameRandomFunctions* functions);

// The tables that call the platform.
GameInputFunctions PlatformInputFunctions();
GameTimeFunctions PlatformTimeFunctions();
GameRandomFunctions PlatformRandomFunctions();
}  // namespace GamePlatform
