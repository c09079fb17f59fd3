// Shared by the shader and sprite benchmark programs (Bench/, SpriteBench/): the clock, waiting for the
// GPU with an event query, and opening the window with Direct3D on it.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"

namespace shader_bench
{
// Seconds on the performance counter.
inline double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// Ends the event query and waits until the GPU has passed it.
inline void WaitForGpu(ID3D11DeviceContext* ctx, ID3D11Query* query)
{
    ctx->End(query);
    BOOL done = FALSE;
    while (ctx->GetData(query, &done, sizeof(done), 0) != S_OK)
        Sleep(0);
}

// Opens a windowed client area of width x height and Direct3D on it; prints why and returns false if
// either fails.
inline bool OpenWindow(MzWindow& window, UINT width, UINT height, const char* title, const char* className)
{
    if (!window.Create(width, height, title, className))
    {
        std::printf("no window\n");
        return false;
    }
    std::string error;
    if (!MzDirect3D::GetInstance().Init(window.WndHandle, width, height, false, error))
    {
        std::printf("Direct3D failed: %s\n", error.c_str());
        return false;
    }
    return true;
}
} // namespace shader_bench
